// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/MessageComposer.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/UI/UiLog.h"

namespace ui {

MessageComposer& MessageComposer::shared() {
    // platform::sharedOr provides the instance, with DesktopMessageComposer named as its
    // alternative type.
    return platform::sharedOr<MessageComposer, DesktopMessageComposer>();
}

void DesktopMessageComposer::present(ViewController*, const QStringList&, const QString&,
                                     Callback callback) {
    qCWarning(lcUI) << "this desktop cannot send text messages";
    // The callback runs before present returns, always with Failed; a null callback is skipped.
    if (callback)
        callback(Result::Failed);
}

} // namespace ui
