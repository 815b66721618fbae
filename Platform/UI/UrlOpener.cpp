// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/UrlOpener.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/UI/UiLog.h"

#include <QDesktopServices>

namespace ui {

UrlOpener& UrlOpener::shared() {
    return platform::sharedOr<UrlOpener, DesktopUrlOpener>();
}

bool UrlOpener::isOpenable(const QUrl& url) {
    // The scheme is lowercased so "HTTPS" passes; the host must be non-empty, which refuses
    // addresses such as "http:foo".
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool DesktopUrlOpener::open(const QUrl& url) {
    if (!isOpenable(url)) {
        // Only the scheme is logged here, never the address itself.
        qCWarning(lcUI) << "not opening"
                        << (url.scheme().isEmpty() ? "an unusable address"
                                                   : url.scheme() + " address");
        return false;
    }
    // The desktop can still refuse an address that passed isOpenable; that case is logged with the
    // address redacted.
    if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcUI) << "the desktop could not open" << platform::redactUrl(url);
        return false;
    }
    return true;
}

} // namespace ui
