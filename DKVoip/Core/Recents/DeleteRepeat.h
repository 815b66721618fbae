// SPDX-License-Identifier: GPL-3.0-or-later
// The held delete key of the dial pad: one character goes at once and one more every 0.2 s,
// the fifth repeat clears what is left, and the repeat stops at the first tick that finds the
// number empty. The number lives with the owner; this object reads and writes it through
// callbacks. Timed on the Scheduler. Main thread only.
#pragma once

#include "Platform/Foundation/Scheduler.h"

#include <QObject>
#include <QString>
#include <functional>

class DeleteRepeat : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<QString()>;
    using Writer = std::function<void(const QString&)>; // the owner's resetNumberLabel
    // `whenEmpty` runs at the tick that finds the number empty, before the repeat stops.
    DeleteRepeat(Reader number, Writer resetNumberLabel, std::function<void()> whenEmpty);
    ~DeleteRepeat() override;

    void start(); // a press: the first step now, then the repeat
    void deleteRepeat();
    void stopTimer();
    bool isRunning() const { return timer_ != 0; }
    int deletedChar() const { return deletedChar_; }

private:
    Reader number_;
    Writer reset_;
    std::function<void()> whenEmpty_;
    int deletedChar_ = 0;
    platform::Scheduler::Handle timer_ = 0;
};
