// SPDX-License-Identifier: GPL-3.0-or-later
// Tabs of screens with the tab bar at the bottom; one tab's screen shows at a time. Its view
// takes overlays above the tab bar. Main thread only.
#pragma once

#include "Platform/UI/ViewController.h"

#include <vector>

namespace ui {

class TabBar;

class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QObject* parent = nullptr);
    ~TabBarController() override;

    void setViewControllers(std::vector<std::unique_ptr<ViewController>> screens, bool animated);
    QList<ViewController*> viewControllers() const;
    int selectedIndex() const { return selected_; }
    // A tab switch: the old tab's screens disappear and the new one's appear, without animation.
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;

    TabBar* tabBar();
    bool isTabBarShown() const;
    void updateTabBarVisibility(); // follows the selected stack's wish to hide it

    void loadView() override;

signals:
    void selectedIndexChanged(int index);

protected:
    ViewController* visibleChild() const override { return selectedViewController(); }

private:
    void showSelected();

    std::vector<std::unique_ptr<ViewController>> screens_;
    int selected_ = -1;
    TabBar* tabBar_ = nullptr;
};

} // namespace ui
