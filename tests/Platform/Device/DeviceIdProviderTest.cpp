// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Device/DeviceIdProvider.h"

#include "Platform/Foundation/UserDefaults.h"
#include "support/TempUserDefaults.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::StoredDeviceIdProvider;
using platform::UserDefaults;

// Fresh settings for each test: a new installation.
class DeviceIdProviderTest : public ::testing::Test {
protected:
    // A fresh settings store for each test; defaults_-> reaches the UserDefaults it holds.
    TempUserDefaults defaults_;
};

TEST_F(DeviceIdProviderTest, MakesOneRandomIdAndKeepsItAcrossRestarts) {
    // A new id is 40 lowercase hex characters.
    const QString id = StoredDeviceIdProvider().deviceId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(id).hasMatch())
        << qPrintable(id);
    // A second provider reads the stored id instead of making a new one.
    EXPECT_EQ(StoredDeviceIdProvider().deviceId(), id);
    EXPECT_EQ(defaults_->stringForKey(QStringLiteral("Device/ID")), id);

    // Opening the settings again from their path proves the id was written out, not only held in
    // memory.
    UserDefaults reopened(defaults_.path()); // the next run of the program
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("Device/ID")), id);
}

TEST_F(DeviceIdProviderTest, KeepsAnIdAlreadyStored) {
    // A stored id is returned unchanged, even when it is not random.
    defaults_->setValue(QStringLiteral("Device/ID"),
                        QStringLiteral("00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"));
    EXPECT_EQ(StoredDeviceIdProvider().deviceId(),
              QStringLiteral("00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"));
}

// Eight threads, each with its own provider, must all end up with one id: the first creation
// cannot race into two. `ids` is sized before the threads start, so the references they hold stay
// valid.
TEST_F(DeviceIdProviderTest, ThreadsAskingAtOnceGetTheSameId) {
    std::vector<QString> ids(8);
    std::vector<std::thread> threads;
    for (QString& id : ids)
        threads.emplace_back([&id] { id = StoredDeviceIdProvider().deviceId(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const QString& id : ids)
        EXPECT_EQ(id, ids.front());
}

TEST(DeviceIdProvider, EveryInstallationGetsADifferentId) {
    QSet<QString> ids;
    for (int installation = 0; installation < 20; ++installation) {
        // Each iteration gets a new settings store, destroyed at the end of the iteration; all 20
        // ids must differ.
        const TempUserDefaults defaults;
        ids.insert(StoredDeviceIdProvider().deviceId());
    }
    EXPECT_EQ(ids.size(), 20);
}

} // namespace
