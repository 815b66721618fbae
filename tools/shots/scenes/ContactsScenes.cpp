// SPDX-License-Identifier: GPL-3.0-or-later
// contacts.*: the contacts tab (list, index letter, searches, empty states) and detail.*: the
// contact detail with one and with two numbers, over a made-up address book and call history.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Common/HomeTabbar.h"
#include "DKVoip/Core/Contacts/ContactViewController.h"
#include "DKVoip/Core/Contacts/DetailContactViewController.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TextField.h"
#include "SceneKit.h"
#include "support/contacts/ContactsWorld.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QDateTime>

namespace {

using platform::AuthorizationStatus;

// The model, search index and call history of a scene; dies with the scene's window.
class World : public QObject {
public:
    // Parented to the window, so the model and store are deleted along with the scene. makeModel
    // fills the model from the list with the given permission status.
    World(ScreenHarness& harness, AuthorizationStatus status, const QList<platform::Person>& list)
        : QObject(&harness.window()) {
        contacts.makeModel(list, status);
    }
    ContactsWorld contacts;
};

// Raw pointers into the window's tree, valid while the scene's window lives.
struct Shown {
    World* world;
    ContactViewController* list;
    BaseNavigationController* nav;
};

// The home screen on its contacts tab.
Shown showList(ScreenHarness& harness, AuthorizationStatus status = AuthorizationStatus::Authorized,
               const QList<platform::Person>& list = sceneAddressBook()) {
    // The contacts stack is tab 0 and two plain controllers fill the other tabs. The HomeTabbar is
    // sized from the bar's bounds and added once the root is set. The tap on its contact button
    // reaches the tab the way a finger would, through the front-most view.
    auto* world = new World(harness, status, list);
    auto screen = std::make_unique<ContactViewController>();
    ContactViewController* shown = screen.get();
    auto nav = std::make_unique<BaseNavigationController>(std::move(screen));
    BaseNavigationController* navigation = nav.get();
    auto tabs = std::make_unique<ui::TabBarController>();
    ui::TabBarController* bar = tabs.get();
    std::vector<std::unique_ptr<ui::ViewController>> stacks;
    stacks.push_back(std::move(nav));
    for (int i = 0; i < 2; ++i)
        stacks.push_back(std::make_unique<ui::ViewController>());
    tabs->setViewControllers(std::move(stacks), false);
    harness.window().setStatusStripLight(true);
    harness.window().setRootViewController(std::move(tabs));
    auto* home = new HomeTabbar(bar->tabBar()->bounds(), bar);
    bar->tabBar()->addSubview(home);
    tap(home->contactButton());
    harness.settle();
    return {world, shown, navigation};
}

void search(ScreenHarness& harness, const QString& text) {
    const Shown shown = showList(harness);
    // Types into the contacts screen's search field and settles, so the list shows the filtered
    // result.
    typeInto(shown.list->contactSearchBar()->textField(), text);
    harness.settle();
}

qint64 at(int daysAgo, int hour, int minute) {
    // Times are counted back from a fixed day, so the pictures never depend on today's date. For
    // example, at(1, 9, 12) is 9:12 on the day before.
    const QDate day = QDate(2026, 3, 10).addDays(-daysAgo);
    return QDateTime(day, QTime(hour, minute)).toMSecsSinceEpoch();
}

void detail(ScreenHarness& harness, int recordId, int row) {
    // At 15:00 on the fixed day, the calls at 10:05 and 14:30 fall on the same day and the other
    // two on the day before.
    harness.clock().setNowMs(at(0, 15, 0));
    const Shown shown = showList(harness);
    DKDatabase& store = *shown.world->contacts.store;
    const QStringList numbers =
        shown.world->contacts.model->contactDic().value(recordId).phoneArray;
    const struct {
        int daysAgo, hour, minute;
        quint32 seconds;
    } calls[] = {{1, 9, 12, 75}, {1, 18, 40, 320}, {0, 10, 5, 42}, {0, 14, 30, 1260}};
    int i = 0;
    for (const auto& c : calls) {
        ZLCall call;
        // Calls go to the contact's numbers in turn. With one number all four calls go to it; with
        // two, the first and third calls go to the first number and the other two to the second.
        call.address = numbers.value(i++ % numbers.size());
        call.date = quint64(at(c.daysAgo, c.hour, c.minute));
        call.duration = c.seconds;
        store.addCall(call);
    }
    // The calls are stored before the tap, so the detail that opens lists them.
    shown.list->contactTableView()->tapRow({row, 0});
    harness.settle();
}

const SceneRegistration list("contacts.list", [](ScreenHarness& h) { showList(h); });
const SceneRegistration indexLabel("contacts.index_label", [](ScreenHarness& h) {
    const Shown shown = showList(h);
    // Asks for the "M" index title as the index strip would, then scrolls to section 12.
    shown.list->sectionForSectionIndexTitle(shown.list->contactTableView(), "M", 0);
    shown.list->contactTableView()->scrollToSection(12);
});
const SceneRegistration zs("contacts.search_zs", [](ScreenHarness& h) { search(h, "zs"); });
const SceneRegistration digits("contacts.search_138", [](ScreenHarness& h) { search(h, "138"); });
const SceneRegistration none("contacts.no_result", [](ScreenHarness& h) { search(h, "qxq"); });
// Permission is granted but the address book is empty, which gives the empty state. The next scene
// has the default book but denied permission.
const SceneRegistration empty("contacts.empty", [](ScreenHarness& h) {
    showList(h, AuthorizationStatus::Authorized, {});
});
const SceneRegistration denied("contacts.not_authorized",
                               [](ScreenHarness& h) { showList(h, AuthorizationStatus::Denied); });
// 王五 (section W) and 张三 (section Z).
const SceneRegistration one("detail.one_number", [](ScreenHarness& h) { detail(h, 2, 22); });
// Record ids and rows pair as the comment above gives, each row opening that record's detail.
const SceneRegistration two("detail.two_numbers", [](ScreenHarness& h) { detail(h, 1, 25); });

} // namespace
