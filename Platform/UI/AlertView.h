// SPDX-License-Identifier: GPL-3.0-or-later
// A non-modal alert over the window: dimmed background, a centred panel 270 points wide with
// title, message and buttons. Button index 0 is the cancel button when there is one, the
// others follow; without one the others start at 0. Alerts stack and only the top one takes
// touches. A shown alert belongs to the window and deletes itself once dismissed; one never
// shown is its creator's to delete. Main thread only.
//
// The top alert holds the keyboard (the focus goes back where it was when it closes). Enter
// presses its default button: the one listed last ("确定" of "取消"/"确定", the only one of a
// notice, the last of a stacked list). Escape presses its cancel button, index 0 ("取消" of
// "取消"/"确定"); an alert without one answers Escape only when it has a single button (a
// notice's "确定"), and ignores it when it offers several choices and no cancel. An alert whose
// listing says otherwise (an action listed as its cancel button, a notice that cannot be
// waved away) names its keys' buttons itself.
#pragma once

#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/View.h"

#include <optional>

namespace ui {

class AlertView;
class Button;
class Label;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView*, int) {}
    virtual void willPresentAlertView(AlertView*) {}
    virtual void didDismissWithButtonIndex(AlertView*, int) {}
};

class AlertView : public View {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, std::optional<QString> cancel,
              const QStringList& others, AlertViewDelegate* delegate = nullptr);
    ~AlertView() override;

    void setDelegate(AlertViewDelegate* delegate, QObject* lifetime = nullptr);
    AlertViewDelegate* delegate() const { return delegate_.get(); }
    QString title() const { return title_; }
    QString message() const { return message_; }
    void setMessageAlignment(Qt::Alignment alignment);
    int numberOfButtons() const { return int(titles_.size()); }
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    int defaultButtonIndex() const { return defaultIndex_; } // Enter's button, -1 for none
    int escapeButtonIndex() const { return escapeIndex_; }   // Escape's button, -1 for none
    void setDefaultButtonIndex(int index) { defaultIndex_ = index; }
    void setEscapeButtonIndex(int index) { escapeIndex_ = index; }
    QString buttonTitleAtIndex(int index) const { return titles_.value(index); }
    bool isVisibleAlert() const { return shown_ && !dismissed_; }

    void show();
    // Closes the alert as if `index` was chosen, without telling clickedButtonAtIndex.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // Shows the alert and waits in a nested event loop (timers and notifications keep running)
    // for a button; returns its index. With `seconds`, 3 once that time passes on the
    // Scheduler, and the alert is closed.
    int runModal();
    int runModal(int seconds);

    // A tap on button `index` (nothing for an index the alert does not have).
    void clickButton(int index);
    Button* buttonTitled(const QString& title) const;
    static QList<AlertView*> visibleAlerts();         // oldest first
    static bool tapAlertButton(const QString& title); // on the top alert

signals:
    void buttonClicked(int index);
    void dismissed(int index);

protected:
    void layoutSubviews() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override;

private:
    void build();
    void finish(int index, bool tellDelegate);

    QString title_, message_;
    QStringList titles_; // by index
    bool hasCancel_ = false;
    int defaultIndex_ = -1;
    int escapeIndex_ = -1;
    DelegatePointer<AlertViewDelegate> delegate_;
    View* panel_ = nullptr;
    Label* titleLabel_ = nullptr;
    Label* messageLabel_ = nullptr;
    QList<Button*> buttons_; // by index
    bool shown_ = false;
    bool dismissed_ = false;
    QPointer<QWidget> focusBefore_; // where the keyboard goes back to
};

} // namespace ui
