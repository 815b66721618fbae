// SPDX-License-Identifier: GPL-3.0-or-later
// call.*: the call screen while calling, talking, with its keypad or recent-calls pane open,
// after a failure, without network or registration, and with the end-of-call card.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/UI/Screen.h"
#include "support/FakeVoIPEngine.h"
#include "support/ui/ScreenHarness.h"

#include <QTemporaryDir>

namespace {

// What a call scene needs beside the harness: a recording engine and its own call store.
// A child of the window, so it goes with it, before the harness's own fakes.
class CallStage : public QObject {
public:
    explicit CallStage(QObject* window)
        : QObject(window), store_(DKDatabase::open(dir_.filePath("ZLCall.db"))),
          storeScope_(*store_) {
        engine.setOnline(true);
    }
    FakeVoIPEngine engine;
    DKDatabase& store() { return *store_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<DKDatabase> store_;
    platform::ScopedShared<DKDatabase> storeScope_;
    platform::ScopedShared<VoIPEngine> engineScope_{engine};
};

struct CallScene {
    CallStage* stage;
    CallViewController* call;
};

void post(int event, int info = 0) {
    platform::NotificationCenter::shared().post("VoIPEventNotification", {},
                                                {{"KVoIPEvent", event}, {"KVoIPEventInfo", info}});
}

// Opens the screen over a plain root as the openers do; `prepare` runs before the call.
CallScene openCall(ScreenHarness& harness, const QString& number, const QString& name,
                   const std::function<void(CallStage&)>& prepare = {}) {
    auto* stage = new CallStage(&harness.window());
    if (prepare)
        prepare(*stage);
    auto root = std::make_unique<ui::ViewController>();
    ui::ViewController* presenter = root.get();
    harness.window().setRootViewController(std::move(root));
    harness.window().setStatusStripLight(true);
    ZLCall record;
    record.address = number;
    record.date = quint64(platform::Clock::shared().nowMs());
    CallViewController* call = CallViewController::open(presenter, number, name, record);
    harness.advance(300);
    return {stage, call};
}

void storeRuns(DKDatabase& store) {
    const qint64 now = platform::Clock::shared().nowMs();
    const QStringList numbers{"13912345678", "13800138000", "13800138000", "13800138000"};
    for (int i = 0; i < numbers.size(); ++i) {
        ZLCall call;
        call.address = numbers[i];
        call.date = quint64(now - (numbers.size() - i) * 3600000);
        call.duration = quint32(45 * (i + 1));
        call.flags = 5;
        store.addCall(call);
    }
}

const SceneRegistration calling("call.calling", [](ScreenHarness& h) {
    openCall(h, "13800138000", "张三"); // the runner's settling leaves the wave past half way
});

void useShortScreen(ScreenHarness& h) {
    ui::setScreen(ui::Screen::Short);
    h.window().setFrame(QRectF(QPointF(0, 0), ui::screenSize()));
    h.window().setFixedSize(ui::screenSize().toSize()); // the runner's window was made tall
}

void openKeypad(const CallScene& s) {
    post(5);
    s.call->menuButtonClicked(2);
    for (const char* key : {"1", "3", "8"})
        s.call->didDialNumericKeyPressed(s.call->phonePad()->keyNamed(key));
}

const SceneRegistration callingShort("call.calling_short", [](ScreenHarness& h) {
    useShortScreen(h);
    openCall(h, "13800138000", "张三");
});

const SceneRegistration talking("call.talking", [](ScreenHarness& h) {
    CallScene s = openCall(h, "13800138000", "张三");
    post(5);
    s.call->menuButtonClicked(3); // speaker
    h.advance(62000);             // the runner's two settling seconds make it 65
});

const SceneRegistration keypad("call.keypad", [](ScreenHarness& h) {
    openKeypad(openCall(h, "13800138000", "张三"));
});

const SceneRegistration keypadShort("call.keypad_short", [](ScreenHarness& h) {
    useShortScreen(h);
    openKeypad(openCall(h, "13800138000", "张三"));
});

const SceneRegistration pane("call.pane", [](ScreenHarness& h) {
    CallScene s =
        openCall(h, "13800138000", "张三", [](CallStage& stage) { storeRuns(stage.store()); });
    s.call->menuButtonClicked(0);
});

const SceneRegistration failure("call.failure_530", [](ScreenHarness& h) {
    openCall(h, "13800138000", "张三");
    h.advance(1500);
    post(3, 530);
});

const SceneRegistration noNetwork("call.no_network", [](ScreenHarness& h) {
    h.app().connected = false;
    openCall(h, "13800138000", "张三");
});

const SceneRegistration notRegistered("call.not_registered", [](ScreenHarness& h) {
    openCall(h, "13800138000", "张三", [](CallStage& stage) { stage.engine.setOnline(false); });
});

const SceneRegistration card("call.card_65s", [](ScreenHarness& h) {
    h.app().chinaMobile = false; // rate 2.0
    openCall(h, "13800138000", "张三");
    post(5);
    h.advance(64000);
    post(3, 0);
});

} // namespace
