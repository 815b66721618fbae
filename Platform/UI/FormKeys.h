// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard of a form, as on a desktop: when the form's view shows, its first field takes
// the focus (unless one of its fields has it); Enter in a field goes on to the next field, and
// in the last presses the form's main button as a finger would (a busy button ignores it).
// Owned by the form's view; main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace ui {

class Button;
class TextField;
class View;

class FormKeys : public QObject {
    Q_OBJECT
public:
    FormKeys(View* form, const QList<TextField*>& fields, Button* mainButton);

    void focusFirstField();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void returnIn(int field);

    View* form_;
    QList<QPointer<TextField>> fields_;
    QPointer<Button> mainButton_;
};

} // namespace ui
