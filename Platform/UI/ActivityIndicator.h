// SPDX-License-Identifier: GPL-3.0-or-later
// The spinning wheel of twelve spokes, white or grey, turned on the Scheduler; hidden while
// stopped. Main thread only.
#pragma once

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/View.h"

namespace ui {

class ActivityIndicator : public View {
    Q_OBJECT
public:
    enum class Style { White, Gray };
    explicit ActivityIndicator(Style style = Style::White, QWidget* parent = nullptr);
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != 0; }
    int phase() const { return phase_; } // the spoke drawn brightest

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    platform::Scheduler::Handle timer_ = 0;
    int phase_ = 0;
};

} // namespace ui
