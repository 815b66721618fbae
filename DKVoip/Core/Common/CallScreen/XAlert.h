// SPDX-License-Identifier: GPL-3.0-or-later
// Alerts that wait for the answer: each shows an alert and, except showAlert, returns only
// after a tap, running a nested event loop meanwhile (timers, scheduled calls and notifications
// keep running, so a caller must re-check its own objects afterwards). Texts are localised,
// falling back to themselves; a null text is left out. `isError` has no effect. Main thread.
#pragma once

#include <QString>
#include <QStringList>

class XAlert {
public:
    static constexpr quint32 kTimedOut = 3;

    static void alertWith(const QString& title, const QString& message, const QString& buttonText,
                          bool isError);
    // The index of the tapped button: 0 for button1, 1 for button2.
    static quint32 queryWith(const QString& title, const QString& message, const QString& button1,
                             const QString& button2, bool isError);
    // No title; waits at most `wait` seconds and then closes the alert and returns kTimedOut.
    static quint32 queryWith(const QString& message, const QString& button1, const QString& button2,
                             int wait);
    // The cancel button (when not null) at 0, then `buttons` in order; centred message.
    static quint32 ask(const QString& title, const QString& cancel, const QStringList& buttons,
                       bool isError);
    static void showAlert(const QString& title, const QString& message,
                          const QString& buttonText);       // does not wait
    static bool ask(const QString& question, bool isError); // "No"/"Yes"
    static bool ask(const QString& question, const QString& yes, const QString& no, bool isError);
    static bool ask(const QString& title, const QString& message, const QString& yes,
                    const QString& no, bool isError);
    static bool confirm(const QString& title, bool isError); // "Cancel"/"OK": true for "OK"
    static bool alert(const QString& title, const QString& message, const QString& buttonText,
                      bool isError); // always false
};
