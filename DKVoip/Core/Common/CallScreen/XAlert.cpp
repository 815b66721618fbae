// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/XAlert.h"

#include "DKVoip/Core/Common/CallScreen/XAlertDelegate.h"
#include "DKVoip/Core/Common/CallScreen/XAlertView.h"
#include "Platform/UI/Localized.h"

#include <memory>

namespace {

// A null text stays null, so XAlertView leaves that element out; any other text goes through
// ui::localized.
QString tr(const QString& text) {
    return text.isNull() ? text : ui::localized(text);
}

// Shows `alert` and waits for its answer (or `seconds`, when positive). The alert deletes
// itself once dismissed; one that could not be shown is deleted here.
quint32 waitFor(XAlertView* alert, int seconds = 0) {
    // The alert may delete itself during the nested wait, so after runModal it is reached only
    // through this QPointer.
    QPointer<XAlertView> guard = alert;
    const int index = seconds > 0 ? alert->runModal(seconds) : alert->runModal();
    // A negative index means the alert was not shown. Deleting through the guard does nothing if
    // the alert is already gone. The 0 returned reads the same as a tap on the first button.
    if (index < 0) {
        delete guard.data();
        return 0;
    }
    return quint32(index);
}

quint32 waitForQuery(const QString& title, const QString& message, const QString& button1,
                     const QString& button2, int seconds) {
    // The delegate is owned here and outlives the whole modal wait inside waitFor; it is destroyed
    // only when this function returns.
    const auto delegate = std::make_unique<XAlertDelegate>();
    return waitFor(new XAlertView(tr(title), tr(message), delegate.get(), tr(button1), tr(button2)),
                   seconds);
}

} // namespace

void XAlert::alertWith(const QString& title, const QString& message, const QString& buttonText,
                       bool) {
    // A zero timeout waits until a tap, and the tapped index is dropped.
    waitForQuery(title, message, buttonText, QString(), 0);
}

quint32 XAlert::queryWith(const QString& title, const QString& message, const QString& button1,
                          const QString& button2, bool) {
    return waitForQuery(title, message, button1, button2, 0);
}

quint32 XAlert::queryWith(const QString& message, const QString& button1, const QString& button2,
                          int wait) {
    // The wait is raised to at least one second so the timed branch is always taken. For example,
    // a wait of 0 runs runModal(1).
    return waitForQuery(QString(), message, button1, button2, qMax(wait, 1));
}

quint32 XAlert::ask(const QString& title, const QString& cancel, const QStringList& buttons, bool) {
    QStringList others;
    for (const QString& b : buttons)
        others << tr(b);
    const auto delegate = std::make_unique<XAlertDelegate>();
    auto* alert = new XAlertView(tr(title), QString(), delegate.get(), tr(cancel), others);
    // XAlertDelegate::willPresentAlertView copies this alignment onto the alert just before it
    // shows.
    alert->setMessageAlignment(Qt::AlignHCenter);
    return waitFor(alert);
}

void XAlert::showAlert(const QString& title, const QString& message, const QString& buttonText) {
    // With no delegate, nothing records the tap and nothing waits for it.
    auto* alert = new XAlertView(tr(title), tr(message), nullptr, tr(buttonText), QString());
    alert->show();
    // An alert that did not become visible is deleted here. A shown one is left to delete itself
    // once dismissed.
    if (!alert->isVisibleAlert())
        delete alert;
}

bool XAlert::ask(const QString& question, bool isError) {
    // button1 is "No" and button2 is "Yes", so the result is true only for index 1. An alert that
    // could not be shown returns 0 and reads as no.
    return queryWith(question, QString(), QStringLiteral("No"), QStringLiteral("Yes"), isError) ==
           1;
}

bool XAlert::ask(const QString& question, const QString& yes, const QString& no, bool isError) {
    // `no` goes in as button1 and `yes` as button2, so only a tap on `yes` gives index 1.
    return queryWith(question, QString(), no, yes, isError) == 1;
}

bool XAlert::ask(const QString& title, const QString& message, const QString& yes,
                 const QString& no, bool isError) {
    // The same order as the other ask overloads: `no` at index 0 and `yes` at index 1.
    return queryWith(title, message, no, yes, isError) == 1;
}

bool XAlert::confirm(const QString& title, bool isError) {
    return queryWith(title, QString(), QStringLiteral("Cancel"), QStringLiteral("OK"), isError) ==
           1;
}

bool XAlert::alert(const QString& title, const QString& message, const QString& buttonText,
                   bool isError) {
    // The tapped index is dropped.
    alertWith(title, message, buttonText, isError);
    return false;
}
