// SPDX-License-Identifier: GPL-3.0-or-later
// The account screens' background and logo by screen size: the short screen takes the "_i4"
// drawings, every other size the "_i5" ones. Main thread only.
#pragma once

#include <QPixmap>

class LoginRegisterImages {
public:
    static bool isShortScreen();
    static QPixmap background(); // "login_register_bg_i5" / "login_register_bg_i4"
    static QPixmap logo();       // "login_register_logo_i5" / "login_register_logo_i4"
    // A full-size name with the screen's suffix: "getfreeCall" -> "getfreeCall_i5".
    static QString sized(const QString& stem);
};
