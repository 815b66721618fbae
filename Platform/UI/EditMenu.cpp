// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/EditMenu.h"

#include "Platform/UI/View.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace ui {

namespace {
QPointer<QMenu>& shownMenu() {
    static QPointer<QMenu> menu;
    return menu;
}
} // namespace

void EditMenu::show(View* anchor, const QPointF& at, const QList<EditAction>& actions) {
    hide();
    if (!anchor || actions.isEmpty())
        return;
    auto* menu = new QMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const EditAction& action : actions) {
        QAction* a = menu->addAction(action.title);
        QObject::connect(a, &QAction::triggered, menu, [run = action.run] {
            if (run)
                run();
        });
    }
    shownMenu() = menu;
    menu->popup(anchor->mapToGlobal(at.toPoint()));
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
