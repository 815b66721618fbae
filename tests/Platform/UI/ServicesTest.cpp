// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/EditMenu.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/MessageComposer.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/SearchDisplayController.h"
#include "Platform/UI/SoundPlayer.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/UrlOpener.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/WebView.h"
#include "support/LogCapture.h"
#include "support/NetworkPorts.h"
#include "support/StreamingHttpServer.h"
#include "support/StubHttpServer.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMenu>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Takes what QDesktopServices would hand to a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs received, in the order the handler was called.
    QList<QUrl> urls;
public slots:
    // setUrlHandler names this slot by string, so it must stay a slot with this name and
    // signature.
    void open(const QUrl& url) { urls << url; }
};

TEST(UrlOpenerTest, OnlyWebAddressesWithAHostOpen) {
    UrlCatcher catcher;
    // Every listed scheme goes to the catcher, so nothing reaches the desktop and any URL the
    // opener passes on is counted.
    for (const char* scheme : {"http", "https", "file", "weixin", "tel"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    DesktopUrlOpener opener;
    struct Case {
        QString text;
        bool opens;
    };
    // Only http and https with a host open, the scheme matched without case; file, other schemes,
    // empty text, a scheme with no host, script URLs and plain text are refused.
    const Case cases[] = {
        {"http://example.test/a", true},
        {"https://example.test/download", true},
        {"HTTPS://example.test/", true},
        {"file:///etc/passwd", false},
        {"weixin://dl/chat", false},
        {"tel:10086", false},
        {"", false},
        {"http://", false},
        {"javascript:alert(1)", false},
        {"not a url at all", false},
    };
    for (const Case& c : cases) {
        catcher.urls.clear();
        EXPECT_EQ(opener.open(QUrl(c.text)), c.opens) << qPrintable(c.text);
        // A refused URL never reaches the handler; an accepted one reaches it exactly once.
        EXPECT_EQ(catcher.urls.size(), c.opens ? 1 : 0) << qPrintable(c.text);
    }
    // Handlers are removed so later tests get the default routing.
    for (const char* scheme : {"http", "https", "file", "weixin", "tel"})
        QDesktopServices::unsetUrlHandler(scheme);
}

class WebViewTest : public ::testing::Test {
protected:
    ScreenHarness harness;
    StubHttpServer server;
    // A server that fails to start fails SetUp, so no test runs against it.
    void SetUp() override { ASSERT_TRUE(server.start()); }
};

TEST_F(WebViewTest, PagesShowWithoutScriptsAndLinksGoThroughTheOpener) {
    // The page holds a heading, a script that would write text, an image pointing at a local file
    // and an external link.
    server.setReply("GET", "/agreement",
                    StubReply::with(200,
                                    "<html><body><h1>用户协议</h1><script>document.write('"
                                    "injected')</script><img src=\"file:///etc/passwd\">"
                                    "<a href=\"https://example.test/more\">更多</a></body></html>",
                                    "text/html; charset=utf-8"));
    WebView web(QRectF(0, 64, 320, 504), &harness.window());
    QSignalSpy finished(&web, &WebView::didFinishLoad);
    web.load(server.url("/agreement"));
    ASSERT_TRUE(finished.wait(5000));
    // The heading shows but the script's text does not, so scripts are not run.
    EXPECT_TRUE(web.shownText().contains("用户协议"));
    EXPECT_FALSE(web.shownText().contains("injected"));
    EXPECT_EQ(server.hits("/agreement"), 1);
    EXPECT_EQ(server.requests().size(), 1); // nothing else fetched
    // The page is rendered by a QTextBrowser child; emitting its anchorClicked signal acts as a
    // link click.
    auto* browser = web.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    emit browser->anchorClicked(QUrl("https://example.test/more"));
    emit browser->anchorClicked(QUrl("file:///etc/passwd"));
    // Both clicks, the file URL included, go to the harness's URL opener, which decides what
    // opens; the view opens nothing itself.
    ASSERT_EQ(harness.urlOpener().asked.size(), 2);
    EXPECT_EQ(harness.urlOpener().asked[0], QUrl("https://example.test/more"));
}

TEST_F(WebViewTest, ARefusedConnectionShowsTheAddress) {
    // freePort gives a TCP port with nothing listening, so the connection is refused; 0 means none
    // was found.
    const quint16 port = freePort(QHostAddress::LocalHost, Transport::Tcp);
    ASSERT_NE(port, 0);
    WebView web(QRectF(0, 64, 320, 504), &harness.window());
    QSignalSpy failed(&web, &WebView::didFailLoad);
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/page").arg(port));
    web.load(address);
    ASSERT_TRUE(failed.wait(5000));
    // The failure page quotes the address that failed.
    EXPECT_TRUE(web.shownText().contains(address.toString()));
    // A file URL fails at once: the second failure is counted with no wait, and no load is left
    // running.
    web.load(QUrl("file:///etc/hostname"));
    EXPECT_EQ(failed.size(), 2);
    EXPECT_FALSE(web.isLoading());
}

// A page that never ends: past 4 MiB the load fails at once, and a page still arriving when the
// load's time limit runs out fails then. The connection closes; one warning says why. While
// the main thread is too busy to read, a fast server stalls on full sockets.
TEST_F(WebViewTest, EndlessPagesFailWithinTheCapAndTheTimeLimit) {
    using Behaviour = StreamingHttpServer::Behaviour;
    constexpr qint64 kPageCap = 4 * 1024 * 1024;
    constexpr qint64 kReadSlack = 256 * 1024; // the loading layer's own buffers
    constexpr int kTimeLimitMs = 1000;
    // Fast servers fail on size, the warning saying "passed"; slow ones fail on the time limit,
    // saying "took longer than".
    const struct {
        const char* name;
        Behaviour behaviour;
        int pauseMs;
        const char* reason;
    } cases[] = {
        {"endless chunked, fast", Behaviour::ChunkedFast, 0, "passed"},
        {"endless without length, fast", Behaviour::UnframedFast, 0, "passed"},
        {"a gibibyte with its length", Behaviour::LengthFast, 0, "passed"},
        {"steady, slower than the cap", Behaviour::Steady, 20, "took longer than"},
        {"a byte at a time", Behaviour::Drip, 200, "took longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingHttpServer endless(c.behaviour, c.pauseMs);
        ASSERT_TRUE(endless.start());
        WebView web(QRectF(0, 64, 320, 504), &harness.window());
        web.setLoadTimeLimit(kTimeLimitMs);
        QSignalSpy failed(&web, &WebView::didFailLoad);
        LogCapture log;
        // ceiling is the server's own figure for the most it can have sent to a reader that takes
        // no more than the cap plus slack.
        const qint64 ceiling = endless.mostSentTo(kPageCap + kReadSlack);
        bool stalled = true;
        // For fast cases waitForStall runs on the main thread inside the wait loop, so nothing is
        // read meanwhile and the server must stall at or below ceiling; slow cases keep stalled
        // true.
        if (c.pauseMs == 0)
            QTimer::singleShot(0, [&] { stalled = endless.waitForStall(ceiling); });
        QElapsedTimer clock;
        clock.start();
        web.load(endless.url("/agreement"));
        ASSERT_TRUE(failed.wait(kTimeLimitMs + 3000));
        // The failure arrives within 2 s past the 1 s limit, whichever way the server sends.
        EXPECT_LT(clock.elapsed(), kTimeLimitMs + 2000);
        EXPECT_FALSE(web.isLoading());
        EXPECT_TRUE(web.shownText().contains(endless.url("/agreement").toString()));
        // The view must close the connection, not just stop reading from it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return endless.clientClosed(); }, 2000));
        EXPECT_TRUE(stalled);
        EXPECT_LE(endless.bytesSent(), ceiling);
        // A further 100 ms shows no second failure arrives late.
        QTest::qWait(100);
        EXPECT_EQ(failed.size(), 1);
        EXPECT_EQ(log.lines().filter("page load failed").size(), 1);
        // The warning names the cause; on failure all captured lines are printed.
        EXPECT_EQ(log.lines().filter(c.reason).size(), 1) << log.lines().join("\n").toStdString();
    }
}

// A small gzip page that inflates past the loading layer's bomb check, from a server that then
// holds the connection: the load fails at once, not at its time limit.
TEST_F(WebViewTest, AGzipBombFailsAtOnce) {
    StreamingHttpServer bomb(StreamingHttpServer::Behaviour::GzipBomb);
    ASSERT_TRUE(bomb.start());
    WebView web(QRectF(0, 64, 320, 504), &harness.window());
    // A 60 s limit means a failure within 20 s can only come from the inflation check.
    web.setLoadTimeLimit(60000);
    QSignalSpy failed(&web, &WebView::didFailLoad);
    LogCapture log;
    web.load(bomb.url("/agreement"));
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_FALSE(web.isLoading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bomb.clientClosed(); }, 2000));
    EXPECT_EQ(log.lines().filter("page load failed").size(), 1);
}

TEST(MessageComposerTest, TheDesktopNeverReportsSent) {
    DesktopMessageComposer composer;
    EXPECT_FALSE(composer.canSendText());
    QList<MessageComposer::Result> results;
    // With no parent given, the completion still runs straight away, once, with Failed.
    composer.present(nullptr, {"13800138000"}, "hi", [&](auto r) { results << r; });
    EXPECT_EQ(results, QList<MessageComposer::Result>({MessageComposer::Result::Failed}));
}

TEST(SoundPlayerTest, KeepsAtMostTwelveSoundsMostRecentLast) {
    QTemporaryDir dir;
    // The sounds live under "Sounds" in a temporary directory that becomes the bundle's only
    // resource directory.
    QDir().mkpath(dir.filePath("Sounds"));
    // A short silent PCM file per name.
    QByteArray wav = QByteArray::fromHex("52494646"   // "RIFF"
                                         "2c000000"   // size
                                         "57415645"   // "WAVE"
                                         "666d7420"   // "fmt "
                                         "10000000"   // chunk size
                                         "01000100"   // PCM, mono
                                         "401f0000"   // 8000 Hz
                                         "803e0000"   // bytes per second
                                         "02001000"   // block align, 16 bits
                                         "64617461"   // "data"
                                         "08000000"); // data size
    wav += QByteArray(8, '\0');
    // Fourteen files, two more than the cache keeps, so the two played first are evicted.
    for (int i = 0; i < 14; ++i) {
        QFile f(dir.filePath(QStringLiteral("Sounds/key%1.wav").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }
    // Reset at the end so later tests search the usual resource directories.
    platform::Bundle::main().setResourceDirsForTesting({dir.path()});
    {
        EffectSoundPlayer player;
        {
            // Without an audio output that is said once, not at every sound.
            LogCapture played;
            for (int i = 0; i < 14; ++i)
                player.playSystemSound(QStringLiteral("key%1").arg(i));
            QCoreApplication::processEvents();
            const QStringList lines = played.lines();
            // No audio backend's own message may appear; the player's warning appears once, and
            // only when there is no default output.
            EXPECT_TRUE(lines.filter("No audio device detected").isEmpty())
                << qPrintable(lines.join('\n'));
            EXPECT_EQ(lines.filter("no audio output device").size(),
                      QMediaDevices::defaultAudioOutput().isNull() ? 1 : 0);
        }
        // Replaying key5 by file name, extension included, moves it to the newest end without
        // adding an entry.
        player.playSystemSound("key5.wav");
        LogCapture logs;
        player.playSystemSound("missing");
        EXPECT_TRUE(logs.contains("no sound named"));
        const QStringList cached = player.cachedNames();
        // Worked numbers: 14 played with room for 12 drops key0 and key1, and key5, played again,
        // is last.
        EXPECT_EQ(cached.size(), 12);
        EXPECT_FALSE(cached.contains("key0"));
        EXPECT_FALSE(cached.contains("key1"));
        EXPECT_EQ(cached.back(), "key5"); // played again, by its file name: the most recent
        // playFile takes a path under the resources and an extension; key1 is still found though
        // evicted from the cache, and a missing clip returns false.
        EXPECT_TRUE(player.playFile("Sounds/key1", "wav"));
        EXPECT_FALSE(player.playFile("no_such_clip", "mp3"));
        player.replayLastFile();
    }
    platform::Bundle::main().setResourceDirsForTesting({});
}

// Rows are the names containing the filter; an empty filter matches nothing, so no rows exist
// before typing.
class Names : public TableViewDataSource {
public:
    QStringList all{"张伟", "张敏", "李娜"};
    QString filter;
    int numberOfRows(TableView*, int) override { return int(matches().size()); }
    TableViewCell* cellForRow(TableView*, const IndexPath& ip) override {
        auto* cell = new TableViewCell();
        cell->textLabel()->setText(matches()[ip.row]);
        return cell;
    }
    QStringList matches() const {
        QStringList m;
        for (const QString& n : all)
            if (!filter.isEmpty() && n.contains(filter))
                m << n;
        return m;
    }
};

TEST(SearchDisplayTest, ResultsCoverTheListOnlyWhileThereIsText) {
    ScreenHarness harness;
    auto screen = std::make_unique<ViewController>();
    ViewController* raw = screen.get();
    harness.window().setRootViewController(std::move(screen));
    // The bar sits at y 64, 44 high, inside the root screen's view.
    auto* bar = new SearchBar(QRectF(0, 64, 320, 44), raw->view());
    SearchDisplayController search(bar, raw);
    Names names;
    search.setResultsDataSource(&names);
    TableView* results = search.searchResultsTableView();
    // Results stay hidden while the search is active with empty text.
    EXPECT_FALSE(results->isVisible());
    bar->becomeFirstResponder();
    EXPECT_TRUE(search.isActive());
    EXPECT_TRUE(bar->showsCancelButton());
    EXPECT_FALSE(results->isVisible());
    // The filter is set before the text so the rows match when the bar's text changes.
    names.filter = "张";
    bar->setText("张");
    EXPECT_TRUE(results->isVisible());
    // The results start at the bar's lower edge: 64 + 44 = 108.
    EXPECT_EQ(results->frame().y(), 108);
    EXPECT_EQ(rowTexts(results), QStringList({"张伟", "张敏"}));
    names.filter = "王";
    bar->setText("王");
    EXPECT_TRUE(rowTexts(results).isEmpty()); // and no "no results" text of its own
    EXPECT_TRUE(results->visibleCells().isEmpty());
    // Tapping the bar's cancel button ends the search, hides the results and clears the text.
    tapButtonTitled("取消");
    EXPECT_FALSE(search.isActive());
    EXPECT_FALSE(results->isVisible());
    EXPECT_TRUE(bar->text().isEmpty());
}

// The magnifier keeps its own size and stays inside the field's rounded end.
TEST(SearchBarTest, TheMagnifierStaysInsideTheRoundedField) {
    ScreenHarness harness;
    auto* bar = new SearchBar(QRectF(0, 64, 320, 44), &harness.window());
    bar->setFieldCornerRadius(13.5);
    bar->setSearchIcon(Images::named("searchbar_white"));
    bar->show();
    harness.settle();
    const QList<ImageView*> icons = bar->findChildren<ImageView*>();
    // Exactly one image view exists, the search icon.
    ASSERT_EQ(icons.size(), 1);
    const ImageView* icon = icons.first();
    // The icon keeps the image's own size rather than being scaled to the field.
    EXPECT_EQ(icon->frame().size(), Images::sizeOf("searchbar_white"));
    const auto* field = bar->findChild<TextField*>();
    ASSERT_TRUE(field);
    QPainterPath rounded;
    // The field's outline with 13.5-point corners in its own coordinates; the icon's rectangle
    // mapped into the field must lie inside it.
    rounded.addRoundedRect(QRectF(field->rect()), 13.5, 13.5);
    EXPECT_TRUE(rounded.contains(QRectF(icon->mapTo(field, QPoint(0, 0)), icon->size())));
}

TEST(EditMenuTest, ShowsActionsAndRunsTheChosenOne) {
    ScreenHarness harness;
    View anchor(QRectF(0, 0, 320, 44), &harness.window());
    QStringList ran;
    // The target is a 1-point rectangle at the centre of the anchor.
    EditMenu::show(&anchor, QRectF(160, 22, 1, 1),
                   {{"拷贝", [&] { ran << "copy"; }}, {"粘贴", [&] { ran << "paste"; }}});
    ASSERT_NE(EditMenu::visibleMenu(), nullptr);
    EXPECT_EQ(EditMenu::visibleMenu()->actions().size(), 2);
    // Running an action closes the menu, so a second trigger finds no menu and returns false.
    EXPECT_TRUE(EditMenu::trigger("粘贴"));
    EXPECT_EQ(ran, QStringList({"paste"}));
    EXPECT_FALSE(EditMenu::trigger("拷贝")); // the menu has closed
}

// The menu is centred on what it points at and stays clear of it: above where the window
// leaves room, below at the window's top.
TEST(EditMenuTest, OpensAboveOrBelowItsTargetNeverOverIt) {
    ScreenHarness harness;
    struct Case {
        double anchorY;
        bool above;
    };
    // An anchor at y 20 leaves no room above inside the window, so the menu opens below; at y 300
    // it opens above.
    for (const Case& c : {Case{20, false}, Case{300, true}}) {
        View anchor(QRectF(0, c.anchorY, 320, 44), &harness.window());
        const QRectF target(25, 0, 270, 44);
        EditMenu::show(&anchor, target, {{"拷贝", [] {}}, {"粘贴", [] {}}});
        QMenu* menu = EditMenu::visibleMenu();
        ASSERT_NE(menu, nullptr);
        // The target in global coordinates, the same space as the menu's geometry.
        const QRect aim(anchor.mapToGlobal(QPoint(25, 0)), QSize(270, 44));
        const QRect shown = menu->geometry();
        EXPECT_FALSE(shown.intersects(aim)) << c.anchorY;
        EXPECT_EQ(shown.bottom() < aim.top(), c.above) << c.anchorY;
        // Centred on the target to within one pixel.
        EXPECT_LE(std::abs(shown.center().x() - aim.center().x()), 1) << c.anchorY;
        // Hidden before the next case, which uses a new anchor view.
        EditMenu::hide();
    }
}

} // namespace

#include "ServicesTest.moc"
