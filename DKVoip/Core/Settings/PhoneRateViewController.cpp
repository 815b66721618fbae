// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Settings/PhoneRateViewController.h"

#include "DKVoip/Core/LoginRegister/NavigationTitle.h"
#include "DKVoip/Core/Settings/DownLoadSmvViewController.h"
#include "DKVoip/Core/Settings/PhoneChargeCell.h"
#include "DKVoip/Core/Settings/SMSViewController.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Sharing/WeiboShare.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Toast.h"

namespace {

// The same identifier registers the cell factory and dequeues cells. The two must match for
// cellForRow's cast to hold.
const QString kCellId = QStringLiteral("cellOne");
const QString kDark = QStringLiteral("#333333");

// A 200 by 20 line of footer text at x 50, to the right of the matching star at x 20.
ui::Label* footerLine(const QString& text, double y, QWidget* parent) {
    auto* label = new ui::Label(QRectF(50, y, 200, 20), parent);
    label->setFont(ui::systemFont(15));
    label->setTextColor(Util::colorWithHexString(kDark));
    label->setText(text);
    return label;
}

void footerStar(double y, QWidget* parent) {
    // The star is drawn at one and a half times the image's own size.
    const QSizeF size = ui::Images::sizeOf(QStringLiteral("star")) * 1.5;
    auto* star = new ui::ImageView(QRectF(QPointF(20, y), size), parent);
    star->setImage(ui::Images::named(QStringLiteral("star.png")));
}

// A pay-state value counts as granted when it reads as a non-zero integer.
bool granted(const QVariant& value) {
    // Trimming comes first, so " 1 " counts as granted. "0", an empty value and "yes" do not; "-3"
    // does.
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    return ok && number != 0;
}

} // namespace

PhoneRateViewController::PhoneRateViewController(QObject* parent) : BaseViewController(parent) {}

void PhoneRateViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The same application object serves both roles: uApp_ answers the reachability and
    // share-availability checks, and delegate_ sends the WeChat content.
    uApp_ = uApp();
    delegate_ = uApp_;
    // The warning does not stop the screen; the list is still built below.
    if (uApp_ && !uApp_->isNetReachable())
        ui::Toast::show(QStringLiteral("当前无网络连接，无法赠送时长"),
                        ui::Toast::Position::Bottom);

    // The four lists run parallel by row: title, avatar, pay-state key and badge. The row order
    // also fixes the cases in didSelectRow, so reordering one list means reordering all of them
    // and the switch.
    activities_ = {QStringLiteral("下载DravikSumvane"), QStringLiteral("分享至微信朋友圈"),
                   QStringLiteral("分享至微信好友"), QStringLiteral("分享至微博"),
                   QStringLiteral("短信分享")};
    avatars_ = {QStringLiteral("smv.png"), QStringLiteral("wxFriend.png"),
                QStringLiteral("wxshare.png"), QStringLiteral("sinashare.png"),
                QStringLiteral("message.png")};
    // Row 0 has a null key, so cellForRow never gives it a badge.
    payKeys_ = {QString(), QStringLiteral("shareWenxinFriends"),
                QStringLiteral("shareWenxinMoments"), QStringLiteral("shareWenbo"),
                QStringLiteral("shareSMSFriends")};
    // One empty string per row. An empty badge means nothing is drawn for that row yet.
    badges_ = QStringList(activities_.size());

    ui::Label* title = NavigationTitle::make(QStringLiteral("赚时长"), ui::boldSystemFont(18));
    auto* titleView = new ui::View(title->frame());
    titleView->addSubview(title);
    title->setFrame(QRectF(QPointF(0, 0), title->frame().size()));
    navigationItem().titleView = titleView;
    view()->setBackgroundColor(Qt::white);

    listView_ = new ui::TableView(QRectF(QPointF(0, 0), ui::screenSize()),
                                  ui::TableView::Style::Plain, view());
    listView_->setBackgroundColor(QColor::fromRgbF(0.968, 0.968, 0.968));
    listView_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    listView_->setTableHeaderView(makeHeader());
    listView_->setTableFooterView(makeFooter());
    // The table calls this only when it has no cell to reuse. The selection shade is black at 51
    // of 255, about 20 percent.
    listView_->registerCell(kCellId, [] {
        auto* cell = new PhoneChargeCell(kCellId);
        cell->setSelectedBackgroundColor(QColor(0, 0, 0, 51));
        return cell;
    });
    listView_->setDataSource(this, this);
    listView_->setDelegate(this, this);
}

ui::View* PhoneRateViewController::makeHeader() const {
    auto* header = new ui::View(QRectF(0, 0, 320, 80));
    auto* label = new ui::Label(QRectF(35, 0, 250, 60), header);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreak::WordWrap);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setFont(ui::systemFont(15));
    label->setTextColor(Util::colorWithHexString(kDark));
    const QString text = QStringLiteral("新用户注册即送60分钟免费时长。送人话费, 就是这么任性 !");
    // The run starts at character 7 and covers two characters, the figure 60 in the text. It draws
    // them in orange at 24 points.
    label->setAttributedText(text,
                             {ui::TextRun{7, 2, Util::colorWithHexString(QStringLiteral("#ffa200")),
                                          ui::systemFont(24)}});
    return header;
}

ui::View* PhoneRateViewController::makeFooter() const {
    // The stars at y 15 and 50 sit beside the text lines at y 10 and 45. The image is placed at y
    // 45 in its own size.
    auto* footer = new ui::View(QRectF(0, 0, 320, 130));
    footerStar(15, footer);
    footerStar(50, footer);
    footerLine(QStringLiteral("每天登录赠送20分钟"), 10, footer);
    footerLine(QStringLiteral("每月1号赠送60分钟"), 45, footer);
    auto* rule = new ui::ImageView(ui::Images::named(QStringLiteral("No_thanks.png")), footer);
    rule->setFrame(QRectF(QPointF(0, 45), rule->frame().size()));
    return footer;
}

void PhoneRateViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The pay state is reread from the configuration on every appearance, and the table reloaded,
    // before the notification observer is added (once only).
    checkIsCharge();
    if (listView_)
        listView_->reloadData();
    if (!observing_) {
        observing_ = true;
        platform::NotificationCenter::shared().addObserver(
            QStringLiteral("PhoneRateNofication"), this,
            [this](const platform::Notification& note) { refreshChargeUI(note.object); });
    }
}

void PhoneRateViewController::checkIsCharge() {
    checkDic_ = UConfig::getPayState();
}

void PhoneRateViewController::refreshChargeUI(const QVariant& object) {
    // A notification object that is not a map gives an empty map. cellForRow then leaves every
    // badge as it was.
    checkDic_ = object.toMap();
    if (listView_)
        listView_->reloadData();
}

void PhoneRateViewController::initToast() {
    ui::Toast::show(QStringLiteral("您尚未安装客户端, 请安装后再分享"),
                    ui::Toast::Position::Bottom);
}

// Static. The link is the deployment's short-link base with "/zl" appended.
QString PhoneRateViewController::messageToShare() {
    const QString link =
        platform::Deployment::shared().string(QStringLiteral("AppDelegate.shortLinkBase")) +
        QStringLiteral("/zl");
    return QStringLiteral("拨号神器！秒杀微信电话本，国际国内漫游全免费，手机座机随便打，送你60分"
                          "钟时长，领走，不谢！ ") +
           link;
}

int PhoneRateViewController::numberOfRows(ui::TableView*, int) {
    return int(activities_.size());
}

ui::TableViewCell* PhoneRateViewController::cellForRow(ui::TableView* table,
                                                       const ui::IndexPath& ip) {
    // The cast holds because the only registered identifier builds a PhoneChargeCell.
    auto* cell = static_cast<PhoneChargeCell*>(table->dequeueReusableCell(kCellId));
    cell->setBackgroundColor(Qt::white);
    cell->avatorImgeV()->setImage(ui::Images::named(avatars_.value(ip.row)));
    cell->title()->setText(activities_.value(ip.row));
    const QString key = payKeys_.value(ip.row);
    // A badge is recomputed only when the row has a key and the pay state is not empty; otherwise
    // the last badge stays. For example, with shareWenxinFriends set to "1", row 1 gets
    // alreaycharge.png. A missing key reads as an empty value, is not granted, and gives
    // 20minute.png.
    if (!key.isEmpty() && !checkDic_.isEmpty() && ip.row < badges_.size()) {
        badges_[ip.row] = granted(checkDic_.value(key)) ? QStringLiteral("alreaycharge.png")
                                                        : QStringLiteral("20minute.png");
    }
    // Cells are reused across rows: each row shows its own badge, or none yet.
    const QString badge = badges_.value(ip.row);
    // An empty pixmap clears any badge left over from the row this cell showed before.
    cell->chargeImgeV()->setImage(badge.isEmpty() ? QPixmap() : ui::Images::named(badge));
    return cell;
}

double PhoneRateViewController::heightForRow(ui::TableView*, const ui::IndexPath&) {
    return 55;
}

double PhoneRateViewController::heightForHeader(ui::TableView*, int) {
    return 15;
}

void PhoneRateViewController::didSelectRow(ui::TableView* table, const ui::IndexPath& ip) {
    table->deselectRow(ip, true);
    // Rows 0 and 4 push a new screen, rows 1 and 2 share to WeChat, row 3 shares to Weibo. Any
    // other row does nothing.
    switch (ip.row) {
    case 0:
    case 4: {
        ui::NavigationController* nav = navigationController();
        if (!nav)
            return;
        navigationItem().hidesBackButton = true;
        setHidesBottomBarWhenPushed(true);
        if (ip.row == 0)
            nav->push(std::make_unique<DownLoadSmvViewController>(), true);
        else
            nav->push(std::make_unique<SMSViewController>(), true);
        return;
    }
    case 1:
    case 2:
        if (!uApp_)
            return;
        // This records WeChat as the share target on the application object. It is set before the
        // availability check, so it stays set even when the toast is shown instead.
        uApp_->setIsWXShare(true);
        if (!uApp_->CanOpenWeixin()) {
            initToast();
            return;
        }
        if (delegate_) {
            // Row 1 maps to scene 1 and row 2 to scene 0. The scene is set before the content is
            // sent.
            delegate_->changeScene(ip.row == 1 ? 1 : 0);
            delegate_->sendLinkContent();
        }
        return;
    case 3:
        shareToWeibo();
        return;
    default:
        return;
    }
}

void PhoneRateViewController::shareToWeibo() {
    if (!uApp_)
        return;
    // False marks Weibo as the share target, the counterpart of the WeChat rows above.
    uApp_->setIsWXShare(false);
    if (!uApp_->canOpenWeibo()) {
        initToast();
        return;
    }
    // The send-message request carries an authorisation request (the platform's redirect
    // address, a setting, for every right) and the last token the application object was given.
    platform::WBRequest message;
    message.kind = platform::WBRequest::Kind::SendMessage;
    message.text = messageToShare();
    message.authorize.redirectURI =
        platform::Deployment::shared().string(QStringLiteral("WeiboShare.redirectURI"));
    // The scope is the literal "all", and the redirect address comes from the deployment settings.
    message.authorize.scope = QStringLiteral("all");
    message.accessToken = uApp_->wbtoken();
    platform::WeiboShare::shared().send(message);
}
