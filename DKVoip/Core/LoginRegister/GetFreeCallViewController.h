// SPDX-License-Identifier: GPL-3.0-or-later
// The "免费获取通话时长" information page: a picture and a button to the product family's
// store page. Nothing in the program opens it. Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

class GetFreeCallViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit GetFreeCallViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void downloadSMV();

    ui::ImageView* picture() const { return picture_; }
    ui::Button* downloadButton() const { return download_; }

private:
    ui::ImageView* picture_ = nullptr;
    ui::Button* download_ = nullptr;
};
