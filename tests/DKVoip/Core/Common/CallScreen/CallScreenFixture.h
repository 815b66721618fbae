// SPDX-License-Identifier: GPL-3.0-or-later
// What a call-screen test stands on: the offscreen window with its fakes, the recording
// engine and audio session, a real call-history file and a real address-book model over a
// small fixture book, and the test deployment file. Main thread only.
#pragma once

#include "DKVoip/Public/AddressBook/ContactIndex.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Deployment.h"
#include "support/FakeAddressBook.h"
#include "support/FakeVoIPEngine.h"
#include "support/NotificationSpy.h"
#include "support/ui/ScreenHarness.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class CallViewController;

// Keeps the audio session's state and records what the screen asked, in order.
class RecordingAudioSession : public platform::AudioSession {
public:
    void setRouteOverride(RouteOverride route) override;
    void setCategory(Category category) override;
    void setActive(bool active) override;
    void setDefaultToSpeaker(bool on) override;
    void requestRecordPermission(const std::function<void(bool)>& answer) override;

    QStringList asked; // "category 4", "route 1", "active 1", "defaultToSpeaker 1", "permission"
    bool grant = true;
};

class NoIndex : public ContactIndex {
public:
    void AddContact(int, const QString&, const QStringList&) override {}
    void ReplaceContact(int, const QString&, const QStringList&) override {}
    void DeleteContact(int) override {}
};

class CallScreenTest : public ::testing::Test {
protected:
    explicit CallScreenTest(ui::Screen screen = ui::Screen::Tall);
    ~CallScreenTest() override;

    // The address book's people ("name", numbers); the model reloads them.
    void setContacts(const QList<QPair<QString, QStringList>>& people);
    // Stores calls to `numbers`, the first one newest.
    void storeCalls(const QStringList& numbers);
    // Stores `count` calls to 13800000000, 13800000001, ... (the first the newest); their numbers.
    QStringList storeNumberedCalls(int count);
    // Opens the screen as the recents tab and the contact detail do.
    CallViewController* openCall(const QString& number, const QString& name = {});
    // Posts the event bridge's notification; `info` left out when null.
    void post(const QVariant& event, const QVariant& info = {});
    // The engine's commands as "name argument" texts.
    QStringList engineCommands() const;
    QStringList visibleAlertTitles() const; // "title|message" of the visible alerts
    int callSounds();
    // Runs animations out and deletes what was released (a dismissed screen).
    void finishAnimations();

    ScreenHarness harness;
    QTemporaryDir dir;
    FakeVoIPEngine engine;
    RecordingAudioSession audio;
    FakeAddressBook book;
    NoIndex index;
    std::unique_ptr<DKDatabase> store;
    std::unique_ptr<ContactManager> contacts;
    std::unique_ptr<platform::Deployment> deployment;
    ui::ViewController* presenter = nullptr;

private:
    platform::ScopedShared<VoIPEngine> engineScope_{engine};
    platform::ScopedShared<platform::AudioSession> audioScope_{audio};
    std::unique_ptr<platform::ScopedShared<DKDatabase>> storeScope_;
    std::unique_ptr<platform::ScopedShared<ContactManager>> contactsScope_;
    std::unique_ptr<platform::ScopedShared<platform::Deployment>> deploymentScope_;
};

class ShortCallScreenTest : public CallScreenTest {
protected:
    ShortCallScreenTest() : CallScreenTest(ui::Screen::Short) {}
};
