// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PeerProcess.h"
#include "support/RunTool.h"

#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Signal 0 delivers nothing; kill returns 0 while the pid exists, an unreaped zombie included.
bool processExists(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

TEST(PeerProcess, WaitsForItsReadyLineAndStopsByPid) {
    PeerProcess peer(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("pwd; echo listening now; exec sleep 60")});
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(peer.waitForOutput(QRegularExpression(QStringLiteral("^listening"))));
    EXPECT_TRUE(peer.output().startsWith(peer.workDir().toUtf8())); // runs in its own directory
    const qint64 pid = peer.pid();
    EXPECT_TRUE(processExists(pid));

    EXPECT_EQ(peer.stop(), -1); // ended by SIGTERM
    EXPECT_FALSE(processExists(pid));
    EXPECT_FALSE(peer.isRunning());
}

// trap '' TERM makes the shell ignore SIGTERM, and the loop of short sleeps keeps it alive. With
// 200 as its argument, stop must still end it and report -1.
TEST(PeerProcess, KillsAPeerThatIgnoresTerm) {
    PeerProcess peer(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("trap '' TERM; echo ready; while :; do sleep 0.05; done")});
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(peer.waitForOutput(QRegularExpression(QStringLiteral("ready"))));
    EXPECT_EQ(peer.stop(200), -1);
    EXPECT_FALSE(processExists(peer.pid()));
}

// A peer that exits with 3 before any ready line makes waitForOutput return false and stop return
// 3. A program path that does not exist makes start fail.
TEST(PeerProcess, ReportsAPeerThatExitsBeforeItIsReady) {
    PeerProcess peer(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("echo bad config >&2; exit 3")});
    ASSERT_TRUE(peer.start());
    EXPECT_FALSE(peer.waitForOutput(QRegularExpression(QStringLiteral("ready"))));
    EXPECT_EQ(peer.stop(), 3);
    EXPECT_EQ(peer.output(), "bad config\n"); // stderr is kept too
    EXPECT_FALSE(PeerProcess(QStringLiteral("/nonexistent/peer"), {}).start());
}

// Under ThreadSanitizer a child started by a vfork-like clone (as QProcess starts them) leaves
// this process marked as forked, and the next thread it starts ends it.
TEST(PeerProcess, StartsFromAMultiThreadedProcessThatGoesOnStartingThreads) {
    QThread running; // the test process has more than one thread, as every peer test's has
    running.start();
    PeerProcess peer(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("echo ready; exec sleep 60")});
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(peer.waitForOutput(QRegularExpression(QStringLiteral("ready"))));
    // Starts a second child through runTool before a plain std::thread, the sequence the comment
    // above describes.
    ASSERT_TRUE(runTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")},
                        QString()));
    std::thread([] {}).join(); // where the sanitizer ended the process
    EXPECT_EQ(peer.stop(), -1);
    running.quit();
    running.wait();
}

TEST(PeerProcess, FreePortsAndListenersOnLoopback) {
    const QHostAddress loopback(QHostAddress::LocalHost);
    for (const Transport transport : {Transport::Tcp, Transport::Udp}) {
        const quint16 port = freePort(loopback, transport);
        ASSERT_NE(port, 0);
        EXPECT_FALSE(isListening(loopback, port, transport));
        QTcpServer tcp;
        QUdpSocket udp;
        ASSERT_TRUE(transport == Transport::Tcp ? tcp.listen(loopback, port)
                                                : udp.bind(loopback, port));
        EXPECT_TRUE(isListening(loopback, port, transport));
        EXPECT_FALSE(isListening(QHostAddress(QStringLiteral("127.0.0.2")), port, transport));
    }
    QTcpServer wildcard;
    ASSERT_TRUE(wildcard.listen(QHostAddress::Any, 0));
    EXPECT_TRUE(isListening(loopback, wildcard.serverPort(), Transport::Tcp));
}

} // namespace
