// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"

#include "DKVoip/Core/Common/CallScreen/CallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/EndCallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/RecentCallView.h"
#include "DKVoip/Core/Common/CallScreen/XAlert.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/Model/ZLContact.h"
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SoundPlayer.h"
#include "VuDOZAD/VoIPEngine.h"

#include <QHash>
#include <algorithm>

namespace {

// Remembers across calls whether the recent-calls pane was open.
const QString kRecentPaneKey = QStringLiteral("RecentCallsViewShow");
// The talk time while no second has been counted; closeAfterEnd compares against it to tell an
// answered call from one that never connected.
const QString kUnanswered = QStringLiteral("00:00:00");
// Slide time of the panes; kCloseMs is the wait between a call's end and the screen closing.
constexpr int kPaneMs = 400;
constexpr int kCloseMs = 3200;
// The calling animation shows images "0000" to "0061", 62 frames, before it wraps to 0.
constexpr int kLastFrame = 61;

struct MenuEntry {
    const char* title;
    const char* image;
    const char* selected;
    const char* label; // analytics
};
// The order must match MenuPosition: viewDidLoad uses the array index as the button position, and
// menuButtonClicked reads the analytics label by position.
const MenuEntry kMenu[] = {
    {"最近通话", "recent_normal", "recent_press", "clickRecentcalls"},
    {"静音", "mute_normal", "mute_press", "clickMute"},
    {"键盘", "dial_keyboard_normal", "dial_keyboard_press", "clickKeyboard"},
    {"免提", "speaker_normal", "speaker_press", "clickSpeaker"},
};
enum MenuPosition { kRecent = 0, kMute = 1, kKeyboard = 2, kSpeaker = 3 };

// An empty attribute map uses the two-argument event call.
void report(const char* name, const QString& label, const QVariantMap& attributes = {}) {
    if (attributes.isEmpty())
        platform::Analytics::shared().event(QString::fromUtf8(name), label);
    else
        platform::Analytics::shared().event(QString::fromUtf8(name), label, attributes);
}

// On while a call is answered; every end and close path turns it off.
void setProximity(bool on) {
    ui::Device::shared().setProximityMonitoringEnabled(on);
}

// Release reasons with their own text; every other slot of 0...775 is empty.
const QHash<int, QString>& callErrors() {
    // Built once, on first use.
    static const QHash<int, QString> table{
        {520, QStringLiteral("抱歉，您呼叫的号码不在线或不在服务区！")},
        {525, QStringLiteral("抱歉，服务暂不可用，请稍后再试")},
        {528, QStringLiteral("抱歉，你呼叫的号码无效！")},
        {530, QStringLiteral("抱歉，您呼叫的用户忙，请稍后再试！")},
        {533, QStringLiteral("抱歉，您的账号已被冻结，如有疑问，请联系客服！")},
        {534,
         QStringLiteral("抱歉，您呼叫的号码被禁止呼叫,或因为被过于频繁的呼叫被临时禁止呼叫！")},
        {535, QStringLiteral("抱歉，系统暂不支持该业务!")},
        {769, QStringLiteral("抱歉，呼叫超时！")},
        {771, QStringLiteral("抱歉，您的余额不足！")},
        {774, QStringLiteral("抱歉，您的账户余额已过期！")},
        {775, QStringLiteral("抱歉，您呼叫的号码没有应答，请稍后再试！")},
    };
    return table;
}

} // namespace

CallViewController* CallViewController::open(ui::ViewController* presenter, const QString& number,
                                             const QString& name, const ZLCall& record) {
    // Nothing is presented for a missing presenter or an empty number. The QPointer notices a
    // screen destroyed during present.
    if (!presenter || number.isEmpty())
        return nullptr;
    auto screen = std::make_unique<CallViewController>();
    QPointer<CallViewController> call = screen.get();
    presenter->present(std::move(screen), true);
    if (!call || presenter->presentedViewController() != call)
        return nullptr; // refused (the presenter shows another screen): no call is placed
    // The record is set before callOut so dismissView stores it with the call's duration.
    call->setRecord(record);
    call->callOut(number, name);
    return call;
}

