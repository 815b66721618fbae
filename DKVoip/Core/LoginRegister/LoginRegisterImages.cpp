// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/LoginRegisterImages.h"

#include "Platform/UI/Images.h"
#include "Platform/UI/Screen.h"

bool LoginRegisterImages::isShortScreen() {
    return ui::screen() == ui::Screen::Short;
}

QString LoginRegisterImages::sized(const QString& stem) {
    // The suffix is chosen on every call, so names always follow the current screen class. For
    // example, "login_register_bg" becomes "login_register_bg_i4" only when ui::screen() reports
    // Short.
    return stem + (isShortScreen() ? QStringLiteral("_i4") : QStringLiteral("_i5"));
}

QPixmap LoginRegisterImages::background() {
    return ui::Images::named(sized(QStringLiteral("login_register_bg")));
}

QPixmap LoginRegisterImages::logo() {
    return ui::Images::named(sized(QStringLiteral("login_register_logo")));
}
