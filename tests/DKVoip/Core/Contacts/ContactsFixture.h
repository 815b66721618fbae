// SPDX-License-Identifier: GPL-3.0-or-later
// The contact screens' test bed: the screen harness, the contacts world (model, search index,
// call history), the recording engine for the call screen and the test deployment file.
// Main thread only.
#pragma once

#include "Platform/Foundation/Deployment.h"
#include "support/FakeVoIPEngine.h"
#include "support/QtPrinters.h"
#include "support/contacts/ContactsWorld.h"
#include "support/ui/ScreenHarness.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// 张三 (two numbers), 王五, a nameless one with a number, a nameless one without, Mary Moss
// (sharing 张三's second number).
inline QList<platform::Person> somePeople() {
    return {person(1, "张", "三", {"13800138000", "13900139000"}),
            person(2, "王", "五", {"13611112222"}), person(3, "", "", {"+86 186 0000 1111"}),
            person(4, "", "", {}), person(5, "Moss", "Mary", {"13900139000"})};
}

// The repository's test values, in a copy only the owner may read, as the reader demands.
inline std::unique_ptr<platform::Deployment> readDeployment(const QTemporaryDir& dir) {
    const QString path = dir.filePath("deployment.plist");
    QFile::copy(qEnvironmentVariable("DKVOIP_DEPLOYMENT"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return std::make_unique<platform::Deployment>(path);
}

struct HarnessFirst {
    ScreenHarness harness;
};

class ContactsFixture : public ::testing::Test, protected HarnessFirst, protected ContactsWorld {
protected:
    ContactsFixture() {
        engine.setOnline(true);
        harness.clock().setNowMs(QDateTime(QDate(2026, 3, 10), QTime(15, 0)).toMSecsSinceEpoch());
    }
    void
    makeModel(const QList<platform::Person>& people,
              platform::AuthorizationStatus status = platform::AuthorizationStatus::Authorized) {
        EXPECT_TRUE(ContactsWorld::makeModel(people, status));
    }
    void rebuildWith(const QList<platform::Person>& people) {
        EXPECT_TRUE(ContactsWorld::rebuildWith(people));
    }

    FakeVoIPEngine engine;
    platform::ScopedShared<VoIPEngine> engineScope{engine};
    // The call screen reads its service numbers from the deployment file.
    std::unique_ptr<platform::Deployment> deployment = readDeployment(dir);
    platform::ScopedShared<platform::Deployment> deploymentScope{*deployment};
};
