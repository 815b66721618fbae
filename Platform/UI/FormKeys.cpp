// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/FormKeys.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/TextField.h"

#include <QEvent>

namespace ui {

// Parented to the form, so it lives as long as the form's view.
FormKeys::FormKeys(View* form, const QList<TextField*>& fields, Button* mainButton)
    : QObject(form), form_(form), mainButton_(mainButton) {
    for (int i = 0; i < fields.size(); ++i) {
        fields_ << fields[i];
        // Each field's index is captured once here, so Enter in field i always leads to field i +
        // 1.
        connect(fields[i], &TextField::returnPressed, this, [this, i] { returnIn(i); });
    }
    form->installEventFilter(this);
}

void FormKeys::focusFirstField() {
    // Destroyed fields read null and are skipped.
    for (const QPointer<TextField>& field : fields_) {
        if (field && field->isFirstResponder())
            return;
    }
    // Only the first field is tried; if it is gone, nothing takes focus.
    if (!fields_.isEmpty() && fields_.front())
        fields_.front()->becomeFirstResponder();
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event) {
    // Runs on every Show of the form, not just the first.
    if (watched == form_ && event->type() == QEvent::Show)
        focusFirstField();
    return QObject::eventFilter(watched, event);
}

void FormKeys::returnIn(int field) {
    // A destroyed next field ends it there rather than skipping ahead.
    if (field + 1 < fields_.size()) {
        if (TextField* next = fields_[field + 1])
            next->becomeFirstResponder();
        return;
    }
    if (!mainButton_)
        return;
    // The last field presses the main button at its centre, so the release counts as inside. A
    // disabled button ignores the press.
    const QPointF centre = mainButton_->bounds().center();
    mainButton_->touchesBegan(centre);
    // Checked again because a touchDown handler may have destroyed the button.
    if (mainButton_)
        mainButton_->touchesEnded(centre);
}

} // namespace ui
