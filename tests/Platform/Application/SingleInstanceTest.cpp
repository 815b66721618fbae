// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Application/SingleInstance.h"

#include "support/LogCapture.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::SingleInstance;

// first_ listens on a socket inside a fresh temporary folder, accepting only the wxtest and wbtest
// schemes. Members initialize in declaration order: dir_ must exist before name_ is built from it,
// and name_ before first_ uses it.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        first_.setAcceptedSchemes({"wxtest", "wbtest"});
        ASSERT_TRUE(first_.listen());
    }
    QTemporaryDir dir_;
    QString name_ = dir_.filePath("instance");
    SingleInstance first_{name_};
};

TEST_F(SingleInstanceTest, SecondStartHandsItsUrlOverToTheFirst) {
    const QFileInfo socket(name_);
    // The listening socket must carry no group or other bits.
    EXPECT_EQ(socket.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    SingleInstance second(name_);
    // While first_ holds the name, a second instance cannot listen on it.
    EXPECT_FALSE(second.listen());

    QSignalSpy urls(&first_, &SingleInstance::urlReceived);
    QSignalSpy raises(&first_, &SingleInstance::raiseRequested);
    const QUrl answer("wbtest://response?request=ab&kind=send&code=0");
    // Delivery is asynchronous: sendToRunning reports the hand-over, and the spy waits up to 3 s
    // for urlReceived.
    ASSERT_TRUE(SingleInstance::sendToRunning(name_, answer));
    ASSERT_TRUE(urls.wait(3000));
    EXPECT_EQ(urls.at(0).at(0).toUrl(), answer);

    // An empty QUrl asks the running instance to come to the front; it emits raiseRequested
    // instead of urlReceived.
    ASSERT_TRUE(SingleInstance::sendToRunning(name_, QUrl()));
    ASSERT_TRUE(raises.wait(3000));
}

// sendToRunning succeeds even for messages the receiver will drop. The https and file schemes are
// not accepted, the 5000-character pad is over 4 KiB, and the raw line is not in the message
// format. All of them must be logged and none emitted.
TEST_F(SingleInstanceTest, OtherSchemesAndOversizedMessagesAreDropped) {
    LogCapture log;
    QSignalSpy urls(&first_, &SingleInstance::urlReceived);
    for (const QUrl& url : {QUrl("https://example.invalid/x"), QUrl("file:///etc/passwd"),
                            QUrl("wbtest://response?pad=" + QString(5000, 'x'))})
        ASSERT_TRUE(SingleInstance::sendToRunning(name_, url));
    QLocalSocket junk;
    junk.connectToServer(name_);
    ASSERT_TRUE(junk.waitForConnected(3000));
    junk.write("delete everything\n");
    junk.waitForBytesWritten(3000);
    EXPECT_FALSE(urls.wait(500));
    EXPECT_TRUE(log.contains("address of scheme https ignored"));
    EXPECT_TRUE(log.contains("address of scheme file ignored"));
    EXPECT_TRUE(log.contains("unknown message ignored"));
    EXPECT_TRUE(log.contains("message over 4 KiB ignored"));
}

// A plain file left at the socket path, with nothing listening, must not block a new instance from
// listening there.
TEST(SingleInstanceStale, ASocketLeftByADeadProcessIsTakenOver) {
    QTemporaryDir dir;
    const QString name = dir.filePath("instance");
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // a leftover path nobody listens on
    stale.close();
    SingleInstance instance(name);
    EXPECT_TRUE(instance.listen());
}
