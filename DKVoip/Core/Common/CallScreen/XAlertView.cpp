// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/XAlertView.h"

namespace {
// A null text becomes nullopt for AlertView's cancel-button argument; any other text is passed
// through as it is.
std::optional<QString> optional(const QString& text) {
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

// Forwards to the list form. A null further title gives an empty list and any other gives a
// one-element list, so "Yes" becomes {"Yes"}.
XAlertView::XAlertView(const QString& title, const QString& message,
                       ui::AlertViewDelegate* delegate, const QString& cancelButtonTitle,
                       const QString& otherButtonTitle)
    : XAlertView(title, message, delegate, cancelButtonTitle,
                 otherButtonTitle.isNull() ? QStringList() : QStringList{otherButtonTitle}) {}

// Title, message and further titles go to AlertView unchanged; only the cancel title is wrapped in
// an optional.
XAlertView::XAlertView(const QString& title, const QString& message,
                       ui::AlertViewDelegate* delegate, const QString& cancelButtonTitle,
                       const QStringList& otherButtonTitles)
    : ui::AlertView(title, message, optional(cancelButtonTitle), otherButtonTitles, delegate) {}
