// SPDX-License-Identifier: GPL-3.0-or-later
// The title of the recents tab: "最近通话" for China Mobile users, else China's clock refreshed
// every second, and the typed number while there is one. Main thread only.
#pragma once

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Label.h"

#include <QObject>
#include <QPointer>

class TitleClock : public QObject {
    Q_OBJECT
public:
    // The label (25, 0, 270 × 44), bold 19, white, centred, shrinking; made under `owner`.
    explicit TitleClock(QWidget* owner);
    ~TitleClock() override;

    ui::Label* label() const { return label_; }
    // The first title; the clock starts ticking unless the fixed title applies.
    void start();
    void refreshshowTime(); // the clock text now
    void stopClock();
    bool isTicking() const { return timer_ != 0; }
    // The typed number in system 29; the clock stops so it cannot overwrite it.
    void showNumber(const QString& number);
    // No number any more: the fixed title or the clock (ticking again), system 19.
    void restore();

private:
    QPointer<ui::Label> label_;
    platform::Scheduler::Handle timer_ = 0;
};
