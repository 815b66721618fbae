// SPDX-License-Identifier: GPL-3.0-or-later
// A row of recent calls: the callee's name, the run's count, the date, the outgoing mark, the
// talk time and a detail button. The recents tab and the call screen's pane fill it. Main
// thread only.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"
#include "Platform/UI/TableViewCell.h"

#include <QList>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class LatestCallCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit LatestCallCell(const QString& reuseIdentifier = {});

    // Shows a run of calls to one number (newest first): the owner's name from the address
    // book or the number, the count when above one, the newest date and its talk time, in
    // white on clear. Leaves `detailBtn` as it is.
    void showRun(const QList<ZLCall>& run);

    ui::Label* nameLabel = nullptr;
    ui::Label* date_timeLabel = nullptr;
    ui::Label* phoneLabel = nullptr;
    ui::Label* useTimesLabel = nullptr;
    ui::ImageView* callOutImageView = nullptr;
    ui::Button* detailBtn = nullptr;

private:
    void buildLayout();
};
