// SPDX-License-Identifier: GPL-3.0-or-later
// A row of the SMS invitation picker: a check button, the person's name and one number.
// Main thread only.
#pragma once

#include "Platform/UI/TableViewCell.h"

namespace ui {
class Button;
class Label;
} // namespace ui

class ContactPersonCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit ContactPersonCell(const QString& reuseIdentifier);

    ui::Button* selectBtn() const { return selectBtn_; }
    ui::Label* nameLabel() const { return nameLabel_; }
    ui::Label* phoneLabel() const { return phoneLabel_; }

private:
    ui::Button* selectBtn_ = nullptr;
    ui::Label* nameLabel_ = nullptr;
    ui::Label* phoneLabel_ = nullptr;
};