QString CallViewController::failureText(int code) {
    // A code without its own text, such as any code outside the table, gets the general failure
    // text.
    return callErrors().value(code, QStringLiteral("抱歉，呼叫失败！"));
}

CallViewController::CallViewController() = default;

CallViewController::~CallViewController() {
    // Also deletes the three views it tracks; the observer is removed by owner, so no event
    // reaches a destroyed screen.
    if (!isEnd_ && !callPhone_.isEmpty()) // a screen that placed no call ends none
        VoIPEngine::shared().endCall();
    platform::NotificationCenter::shared().removeObserver(this);
    delete infoView_.data();
    delete callMenuView_.data();
    delete phonePadView_.data();
}

bool CallViewController::isTall() const {
    // Picks between the tall and short layout offsets used throughout the screen.
    return ui::screen() == ui::Screen::Tall;
}

double CallViewController::screenHeight() const {
    return ui::screenSize().height();
}

platform::Scheduler::Handle CallViewController::after(qint64 ms,
                                                      void (CallViewController::*step)()) {
    // Returns the handle so a caller can cancel the step, as animationRestart_ does; the other
    // callers drop it.
    return platform::Scheduler::shared().after(ms, this, [this, step] { (this->*step)(); });
}

void CallViewController::viewDidLoad() {
    const double H = screenHeight(), W = ui::screenSize().width();
    const bool tall = isTall();
    dialPadShow_ = false;
    // The pane's saved state is read here, while the pane itself starts hidden below the screen;
    // the end of this method restores it.
    isRecentCallsViewShow_ = platform::UserDefaults::shared().boolForKey(kRecentPaneKey);
    view()->setBackgroundPattern(ui::Images::named(tall ? "dial_bg" : "dial_bg_4s"));

    bgView_ = new ui::View(QRectF(0, 0, W, H));
    view()->addSubview(bgView_);

    // y 560 is the closed position; showRecentCallsView slides it up and back.
    recentCallView_ = new RecentCallView(QRectF(0, 560, 320, 180));
    bgView_->addSubview(recentCallView_);

    // The keypad is 261 points tall on the tall layout and 206 on the short one.
    phonePad_ = new DialPad(tall ? QRectF(0, 0, 320, 261) : QRectF(0, 0, 320, 206));
    phonePad_->setDelegate(this, this);
    phonePadView_ = new ui::View(padContainerAt(480));
    // Keys in the closed container cannot be tapped; showPhonePadView enables them.
    phonePadView_->setUserInteractionEnabled(false);
    phonePadView_->addSubview(phonePad_);
    bgView_->addSubview(phonePadView_);

    const QString coverName = tall ? "dialpad_cover" : "dialpad_cover_4s";
    const QSizeF coverSize = ui::Images::sizeOf(coverName);
    // With a screen height of 568 the tall cover sits at y 390; with 480 the short cover sits at
    // 480 − 178 + 20 = 322, and it is 20 points taller than its image.
    auto* cover = new ui::ImageView(
        QRectF(0, H - 178 + (tall ? 0 : 20), coverSize.width(), coverSize.height() + 20));
    cover->setImage(ui::Images::named(coverName));
    bgView_->addSubview(cover);

    infoView_ = new CallInfoView(QRectF(0, 40, 320, 80));
    infoView_->setStatus(QStringLiteral(""));
    bgView_->addSubview(infoView_);

    // The menu sits 188 points above the bottom on the tall layout and 168 on the short.
    callMenuView_ = new MenuCallView(QRectF(0, H - (tall ? 188 : 168), 320, 58));
    callMenuView_->setDelegate(this, this);
    bgView_->addSubview(callMenuView_);

    // Centred: on a 320-wide screen x is 27.5, 70 points above the bottom.
    endButton_ = new ui::Button(QRectF((W - 265) / 2, H - 70, 265, 50));
    endButton_->setBackgroundImage(ui::Images::named("hangup_normal"), ui::Button::Normal);
    endButton_->setBackgroundImage(ui::Images::named("hangup_press"), ui::Button::Highlighted);
    connect(endButton_, &ui::Button::touchUpInside, this, [this] { myselfEndCall(); });
    bgView_->addSubview(endButton_);

    for (int position = 0; position < MenuCallView::kButtonCount; ++position) {
        const MenuEntry& e = kMenu[position];
        // Each button gets its title, normal image and selected image from kMenu at its position.
        callMenuView_->setTitle(QString::fromUtf8(e.title), ui::Images::named(e.image),
                                ui::Images::named(e.selected), position);
    }

    // The flag is cleared and then toggled by showRecentCallsView, so the stored value is written
    // back unchanged, the pane slides open and the recent button shows as selected.
    if (isRecentCallsViewShow_) {
        isRecentCallsViewShow_ = false; // showRecentCallsView flips it back on
        showRecentCallsView();
        callMenuView_->buttonAtPosition(kRecent)->setSelected(true);
    }

    // The observer is removed by owner in the destructor.
    platform::NotificationCenter::shared().addObserver(
        QStringLiteral("VoIPEventNotification"), this,
        [this](const platform::Notification& n) { onVoIPEvent(n); });
}

void CallViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // A screen hidden while the call is still running leaves the app untold and proximity on.
    if (!isEnd_)
        return;
    if (AppServices* app = uApp())
        app->onCallEnd();
    setProximity(false);
}

void CallViewController::callOut(const QString& number, const QString& name) {
    report("callRecords", QStringLiteral("callTimes"));
    // Reset so a call that is never answered still reads as unanswered in closeAfterEnd.
    callDuration_ = kUnanswered;
    if (number.isEmpty()) {
        // An empty number closes the screen without dialling; open already refuses one.
        dismiss(true);
        return;
    }
    view(); // built before the first step that touches the views
    callPhone_ = number;
    // With a blank name the callee line shows the number.
    callNumber_ = ZLContact::isBlankName(name) ? number : name;
    infoView_->setNumber(callNumber_);

    // stopAnimation removes the image and nulls the pointer, so a later callOut builds a fresh
    // one.
    if (!callingImage_) {
        callingImage_ = new ui::ImageView(QRectF(106, 75, 144, 43));
        bgView_->addSubview(callingImage_);
    }
    callingImage_->setImage(ui::Images::named(QStringLiteral("0000")));
    // Frame "0000" is shown now, so the ticking that starts after one second continues from frame
    // 1.
    flag_ = 1;
    animationRestart_ = after(1000, &CallViewController::actionAnimation);

    judgeNumber(number); // the engine is asked before any check
    // After 40 seconds an unanswered call is ended; onTimeout ignores answered or already ended
    // calls.
    after(40000, &CallViewController::onTimeout);

    const AppServices* app = uApp();
    // Without a connection the screen shows the connection kind after 500 ms and skips the engine
    // and microphone checks.
    if (app && !app->isConnected()) {
        after(500, &CallViewController::showConnectionKind);
        return;
    }
    // An offline engine is handled at once as a kNotRegistered end.
    if (!VoIPEngine::shared().isOnline()) {
        onCallEnd(kNotRegistered);
        return;
    }
    QPointer<CallViewController> self = this;
    // The answer may come after the screen is gone; the QPointer drops it then.
    platform::AudioSession::shared().requestRecordPermission([self](bool granted) {
        if (!granted && self)
            self->showMicrophoneRefusal();
    });
}

void CallViewController::showMicrophoneRefusal() {
    auto* alert =
        new ui::AlertView(QStringLiteral("未授权“ZOdu” 访问麦克风"),
                          QStringLiteral("请在“设置-隐私-麦克风”选项中允许“ZOdu”访问你的麦克风"),
                          QStringLiteral("确定"), {});
    showAlertViewWithCompleteBlock(alert, {});
}

void CallViewController::judgeNumber(const QString& number) {
    // A number with spaces dials only its second part, so "A B C" dials "B". A number with no
    // space is prefixed with "021" only when it is in the deployment's service list; otherwise it
    // is dialled as given.
    const QStringList parts = number.split(QLatin1Char(' '));
    QString dialled = number;
    if (parts.size() > 1) {
        dialled = parts.at(1);
    } else {
        const QStringList service = platform::Deployment::shared()
                                        .value(QStringLiteral("CallViewController.serviceNumbers"))
                                        .toStringList();
        if (service.contains(number))
            dialled = QStringLiteral("021") + number;
    }
    VoIPEngine::shared().call(dialled);
}

