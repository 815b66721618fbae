// SPDX-License-Identifier: GPL-3.0-or-later
// A row of recent calls: the callee's name, the run's count, the date, the outgoing mark, the
// talk time and a detail button. The recents tab and the call screen's pane fill it. Main
// thread only.
#pragma once

#include "Platform/UI/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class LatestCallCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit LatestCallCell(const QString& reuseIdentifier = {});

    ui::Label* nameLabel = nullptr;
    ui::Label* date_timeLabel = nullptr;
    ui::Label* phoneLabel = nullptr;
    ui::Label* useTimesLabel = nullptr;
    ui::ImageView* callOutImageView = nullptr;
    ui::Button* detailBtn = nullptr;

private:
    void buildLayout();
};
