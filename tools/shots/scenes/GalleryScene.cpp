// SPDX-License-Identifier: GPL-3.0-or-later
// uikit.gallery: a pushed base screen with its bar title and back button over a sectioned
// table with an index strip, an alert with two buttons, and the home bar below.
#include "../SceneRegistry.h"
#include "DKVoip/Core/Common/BaseViewController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "SceneKit.h"

namespace {

// The screen is its own table data source. `sections_` holds each header letter with that
// section's names, and every callback indexes it by section and row.
class GalleryScreen : public BaseViewController, public ui::TableViewDataSource {
public:
    void viewDidLoad() override {
        BaseViewController::viewDidLoad();
        setTitle(QStringLiteral("通讯录示例"));
        // The table fills the view's bounds and is added to that view.
        auto* table = new ui::TableView(view()->bounds(), ui::TableView::Style::Plain, view());
        table->setDataSource(this);
        // The "name" factory is registered before reloadData, so dequeueReusableCell can make
        // Subtitle cells when the table first asks for rows.
        table->registerCell("name", [] {
            return new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, "name");
        });
        table->reloadData();
    }
    int numberOfSections(ui::TableView*) override { return int(sections_.size()); }
    int numberOfRows(ui::TableView*, int s) override { return int(sections_[s].second.size()); }
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override {
        ui::TableViewCell* cell = table->dequeueReusableCell("name");
        cell->textLabel()->setText(sections_[ip.section].second[ip.row]);
        // The detail number is 1000 + row × 37. For example, row 2 gives "138 0013 1074".
        cell->detailTextLabel()->setText(QStringLiteral("138 0013 %1").arg(1000 + ip.row * 37));
        return cell;
    }
    QString titleForHeader(ui::TableView*, int s) override { return sections_[s].first; }
    // The index strip lists A–Z and then "#", 27 titles for only five sections.
    QStringList sectionIndexTitles(ui::TableView*) override {
        QStringList titles;
        for (char c = 'A'; c <= 'Z'; ++c)
            titles << QString(QChar(c));
        return titles << "#";
    }
    // Maps an index title to the first section whose letter sorts at or after it. "B" gives
    // section 1 ("C"), and "#" sorts before "A", so it gives section 0. The last section is
    // returned for titles after every letter.
    int sectionForSectionIndexTitle(ui::TableView*, const QString& title, int) override {
        for (int s = 0; s < int(sections_.size()); ++s)
            if (sections_[s].first >= title)
                return s;
        return int(sections_.size()) - 1;
    }

private:
    std::vector<std::pair<QString, QStringList>> sections_{
        {"A", {"安琪", "艾伦"}}, {"C", {"陈晓明", "程亮", "崔颖"}}, {"L", {"李娜", "刘洋", "林峰"}},
        {"W", {"王芳", "吴磊"}}, {"Z", {"张伟", "赵敏", "周杰"}},
    };
};

const SceneRegistration gallery("uikit.gallery", [](ScreenHarness& harness) {
    HomeScene home = buildHome(harness);
    // The gallery is pushed onto tab 1, animated. The bar's title colour is then set to white for
    // this stack, and the settle lets the push finish before the alert is raised over it.
    home.stacks[1]->push(std::make_unique<GalleryScreen>(), true);
    home.stacks[1]->navigationBar()->setTitleColor(Qt::white);
    harness.settle();
    (new ui::AlertView(QStringLiteral("提示"), QStringLiteral("确定要删除这条通话记录吗？"),
                       QStringLiteral("取消"), {QStringLiteral("确定")}))
        ->show();
});

} // namespace