void CallViewController::actionAnimation() {
    animationRestart_ = 0;
    // The previous ticker is cancelled first, so only one ever runs, at 30 ms a frame.
    platform::Scheduler::shared().cancel(showTimer_);
    showTimer_ = platform::Scheduler::shared().every(30, this, [this] { startAnimation(); });
}

// The ticker shows 0061, wraps flag_ to 0, shows 0000, then stops and restarts after a second.
// Each round is about 62 × 30 ms, roughly 1.9 s, then a one-second pause.
void CallViewController::startAnimation() {
    if (!callingImage_)
        return;
    callingImage_->setImage(ui::Images::named(QString::asprintf("%04d", flag_)));
    if (flag_ == 0) {
        platform::Scheduler::shared().cancel(showTimer_);
        showTimer_ = 0;
        animationRestart_ = after(1000, &CallViewController::actionAnimation);
    }
    flag_ = flag_ >= kLastFrame ? 0 : flag_ + 1;
}

void CallViewController::stopAnimation() {
    // Both handles are cancelled, so a pending restart cannot bring frames back after an answer or
    // an end.
    platform::Scheduler::shared().cancel(showTimer_);
    platform::Scheduler::shared().cancel(animationRestart_);
    showTimer_ = animationRestart_ = 0;
    removeImageView();
}

void CallViewController::removeImageView() {
    if (callingImage_)
        callingImage_->removeFromSuperview();
    callingImage_ = nullptr;
}

void CallViewController::onVoIPEvent(const platform::Notification& notification) {
    bool ok = false;
    const int code = notification.userInfo.value(QStringLiteral("KVoIPEvent")).toInt(&ok);
    // A missing or non-integer event is ignored. Only kinds 3 (end, with its code in
    // KVoIPEventInfo) and 5 (answered) matter here.
    if (!ok)
        return;
    if (code == 3)
        onCallEnd(notification.userInfo.value(QStringLiteral("KVoIPEventInfo")).toInt());
    else if (code == 5)
        onCallOK();
}

void CallViewController::onCallOK() {
    if (isEnd_)
        return; // an answer after the end has nothing left to start
    // Every answer event stops the animation and turns proximity on; the timer and audio are set
    // up only on the first, guarded by callOK_.
    stopAnimation();
    setProximity(true);
    if (callOK_)
        return;
    callOK_ = true;
    platform::AudioSession& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSession::Category::PlayAndRecord);
    session.setActive(true);
    infoView_->setStatus(kUnanswered);
    callSec_ = 0;
    timer_ = platform::Scheduler::shared().every(1000, this, [this] { updateDuration(); });
    // updateDuration counts first, so the label shows 00:00:01 at once and the 00:00:00 set above
    // is never seen.
    updateDuration();
}

void CallViewController::updateDuration() {
    ++callSec_;
    // 125 seconds gives "00:02:05"; 3725 seconds takes the other branch and gives "01:02:05".
    if (callSec_ <= 3599)
        callDuration_ = QString::asprintf("00:%02d:%02d", callSec_ / 60, callSec_ % 60);
    else
        callDuration_ = QString::asprintf("%02d:%02d:%02d", callSec_ / 3600, callSec_ % 3600 / 60,
                                          callSec_ % 60);
    infoView_->setStatus(callDuration_);
}

void CallViewController::menuButtonClicked(int position) {
    if (position < 0 || position >= MenuCallView::kButtonCount)
        return;
    // The tap is reported before the check below, so a mute tap before the answer is counted but
    // changes nothing.
    report("Call", QString::fromUtf8(kMenu[position].label));
    PushButton* b = callMenuView_->buttonAtPosition(position);
    switch (position) {
    case kRecent:
        // The recent pane and the keypad exclude each other: opening one closes the other and
        // unselects its button.
        if (dialPadShow_) {
            showDialPad();
            toggle(kKeyboard);
        }
        showRecentCallsView();
        break;
    case kMute:
        if (!callOK_)
            return;
        // The new state is the opposite of the current selection; toggle at the end then makes the
        // selection match it.
        VoIPEngine::shared().setMute(!b->isSelected());
        break;
    case kKeyboard:
        if (isRecentCallsViewShow_) {
            showRecentCallsView();
            toggle(kRecent);
        }
        showDialPad();
        break;
    case kSpeaker:
        // The speaker follows the same rule as mute, but it works before the answer too, and the
        // state is kept for playSound.
        isSpeaker_ = !b->isSelected();
        setSpeaker(isSpeaker_);
        break;
    default:
        return;
    }
    toggle(position);
}

