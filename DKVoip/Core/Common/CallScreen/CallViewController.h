// SPDX-License-Identifier: GPL-3.0-or-later
// The modal screen of one outgoing call, from dialling until it closes: hands the number to
// the engine, animates while calling, counts the talk time, runs the in-call menu and keypad,
// shows the failure text or the end-of-call card, stores the call record and tells the
// recents tab. Every delayed step is bound to the screen, so none runs after it is gone.
// Main thread only.
#pragma once

#include "DKVoip/Core/Common/CallScreen/CallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/DialPad.h"
#include "DKVoip/Core/Common/CallScreen/EndCallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/MenuCallView.h"
#include "DKVoip/Core/Common/CallScreen/RecentCallView.h"
#include "DKVoip/Public/Model/ZLCall.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <QPointer>

class CallViewController : public ui::ViewController,
                           public MenuCallViewDelegate,
                           public PadDelegate {
    Q_OBJECT
public:
    // Own codes beside the engine's release reasons.
    static constexpr int kNoNetwork = 100001;
    static constexpr int kNotRegistered = 100002;

    // The one opener: create, present (animated), setRecord, callOut. Nothing for an empty
    // number. Returns the screen (owned by the presentation) or null.
    static CallViewController* open(ui::ViewController* presenter, const QString& number,
                                    const QString& name, const ZLCall& record);
    // The failure text of a release reason: its table text or the general one.
    static QString failureText(int code);

    CallViewController();
    ~CallViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // A window reference kept for callers; the screen itself does not use it.
    ui::Window* window() const { return window_; }
    void setWindow(ui::Window* window) { window_ = window; }

    const ZLCall& record() const { return record_; }
    void setRecord(const ZLCall& record) { record_ = record; }
    void callOut(const QString& number, const QString& name); // name may be null

    void menuButtonClicked(int position) override;
    void didDialNumericKeyPressed(ui::Button* key) override;
    void myselfEndCall();
    void onVoIPEvent(const platform::Notification& notification);
    void onCallOK();
    void onCallEnd(int code);
    void onPasswordChanged();

    // What tests and the screenshot runner look at.
    CallInfoView* infoView() const { return infoView_; }
    MenuCallView* callMenuView() const { return callMenuView_; }
    DialPad* phonePad() const { return phonePad_; }
    ui::View* phonePadView() const { return phonePadView_; }
    RecentCallView* recentCallView() const { return recentCallView_; }
    ui::Button* endButton() const { return endButton_; }
    ui::ImageView* callingImage() const { return callingImage_; }
    EndCallInfoView* endView() const { return endView_; }
    ui::View* coverView() const { return coverView_; }
    QString callDuration() const { return callDuration_; }
    int flag() const { return flag_; }

private:
    void judgeNumber(const QString& number);
    void endCall();
    void onTimeout();
    void showConnectionKind() { onCallEnd(kNoNetwork); }
    void updateDuration();
    void actionAnimation();
    void startAnimation();
    void stopAnimation(); // for good: timer, pending restart, image
    void removeImageView();
    void setSpeaker(bool on);
    void showDialPad();
    void showPhonePadView();
    void hideenPhonePadView();
    void showRecentCallsView();
    void toggle(int position);
    void playSound(const QString& name);
    void showFailure(int code);
    void closeAfterEnd(int code); // the card when due, "postTime", the close
    void showEndCard();
    void endCallAnalytics();
    void hiddenEndCallInfoView();
    void dismissView();
    void showMicrophoneRefusal();
    platform::Scheduler::Handle after(qint64 ms, void (CallViewController::*step)());
    double screenHeight() const;
    bool isTall() const;
    QRectF padContainerAt(double y) const;

    QString callPhone_, callNumber_, callDuration_ = QStringLiteral("00:00:00");
    qint32 callSec_ = 0;
    bool isEnd_ = false, callOK_ = false, isMyselfEndCall_ = false, bPasswordChanged_ = false;
    bool closed_ = false; // the record is stored and the close has begun
    bool dialPadShow_ = false, isRecentCallsViewShow_ = false, isSpeaker_ = false;
    bool firstDTMF_ = true;
    int flag_ = 0;
    platform::Scheduler::Handle showTimer_ = 0, animationRestart_ = 0, timer_ = 0;
    ZLCall record_;

    QPointer<ui::View> bgView_;
    QPointer<CallInfoView> infoView_;
    QPointer<MenuCallView> callMenuView_;
    QPointer<ui::View> phonePadView_;
    QPointer<DialPad> phonePad_;
    QPointer<RecentCallView> recentCallView_;
    QPointer<ui::Button> endButton_;
    QPointer<ui::ImageView> callingImage_;
    QPointer<EndCallInfoView> endView_;
    QPointer<ui::View> coverView_;
    QPointer<ui::Window> window_;
};
