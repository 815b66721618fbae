// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/AppDelegate/AppConfigRequest.h"

#include "DKNetLibrary/Network/NetController.h"
#include "DKNetLibrary/Network/NetState.h"
#include "DKNetLibrary/VersionControl/DKControllerVersionTool.h"
#include "DKVoip/Public/Extra/DictionaryExtra.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/UrlOpener.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcAppConfig, "dkvoip.config")

namespace {

const QString kConfigPath = QStringLiteral("/app/ios/zl/iphone_config.xml");
const QString kUpdateTitle = QStringLiteral("升级提示");
const QString kUpdateNow = QStringLiteral("立即升级");

QString trimLineFeeds(QString text) {
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Why the document could not be had, for the log; null for an outcome that is no failure.
QString failureReason(int netState, const QVariant& data) {
    switch (netState) {
    case NetStateFailed:
        return QStringLiteral("the connection failed or the reply was refused");
    case NetStateTimeout:
        return QStringLiteral("no whole reply within the request time-out");
    case NetStateParseError:
        // The parser expands no entity: a document declaring one is refused whole.
        return data.toByteArray().contains("<!ENTITY")
                   ? QStringLiteral("the document declares entities, which are refused")
                   : QStringLiteral("the reply is not a well-formed XML document");
    default:
        return {};
    }
}

} // namespace

AppConfigRequest::AppConfigRequest(QObject* parent) : QObject(parent) {}

void AppConfigRequest::sentAppConfigRequest() {
    const QString base =
        platform::Deployment::shared().string(QStringLiteral("AppDelegate.configBase"));
    address_ = base + kConfigPath;
    NetController::shareNetController().sendRequestWithID(
        kConnectID, address_, QString(), {}, true, 0, CallBackDelegate::weak(this), false, nullptr);
}

void AppConfigRequest::callBackWithConnectID(int connectID, const QVariant& data, int netState) {
    if (connectID != kConnectID)
        return;
    if (netState != NetStateSuccess) {
        if (const QString reason = failureReason(netState, data); !reason.isNull())
            qCWarning(lcAppConfig).noquote()
                << "configuration document" << platform::redactUrl(QUrl(address_))
                << "not used:" << reason;
        return;
    }
    const QVariantMap document = data.toMap();
    const int state = DKControllerVersionTool::shareVersionTool().versionStateWith(data);
    const QString address = updateAddress(document);
    const bool on = showUserPay(document, DKControllerVersionTool::getCurVersion());

    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    defaults.setValue(QStringLiteral("kIsShowUserPay"), on);
    defaults.synchronize();
    platform::NotificationCenter::shared().post(QStringLiteral("kSwitchGet"));
    prompt(state, address);
}

QString AppConfigRequest::updateAddress(const QVariantMap& document) {
    QString text =
        DictionaryExtra::getStringByKey(document, QStringLiteral("Application/IOS_appUpdataUrl"));
    return trimLineFeeds(text).remove(QLatin1Char(' '));
}

bool AppConfigRequest::showUserPay(const QVariantMap& document, const QString& version) {
    const QVariant list =
        DictionaryExtra::getObjectByKey(document, QStringLiteral("Application/IOS_switchList"));
    if (list.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entries = list.toMap();
    QString kept;
    for (int i = 0; i < entries.size(); ++i) {
        const QString key = i == 0 ? QStringLiteral("Element") : QStringLiteral("Element%1").arg(i);
        const QVariantMap entry = entries.value(key).toMap();
        if (DictionaryExtra::getStringByKey(entry, QStringLiteral("version")) == version)
            kept = DictionaryExtra::getStringByKey(entry, QStringLiteral("showUserPay"));
    }
    return kept == QLatin1String("true");
}

QString AppConfigRequest::getAppAddress() {
    const QVariantMap urls = NetController::urlsSettings();
    const QString environment =
        DictionaryExtra::getStringByKey(urls, QStringLiteral("DK_ENVIRONMENT"));
    const QVariant addresses = urls.value(QStringLiteral("appAddress"));
    if (environment.isEmpty() || addresses.typeId() != QMetaType::QVariantMap)
        return {};
    return DictionaryExtra::getStringByKey(addresses.toMap(), environment);
}

QString AppConfigRequest::getStringByKey(const QString& path, const QVariantMap& dictionary) {
    const QString found = DictionaryExtra::getStringByKey(dictionary, path);
    return found.isNull() ? QString(QLatin1String("")) : found;
}

void AppConfigRequest::prompt(int versionState, const QString& address) {
    if (versionState != VersionStateForce && versionState != VersionStateHint)
        return;
    const QString hint = DKControllerVersionTool::shareVersionTool().getHintMsg().replace(
        QStringLiteral("$$$"), QStringLiteral("\n"));
    const bool forced = versionState == VersionStateForce;
    const QStringList buttons =
        forced ? QStringList{kUpdateNow}
               : QStringList{QStringLiteral("不再提示"), kUpdateNow, QStringLiteral("下次再说")};
    auto* alert = new ui::AlertView(kUpdateTitle, hint, std::nullopt, buttons);
    if (forced)
        alert->setEscapeButtonIndex(-1); // its only button updates: no key waves it away
    connect(alert, &ui::AlertView::buttonClicked, this, [this, forced, address](int index) {
        if (forced) {
            openUpdate(address, false);
        } else if (index == 0) {
            DKControllerVersionTool::setPopHintFlag(false);
        } else if (index == 1) {
            openUpdate(address, true);
        } else if (index == 2) {
            DKControllerVersionTool::setPopHintFlag(true);
        }
    });
    alert->show();
    if (!alert->isVisibleAlert())
        delete alert; // no window to show it on: a never-shown alert is ours to delete
}

void AppConfigRequest::openUpdate(const QString& address, bool markUnzip) {
    if (!address.isEmpty()) {
        ui::UrlOpener::shared().open(QUrl(address));
        return;
    }
    if (markUnzip) {
        platform::UserDefaults& defaults = platform::UserDefaults::shared();
        defaults.setValue(QStringLiteral("unzipSuccess"), false);
        defaults.synchronize();
    }
    const QString store = getAppAddress();
    if (store.isEmpty()) {
        qCWarning(lcAppConfig) << "no store page for the active environment: nothing to open";
        return;
    }
    ui::UrlOpener::shared().open(QUrl(store));
}