void CallViewController::toggle(int position) {
    // Positions without a button are ignored.
    if (PushButton* b = callMenuView_->buttonAtPosition(position))
        b->setSelected(!b->isSelected());
}

void CallViewController::setSpeaker(bool on) {
    platform::AudioSession& session = platform::AudioSession::shared();
    // The category is set before the route override.
    session.setCategory(platform::AudioSession::Category::PlayAndRecord);
    session.setRouteOverride(on ? platform::AudioSession::RouteOverride::Speaker
                                : platform::AudioSession::RouteOverride::None);
}

void CallViewController::showDialPad() {
    dialPadShow_ = !dialPadShow_;
    if (dialPadShow_)
        showPhonePadView();
    else
        hideenPhonePadView();
}

// Our views clip their children: the keypad, which on the short layout starts 20 pt above its
// container, sits at the container's top instead and the container is lifted by as much; the
// container is as tall as the keypad's keys. The keys land where the phone draws them.
QRectF CallViewController::padContainerAt(double y) const {
    // Short layout, closed: the container is (0, 460, 320, 261), since max(261, 206) is 261. The
    // tall layout has no lift.
    const double lift = isTall() ? 0 : 20;
    return QRectF(0, y - lift, 320, std::max(261.0, phonePad_->frame().bottom()));
}

void CallViewController::showPhonePadView() {
    // With a screen height of 568, the tall container opens at y 118.
    const QRectF open = padContainerAt(screenHeight() - (isTall() ? 450 : 341));
    QPointer<ui::View> pad = phonePadView_;
    ui::animate(kPaneMs, [pad, open] {
        if (pad)
            pad->setFrame(open);
    });
    // Keys can be tapped as soon as the slide starts, not only when it ends.
    phonePadView_->setUserInteractionEnabled(true);
}

void CallViewController::hideenPhonePadView() {
    const QRectF closed = padContainerAt(560);
    QPointer<ui::View> pad = phonePadView_;
    ui::animate(kPaneMs, [pad, closed] {
        if (pad)
            pad->setFrame(closed);
    });
    phonePadView_->setUserInteractionEnabled(false);
    // Closing brings back the callee line and re-arms firstDTMF_, so the next keypad session
    // starts a fresh digit string.
    infoView_->setNumber(callNumber_);
    firstDTMF_ = true;
}

void CallViewController::showRecentCallsView() {
    isRecentCallsViewShow_ = !isRecentCallsViewShow_;
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    // Saved at once, so the next call opens with the same pane state.
    defaults.setValue(kRecentPaneKey, isRecentCallsViewShow_);
    defaults.synchronize();
    // The pane is open at y 200 on the tall layout and at 135 on the short one; it is closed at
    // 560.
    const double y = isRecentCallsViewShow_ ? (isTall() ? 200 : 135) : 560;
    QPointer<RecentCallView> pane = recentCallView_;
    ui::animate(kPaneMs, [pane, y] {
        if (pane)
            pane->setFrame(QRectF(0, y, 320, 180));
    });
}

void CallViewController::didDialNumericKeyPressed(ui::Button* key) {
    const QString text = key->title();
    // The first key after the keypad opens replaces the callee text, and later keys append; each
    // key is also sent as DTMF.
    if (firstDTMF_) {
        firstDTMF_ = false;
        infoView_->setNumber(text);
    } else {
        infoView_->setNumber(infoView_->number() + text);
    }
    VoIPEngine::shared().sendDTMF(text);
}

void CallViewController::myselfEndCall() {
    // The flag keeps showEndCard from playing the hang-up sound and counting a hang-up by the
    // other side.
    isMyselfEndCall_ = true;
    endCall();
}

void CallViewController::endCall() {
    // Only asks the engine; the screen's end state changes when its kind-3 event reaches
    // onCallEnd.
    VoIPEngine::shared().endCall();
}

