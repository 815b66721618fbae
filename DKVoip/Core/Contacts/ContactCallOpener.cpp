// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Contacts/ContactCallOpener.h"

#include "Platform/Foundation/Shared.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcOpener, "dk.contacts")

// In place until the application installs the call screen's opener: says so and dials nothing,
// so a tap is never taken for a placed call.
class NoCallScreen : public ContactCallOpener {
public:
    void open(ui::ViewController*, const QString& number, const QString&, const ZLCall&) override {
        if (!number.isEmpty())
            qCWarning(lcOpener) << "no call screen installed; the call is not placed";
    }
};

} // namespace

ContactCallOpener& ContactCallOpener::shared() {
    return platform::sharedOr<ContactCallOpener, NoCallScreen>();
}
