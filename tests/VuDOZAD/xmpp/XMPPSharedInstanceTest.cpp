// SPDX-License-Identifier: GPL-3.0-or-later
// The process's one session: made from the deployment file on first use, replaceable by a
// test's own, and torn down at process exit.
#include "Platform/Foundation/Shared.h"
#include "VuDOZAD/XMPPCore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(XMPPSharedInstanceTest, MadeOnceFromTheDeploymentAndReplaceableByATestInstance) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deployment.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>xmpp.domain</key><string>im.test</string>"
               "<key>xmpp.host</key><string>127.0.0.1</string></dict></plist>");
    file.close();
    qputenv("DKVOIP_DEPLOYMENT", QFile::encodeName(path));

    XMPPCore& shared = XMPPCore::sharedInstance();
    EXPECT_EQ(&XMPPCore::sharedInstance(), &shared);
    EXPECT_FALSE(shared.isOnline());
    EXPECT_TRUE(shared.startSync());
    {
        XMPPCore replacement(XMPPConfig{});
        const platform::ScopedShared<XMPPCore> scope(replacement);
        EXPECT_EQ(&XMPPCore::sharedInstance(), &replacement);
    }
    EXPECT_EQ(&XMPPCore::sharedInstance(), &shared);
    // The shared session lives on to the process's exit, which joins its thread.
}