void CallViewController::onTimeout() {
    if (!callOK_ && !isEnd_)
        endCall();
}

void CallViewController::onPasswordChanged() {
    // The flag makes dismissView show the password notice on close.
    bPasswordChanged_ = true;
    endCall();
}

void CallViewController::onCallEnd(int code) {
    // The report, the animation stop and proximity off run for every end event; the rest runs
    // once, guarded by isEnd_.
    report("Call",
           callSec_ != 0 ? QStringLiteral("turnedHangup") : QStringLiteral("unturnedHangup"));
    stopAnimation();
    setProximity(false);
    if (isEnd_)
        return;
    isEnd_ = true;

    platform::Scheduler::shared().cancel(timer_);
    timer_ = 0;
    infoView_->setStatus(QStringLiteral("通话结束"));
    // Recent and mute are unselected, but the panes stay where they are.
    callMenuView_->buttonAtPosition(kRecent)->setSelected(false);
    callMenuView_->buttonAtPosition(kMute)->setSelected(false);

    // The app logs out. Choice 0 closes this screen and opens login, and choice 1 tries logging in
    // again; the screen also closes by itself after kCloseMs.
    if (code == kNotRegistered) {
        report("callRecords", QStringLiteral("网络原因通话中断"));
        playSound(QStringLiteral("lose_clip"));
        if (AppServices* app = uApp())
            app->logout();
        auto* alert = new ui::AlertView(QStringLiteral("提示"),
                                        QStringLiteral("由于网络原因应用已掉线，请重新登录"),
                                        QStringLiteral("确定"), {QStringLiteral("尝试登录")});
        // The application object outlives every screen; the choice still counts after the close.
        QPointer<CallViewController> self = this;
        showAlertViewWithCompleteBlock(alert, [self](int index) {
            AppServices* app = uApp();
            if (!app)
                return;
            if (index == 0) {
                // The login screen replaces the root, and this screen with it: close first, so
                // the record is stored and the recents tab told.
                if (self)
                    self->dismissView();
                app->clearUserInfo();
                app->showLoginViewController();
            } else if (index == 1) {
                app->login();
            }
        });
        after(kCloseMs, &CallViewController::dismissView);
        return;
    }
    // Reported and sounded like an offline end, but the session is kept, and there is one button
    // and no choice.
    if (code == kNoNetwork) {
        report("callRecords", QStringLiteral("networkFailedTimes"));
        playSound(QStringLiteral("lose_clip"));
        // The engine was asked to call before the network check: end whatever it started.
        VoIPEngine::shared().endCall();
        showAlertViewWithCompleteBlock(
            new ui::AlertView(QStringLiteral("提示"),
                              QStringLiteral("当前网络不可用，无法呼叫，请检查网络设置"),
                              QStringLiteral("确定"), {}),
            {});
        after(kCloseMs, &CallViewController::dismissView);
        return;
    }
    // An end with a code before any answer shows the failure text, and closing waits for the tap.
    // Answered calls and code 0 close directly.
    if (code != 0 && !callOK_) {
        showFailure(code);
        return;
    }
    closeAfterEnd(code);
}

void CallViewController::showFailure(int code) {
    playSound(QStringLiteral("lose_clip"));
    const QString text = failureText(code);
    auto* alert = new ui::AlertView(QStringLiteral("提示"), text, QStringLiteral("确定"), {});
    // Not a nested loop: the steps after the tap run from the alert's completion, so a root
    // change while the alert is up cannot delete the screen under its own stack frame.
    QPointer<CallViewController> self = this;
    showAlertViewWithCompleteBlock(alert, [self, code, text](int) {
        if (!self)
            return;
        // The attribute maps the code, as text, to the shown message.
        report("Call", QStringLiteral("CallFailure"), {{QString::number(code), text}});
        report("callRecords", QStringLiteral("failedTimes"));
        self->closeAfterEnd(code);
    });
}

