// SPDX-License-Identifier: GPL-3.0-or-later
// Opens an outside address in the desktop's browser. Only http and https addresses with a host
// are opened: addresses come from a downloaded configuration document and from web pages.
// Main thread only.
#pragma once

#include <QUrl>

namespace ui {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    static UrlOpener& shared();
    // False (and one log line) for anything but an http or https address with a host.
    virtual bool open(const QUrl& url) = 0;
    static bool isOpenable(const QUrl& url);
};

class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

} // namespace ui
