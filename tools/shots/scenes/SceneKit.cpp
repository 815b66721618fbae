// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneKit.h"

#include "Platform/UI/Images.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/TabBar.h"
#include "support/contacts/ContactsWorld.h"

// Raw pointers to the tab controller, the three stacks and the bar are stored in `home` before
// ownership moves to the window. They stay valid while the window keeps this tab controller as its
// root.
HomeScene buildHome(ScreenHarness& harness, std::unique_ptr<ui::ViewController> recents) {
    HomeScene home;
    auto tabs = std::make_unique<ui::TabBarController>();
    home.tabs = tabs.get();
    std::vector<std::unique_ptr<ui::ViewController>> stacks;
    const char* titles[] = {"联系人", "最近通话", "设置"};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<ui::ViewController> root;
        // Only tab 1 takes the given `recents` screen. Every other tab, and tab 1 when none is
        // given, gets a plain titled screen on the light grey background.
        if (i == 1 && recents) {
            root = std::move(recents);
        } else {
            root = std::make_unique<ui::ViewController>();
            root->setTitle(QString::fromUtf8(titles[i]));
            root->view()->setBackgroundColor(QColor(235, 235, 242));
        }
        auto nav = std::make_unique<BaseNavigationController>(std::move(root));
        home.stacks[i] = nav.get();
        nav->navigationBar()->setBackgroundImage(ui::Images::named("navigationBar_64pts"));
        nav->navigationBar()->setTitleColor(Qt::white);
        stacks.push_back(std::move(nav));
    }
    // The stacks are handed over without animation (`false`), before the tab controller becomes
    // the window's root.
    home.tabs->setViewControllers(std::move(stacks), false);
    harness.window().setStatusStripLight(true);
    harness.window().setRootViewController(std::move(tabs));
    // HomeTabbar is sized to the tab bar's bounds, parented to the tab controller and added on top
    // of the tab bar, so it covers the standard bar.
    home.bar = new HomeTabbar(home.tabs->tabBar()->bounds(), home.tabs);
    home.tabs->tabBar()->addSubview(home.bar);
    return home;
}

QList<platform::Person> sceneAddressBook() {
    // Person 1 has two numbers. Persons 7 and 8 have Latin last names, and person 9 has empty
    // names and a number written with +86 and spaces.
    return {person(1, "张", "三", {"13800138000", "13912345678"}),
            person(2, "王", "五", {"13611112222"}),
            person(3, "陈", "静", {"15013800001"}),
            person(4, "刘", "洋", {"18600002222"}),
            person(5, "马", "超", {"13788889999"}),
            person(6, "周", "敏", {"13566667777"}),
            person(7, "Brown", "Alice", {"13012341234"}),
            person(8, "Lee", "Bob", {"13222223333"}),
            person(9, "", "", {"+86 188 1380 0000"})};
}

ui::View* buildCanvas(ScreenHarness& harness, const QColor& color) {
    // The view pointer is taken before the controller is moved into the window. It stays valid
    // while that controller remains the root.
    auto screen = std::make_unique<ui::ViewController>();
    ui::View* view = screen->view();
    view->setBackgroundColor(color);
    harness.window().setRootViewController(std::move(screen));
    return view;
}
