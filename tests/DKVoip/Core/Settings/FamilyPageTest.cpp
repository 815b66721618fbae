// SPDX-License-Identifier: GPL-3.0-or-later
// The family-app page: its address, the store button and one reload per activation.
#include "SettingsFixture.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Core/Settings/DownLoadSmvViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/WebView.h"
#include "support/StubHttpServer.h"

#include <QTest>

namespace {

// Serves the family page from a StubHttpServer, points the deployment's family web base at it, and
// waits for the controller's first load to finish with the indicator stopped and the web view at
// the top-left corner. It then calls viewWillAppear three times and posts DownLoadSmvNotification,
// waits again and checks that the page was fetched once more, shows its text and sits 64 down.
// Tapping the download button must hand only the configured store address to the harness's URL
// opener.
const QString kPage = QStringLiteral("/static/sem/smvDownload/smvDownload2.html");

TEST_F(SettingsFixture, FamilyPageReloadsOncePerActivation) {
    StubHttpServer stub;
    ASSERT_TRUE(stub.start());
    stub.setReply("GET", kPage,
                  StubReply::with(200, "<html><body><p>家庭应用</p></body></html>",
                                  "text/html; charset=utf-8"));
    // chopped(1) drops the trailing '/' of the server's root URL, so the base is the bare scheme,
    // host and port.
    NetTestEnvironment env({}, {{"AppDelegate.familyWebBase", stub.url("/").toString().chopped(1)},
                                {"AppDelegate.familyStoreURL", "https://store.test/family"}});
    DownLoadSmvViewController* page = show(std::make_unique<DownLoadSmvViewController>());
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->webView()->isLoading(); }, 5000));
    EXPECT_FALSE(page->indicatorView()->isAnimating());
    EXPECT_EQ(page->webView()->frame().topLeft(), QPointF(0, 0));

    for (int i = 0; i < 3; ++i)
        page->viewWillAppear(false);
    platform::NotificationCenter::shared().post("DownLoadSmvNotification");
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->webView()->isLoading(); }, 5000));
    EXPECT_FALSE(page->indicatorView()->isAnimating());
    // Two hits in all: the first load plus exactly one more across the three appearances and the
    // notification.
    EXPECT_EQ(stub.hits(kPage), 2);
    EXPECT_EQ(page->webView()->frame().topLeft(), QPointF(0, 64));
    EXPECT_TRUE(page->webView()->shownText().contains("家庭应用"));

    page->downBtn()->sendTap();
    EXPECT_EQ(harness.urlOpener().asked, QList<QUrl>{QUrl("https://store.test/family")});
}

} // namespace