void CallViewController::closeAfterEnd(int code) {
    // The end card shows for code 1, or for code 0 once a second has been counted; an unanswered
    // code-0 end at "00:00:00" closes without a card.
    if (code == 1 || (code == 0 && callDuration_ != kUnanswered))
        showEndCard();
    // The talk time in whole seconds, sent as a string.
    platform::NotificationCenter::shared().post(QStringLiteral("postTime"),
                                                QString::asprintf("%d", callSec_));
    after(kCloseMs, &CallViewController::dismissView);
}

void CallViewController::endCallAnalytics() {
    // Both numbers go to the local analytics sink only, never to the log.
    report("callRecords", QStringLiteral("callDetails"),
           {{QStringLiteral("caller"), UConfig::getPNumber()},
            {QStringLiteral("callee"), callPhone_},
            {QStringLiteral("startTime"),
             QString::asprintf("%f", double(platform::Clock::shared().nowMs()) / 1000.0)},
            {QStringLiteral("duration"), QString::asprintf("%d", callSec_)}});
    report("callRecords", QStringLiteral("successedTimes"));
}

void CallViewController::showEndCard() {
    endCallAnalytics();
    if (!isMyselfEndCall_) {
        report("callRecords", QStringLiteral("hangupTimes"));
        playSound(QStringLiteral("lose_clip"));
    }
    const double H = screenHeight();
    const QRectF point(160, H / 2, 0, 0);
    // The cover and card are built once and reused. Each showing starts from a zero-size point at
    // the screen's centre.
    if (!coverView_) {
        coverView_ = new ui::View(point);
        coverView_->setBackgroundColor(QColor(0, 0, 0, 128));
        bgView_->addSubview(coverView_);
        endView_ = new EndCallInfoView;
        endView_->setClipsToBounds(true);
        endView_->setCornerRadius(5);
        endView_->setBackgroundColor(Qt::white);
        bgView_->addSubview(endView_);
    }
    endView_->setFrame(point);
    endView_->refreshTime(callDuration_);
    endView_->moneyToSave(callSec_);
    QPointer<CallViewController> self = this;
    QPointer<EndCallInfoView> card = endView_;
    QPointer<ui::View> cover = coverView_;
    // Both grow to full size in 300 ms. Then the card is inset to 300 × 200 and collapses back to
    // the point after 3 seconds; it is shrunk, not removed.
    ui::animate(
        300,
        [card, cover, H] {
            if (card)
                card->setFrame(QRectF(0, H / 2 - 100, 320, 210));
            if (cover)
                cover->setFrame(QRectF(0, 0, 320, H));
        },
        [self, card, H](bool) {
            if (!self || !card)
                return;
            card->setFrame(QRectF(10, H / 2 - 100, 300, 200));
            self->after(3000, &CallViewController::hiddenEndCallInfoView);
        });
}

void CallViewController::hiddenEndCallInfoView() {
    const QRectF point(160, screenHeight() / 2, 0, 0);
    if (endView_)
        endView_->setFrame(point);
    if (coverView_)
        coverView_->setFrame(point);
}

void CallViewController::playSound(const QString& name) {
    // With the speaker on, the sound is routed to the speaker in playback mode.
    if (isSpeaker_) {
        platform::AudioSession& session = platform::AudioSession::shared();
        session.setCategory(platform::AudioSession::Category::Playback);
        session.setDefaultToSpeaker(true);
    }
    // "lose_clip" of type "mp3" plays from its WAV rendition; without the file the previous
    // player plays again.
    if (!ui::SoundPlayer::shared().playFile(name, QStringLiteral("mp3")))
        ui::SoundPlayer::shared().replayLastFile();
}

void CallViewController::dismissView() {
    // Timers and alert choices may each schedule a close; only the first stores the record, posts
    // and dismisses.
    if (closed_)
        return;
    closed_ = true;
    setProximity(false);
    record_.duration = quint32(callSec_);
    record_.flags = 5;
    DKDatabase::sharedDKDatabase().addCall(record_);
    // Posted after the record is stored, so listeners reading calls see this one.
    platform::NotificationCenter::shared().post(QStringLiteral("CallViewDismissView"));
    if (bPasswordChanged_)
        XAlert::showAlert(QStringLiteral("提示"),
                          QStringLiteral("您的密码可能已被修改，请重新登录!"),
                          QStringLiteral("确定"));
    dismiss(true);
}
