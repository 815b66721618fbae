// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/ActivityButton.h"

#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Images.h"

namespace {
// Side of the square spinner, in points.
constexpr double kSpinnerSize = 20;
}

ActivityButton::ActivityButton(const QRectF& frame, const QString& idleTitle, QWidget* parent)
    : ui::Button(frame, parent), idleTitle_(idleTitle) {
    applyBlueLook(this);
    setTitle(idleTitle_);
    indicator_ = new ui::ActivityIndicator(ui::ActivityIndicator::Style::White, this);
    // Centres the spinner on (145, 23), the middle of the 290 x 46 buttons of these screens. With
    // a 20-point side the frame is (135, 13, 20, 20).
    indicator_->setFrame(
        QRectF(145 - kSpinnerSize / 2, 23 - kSpinnerSize / 2, kSpinnerSize, kSpinnerSize));
}

void ActivityButton::applyBlueLook(ui::Button* button) {
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::systemFont(17));
    button->setBackgroundImage(ui::Images::named(QStringLiteral("buttun_blue_normal")));
    button->setBackgroundImage(ui::Images::named(QStringLiteral("buttun_blue_press")),
                               ui::Button::Highlighted);
}

void ActivityButton::startActivity() {
    // Touches are turned off before anything else, so further taps are ignored while the work
    // runs. The title is blanked so the spinner shows alone.
    setUserInteractionEnabled(false);
    setTitle(QString());
    indicator_->startAnimating();
}

void ActivityButton::stopAcivity() {
    // Restores idleTitle_ as it is now, including a title set by setIdleTitle while busy.
    setTitle(idleTitle_);
    setUserInteractionEnabled(true);
    indicator_->stopAnimating();
}

bool ActivityButton::isBusy() const {
    // Busy is read from the spinner rather than kept in a separate flag, so it cannot drift from
    // what startActivity and stopAcivity did.
    return indicator_->isAnimating();
}

void ActivityButton::setIdleTitle(const QString& title) {
    // While busy the title is only stored; it appears when stopAcivity runs.
    idleTitle_ = title;
    if (!isBusy())
        setTitle(title);
}
