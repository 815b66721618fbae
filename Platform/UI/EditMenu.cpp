// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/EditMenu.h"

#include "Platform/UI/View.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <algorithm>

namespace ui {

namespace {
// A function-local QPointer, which reads null once the menu deletes itself on close.
QPointer<QMenu>& shownMenu() {
    static QPointer<QMenu> menu;
    return menu;
}
// The menu's top-left corner, in global coordinates.
QPoint placeFor(View* anchor, const QRectF& target, const QSize& menu) {
    const QWidget* window = anchor->window();
    // The available room is the anchor's whole window, in global coordinates.
    const QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect aim(anchor->mapToGlobal(target.topLeft().toPoint()), target.size().toSize());
    // The menu is centred on the target and clamped into the window. Example: window x 0..399,
    // menu 200 wide, target centre 380 → 280 clamped to 200. A menu wider than the window sits at
    // its left edge.
    const int x = std::clamp(aim.center().x() - menu.width() / 2, room.left(),
                             std::max(room.left(), room.right() + 1 - menu.width()));
    // Above only if the whole menu fits between the window's top and the target. Otherwise it goes
    // just below the target's bottom, with no vertical clamp.
    const bool fitsAbove = aim.top() - menu.height() >= room.top();
    return {x, fitsAbove ? aim.top() - menu.height() : aim.bottom() + 1};
}

} // namespace

void EditMenu::show(View* anchor, const QRectF& target, const QList<EditAction>& actions) {
    // At most one menu shows: any earlier one is closed first, even when this call then shows
    // nothing.
    hide();
    if (!anchor || actions.isEmpty())
        return;
    // Parented to the anchor, so it is also destroyed with the anchor.
    auto* menu = new QMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const EditAction& action : actions) {
        QAction* a = menu->addAction(action.title);
        // Each action's function is copied into its handler; an empty one does nothing.
        QObject::connect(a, &QAction::triggered, menu, [run = action.run] {
            if (run)
                run();
        });
    }
    shownMenu() = menu;
    menu->popup(placeFor(anchor, target, menu->sizeHint()));
}

void EditMenu::hide() {
    if (QMenu* menu = shownMenu())
        menu->close();
    shownMenu() = nullptr;
}

QMenu* EditMenu::visibleMenu() {
    QMenu* menu = shownMenu();
    return menu && menu->isVisible() ? menu : nullptr;
}

// Only the first action whose text matches exactly is triggered, synchronously, and then the menu
// closes.
bool EditMenu::trigger(const QString& title) {
    QMenu* menu = visibleMenu();
    if (!menu)
        return false;
    for (QAction* a : menu->actions()) {
        if (a->text() == title) {
            a->trigger();
            hide();
            return true;
        }
    }
    return false;
}

} // namespace ui
