// SPDX-License-Identifier: GPL-3.0-or-later
// The wide blue action button of the account screens, carrying a white spinner at (145, 23):
// busy = ignores touches, empty title, spinner turning; idle = its idle title, touches taken.
// Main thread only.
#pragma once

#include "Platform/UI/Button.h"

namespace ui {
class ActivityIndicator;
}

class ActivityButton : public ui::Button {
    Q_OBJECT
public:
    ActivityButton(const QRectF& frame, const QString& idleTitle, QWidget* parent);

    void startActivity();
    void stopAcivity();
    bool isBusy() const;
    ui::ActivityIndicator* indicator() const { return indicator_; }
    QString idleTitle() const { return idleTitle_; }
    void setIdleTitle(const QString& title); // also the shown title while idle

    // The blue wide-button look shared with plain buttons of these screens.
    static void applyBlueLook(ui::Button* button);

private:
    QString idleTitle_;
    ui::ActivityIndicator* indicator_ = nullptr;
};
