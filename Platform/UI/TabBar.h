// SPDX-License-Identifier: GPL-3.0-or-later
// The 49-point bar at the bottom of a tab bar controller with one plain button per tab; the
// home screen covers them with a custom bar as a child view. Main thread only.
#pragma once

#include "Platform/UI/View.h"

namespace ui {

class TabBar : public View {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent);

    void setBackgroundImage(const QPixmap& image);
    void setShadowImage(const QPixmap& image);
    void setItemTitles(const QStringList& titles, int selected);

signals:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;
    QPixmap shadow_;
    bool customBackground_ = false;
    QList<class Button*> items_;
};

} // namespace ui
