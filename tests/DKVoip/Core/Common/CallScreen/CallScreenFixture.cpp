// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallScreenFixture.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/AlertView.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

// Each setter records the request, then lets the base session keep the state.
void RecordingAudioSession::setRouteOverride(RouteOverride route) {
    asked << QStringLiteral("route %1").arg(int(route));
    AudioSession::setRouteOverride(route);
}

void RecordingAudioSession::setCategory(Category category) {
    asked << QStringLiteral("category %1").arg(int(category));
    AudioSession::setCategory(category);
}

void RecordingAudioSession::setActive(bool active) {
    asked << QStringLiteral("active %1").arg(active);
    AudioSession::setActive(active);
}

void RecordingAudioSession::setDefaultToSpeaker(bool on) {
    asked << QStringLiteral("defaultToSpeaker %1").arg(on);
    AudioSession::setDefaultToSpeaker(on);
}

// Recorded, then answered at once with `grant`, without asking the base session.
void RecordingAudioSession::requestRecordPermission(const std::function<void(bool)>& answer) {
    asked << QStringLiteral("permission");
    answer(grant);
}

CallScreenTest::CallScreenTest(ui::Screen screen) : harness(screen) {
    // The store is opened in the temporary directory before being shared, and every scope is
    // created after the object it shares.
    store = DKDatabase::open(dir.filePath("ZLCall.db"));
    storeScope_ = std::make_unique<platform::ScopedShared<DKDatabase>>(*store);
    contacts = ContactManager::create(book.factory(), index);
    contactsScope_ = std::make_unique<platform::ScopedShared<ContactManager>>(*contacts);
    // The repository's test values, in a copy only the owner may read, as the reader demands.
    const QString deploymentPath = dir.filePath("deployment.plist");
    // The source path comes from the DKVOIP_DEPLOYMENT environment variable.
    QFile::copy(qEnvironmentVariable("DKVOIP_DEPLOYMENT"), deploymentPath);
    QFile::setPermissions(deploymentPath, QFile::ReadOwner | QFile::WriteOwner);
    deployment = std::make_unique<platform::Deployment>(deploymentPath);
    deploymentScope_ = std::make_unique<platform::ScopedShared<platform::Deployment>>(*deployment);
    // The engine starts online, so calls can begin.
    engine.setOnline(true);
    // The plain root screen serves as the presenter every opened call screen is shown from.
    auto root = std::make_unique<ui::ViewController>();
    presenter = root.get();
    harness.window().setRootViewController(std::move(root));
}

// Alerts are dismissed without animation, the root screen is removed, and deferred deletes run, so
// nothing of one test is left on screen for the next.
CallScreenTest::~CallScreenTest() {
    for (ui::AlertView* alert : ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(-1, false);
    harness.window().setRootViewController(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CallScreenTest::setContacts(const QList<QPair<QString, QStringList>>& people) {
    QList<platform::Person> list;
    // Record ids count from 1 in list order.
    qint32 id = 1;
    for (const auto& [name, numbers] : people) {
        platform::Person p;
        p.recordID = id++;
        p.firstName = name;
        p.phones = numbers;
        list << p;
    }
    book.setPeople(list);
    contacts->getAllContacts();
    // The access answer and the rebuild come back through the event loop.
    for (int i = 0; i < 200 && contacts->contactPhoneDic().size() < people.size(); ++i) {
        QThreadPool::globalInstance()->waitForDone(10);
        QCoreApplication::processEvents();
    }
}

void CallScreenTest::storeCalls(const QStringList& numbers) {
    const qint64 now = platform::Clock::shared().nowMs();
    // Going from last to first means the first number is added last and dated newest. For {"a",
    // "b"}, "b" is added first, dated 60 s earlier with 30 s duration; "a" is added last, dated
    // now with 0 s.
    for (qsizetype i = numbers.size() - 1; i >= 0; --i) { // the store lists the last added first
        ZLCall call;
        call.address = numbers.at(i);
        call.date = quint64(now - i * 60000);
        call.duration = quint32(30 * i);
        call.flags = 5;
        store->addCall(call);
    }
}

QStringList CallScreenTest::storeNumberedCalls(int count) {
    QStringList numbers;
    // For count 3 these are 13800000000, 13800000001 and 13800000002.
    for (int i = 0; i < count; ++i)
        numbers.append(QString::number(13800000000LL + i));
    storeCalls(numbers);
    return numbers;
}

CallViewController* CallScreenTest::openCall(const QString& number, const QString& name) {
    ZLCall record;
    record.address = number;
    // The record is dated at the shared clock's current time.
    record.date = quint64(platform::Clock::shared().nowMs());
    return CallViewController::open(presenter, number, name, record);
}

void CallScreenTest::post(const QVariant& event, const QVariant& info) {
    QVariantMap userInfo{{"KVoIPEvent", event}};
    // Unlike a validity check, only a null info is left out.
    if (!info.isNull())
        userInfo.insert("KVoIPEventInfo", info);
    platform::NotificationCenter::shared().post("VoIPEventNotification", {}, userInfo);
}

QStringList CallScreenTest::engineCommands() const {
    QStringList list;
    for (const auto& c : engine.commands())
        list << (c.argument.isNull() ? c.name : c.name + " " + c.argument);
    return list;
}

QStringList CallScreenTest::visibleAlertTitles() const {
    QStringList list;
    for (const ui::AlertView* a : ui::AlertView::visibleAlerts())
        list << a->title() + "|" + a->message();
    return list;
}

// Animations first, so the screens they release are queued before the deferred deletes run.
void CallScreenTest::finishAnimations() {
    harness.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int CallScreenTest::callSounds() {
    // Counts the plays of the lose_clip.mp3 file the harness recorded.
    return int(harness.sounds().played.count("file lose_clip.mp3"));
}
