// SPDX-License-Identifier: GPL-3.0-or-later
// The remaining-minutes header of the recents tab: a ring filled in proportion to `progress`,
// the minutes in rolling digits, a busy state and a no-data state with a refresh picture.
// Main thread only.
#pragma once

#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TickerLabel.h"
#include "Platform/UI/View.h"

#include <QPointer>

class DKHeadView : public ui::View {
    Q_OBJECT
public:
    explicit DKHeadView(const QRectF& frame, QWidget* parent = nullptr);

    float progress() const { return progress_; }
    void setProgress(float progress); // redraws
    QColor trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const QColor& color);
    QColor progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const QColor& color);
    bool isNotData() const { return notData_; }
    void setIsNotData(bool notData) { notData_ = notData; }
    int leng() const { return leng_; }
    double fontSize() const { return fontSize_; }

    ui::TickerLabel* tickerLabel() const { return ticker_; }
    ui::ActivityIndicator* indicator() const { return indicator_; }
    ui::Label* noneLabel() const { return noneLabel_; }
    ui::ImageView* refreshImg() const { return refreshImg_; }

    // Shows `text` (five or more characters as "9999"), placed and sized by its length; after
    // a call has ended a change of length makes a new rolling label.
    void refreshTime(const QString& text, bool callEnded);
    void refreshStart(); // busy: spinner turning, "__ __" shown
    void refreshStop();  // spinner stopped; the refresh picture shows while there is no data

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeView();
    void allocTickerLabel();

    float progress_ = 0;
    QColor trackTint_{225, 225, 225, 77};
    QColor progressTint_{179, 225, 113};
    bool notData_ = false;
    int leng_ = 0;
    double fontSize_ = 45;
    QPointer<ui::ImageView> ring_;
    QPointer<ui::TickerLabel> ticker_;
    QPointer<ui::ActivityIndicator> indicator_;
    QPointer<ui::Label> noneLabel_;
    QPointer<ui::ImageView> refreshImg_;
};
