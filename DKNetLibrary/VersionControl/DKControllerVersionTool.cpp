// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/VersionControl/DKControllerVersionTool.h"

#include "DKNetLibrary/Network/NetLogging.h"
#include "DKNetLibrary/Network/SharedInstance.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"

namespace {

const QString kLatestVersionCode = QStringLiteral("LatestVersionCode");
const QString kVersionHintMsgFlag = QStringLiteral("VersionHintMsgFlag");

// The value of the text's leading decimal number (blanks, sign, digits, one "."); 0 without.
double leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false;
    bool dot = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !dot)
            dot = true;
        else
            break;
    }
    return digits ? text.mid(start, i - start).toDouble() : 0.0;
}

bool isNonEmptyText(const QVariant& value) {
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

QString textOf(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void storeText(const QString& key, const QString& value) {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    defaults.setValue(key, value);
    defaults.synchronize();
}

} // namespace

DKControllerVersionTool& DKControllerVersionTool::shareVersionTool() {
    return sharedInstance<DKControllerVersionTool>();
}

int DKControllerVersionTool::versionStateWith(const QVariant& document) {
    resumeVersionParma();
    curState_ = handleJudgeVersion(document);
    return curState_;
}

QString DKControllerVersionTool::getHintMsg() const {
    QVariant chosen;
    if (curState_ == VersionStateHint)
        chosen = updateHintMsg_;
    else if (curState_ == VersionStateForce)
        chosen = forceHintMsg_;
    return isNonEmptyText(chosen) ? chosen.toString() : QString(QLatin1String(""));
}

int DKControllerVersionTool::handleJudgeVersion(const QVariant& document) {
    if (document.typeId() != QMetaType::QVariantMap)
        return VersionStateNone;
    const QVariant application = document.toMap().value(QStringLiteral("Application"));
    if (application.typeId() != QMetaType::QVariantMap)
        return VersionStateNone;
    const QVariantMap app = application.toMap();
    const QVariant latestValue = app.value(QStringLiteral("IOS_latestVersion"));
    if (!isNonEmptyText(latestValue))
        return VersionStateNone;
    const QString latest = latestValue.toString();
    const QString running = getCurVersion();
    if (leadingNumber(running) >= leadingNumber(latest))
        return VersionStateLatest;

    forceHintMsg_ = app.value(QStringLiteral("IOS_forceHintMsg"));
    parserVersionData(app.value(QStringLiteral("IOS_upgradeList")));
    const VersionData* entry = findVersion(running);
    if (!entry)
        return VersionStateForce;
    if (entry->hintFlag.isEmpty())
        return VersionStateNone;
    switch (static_cast<int>(leadingNumber(entry->hintFlag))) {
    case 2:
        return VersionStateFlagged;
    case 1:
        return VersionStateForce;
    case 0:
        if (!isPopHintMsg(latest))
            return VersionStateNone;
        updateHintMsg_ = entry->hintMsg;
        return VersionStateHint;
    default:
        return VersionStateNone;
    }
}

void DKControllerVersionTool::parserVersionData(const QVariant& upgradeList) {
    versionArray_.clear();
    if (upgradeList.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap list = upgradeList.toMap();
    for (auto it = list.cbegin(); it != list.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue; // a child without elements of its own is no entry
        const QVariantMap child = it.value().toMap();
        versionArray_.append({textOf(child.value(QStringLiteral("version"))),
                              textOf(child.value(QStringLiteral("updateDetails"))),
                              textOf(child.value(QStringLiteral("updateState")))});
    }
}

const VersionData* DKControllerVersionTool::findVersion(const QString& version) const {
    for (const VersionData& data : versionArray_) {
        if (data.version == version)
            return &data;
    }
    return nullptr;
}

bool DKControllerVersionTool::upDataVersion() const {
    const QVariant application = appConfig_.value(QStringLiteral("Application"));
    if (application.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant link = application.toMap().value(QStringLiteral("IOS_appUpdataUrl"));
    if (!isNonEmptyText(link))
        return false;
    const QUrl url(link.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (!urlOpener_) {
        qCWarning(lcNetLib) << "no URL opener installed: the update address stays closed";
        return false;
    }
    return urlOpener_(url);
}

QString DKControllerVersionTool::getCurVersion() {
    const QString raw =
        platform::Bundle::main().infoValue(QStringLiteral("CFBundleVersion")).toString();
    qCInfo(lcNetLib).noquote() << QStringLiteral("当前版本号：%1").arg(raw);
    const qsizetype firstDot = raw.indexOf(QLatin1Char('.'));
    if (firstDot < 0)
        return raw;
    QString tail = raw.mid(firstDot + 1);
    tail.remove(QLatin1Char('.'));
    return raw.left(firstDot + 1) + tail;
}

void DKControllerVersionTool::resumeVersionParma() {
    if (!platform::UserDefaults::shared().stringForKey(kLatestVersionCode).isEmpty())
        return;
    storeText(kVersionHintMsgFlag, QStringLiteral("1"));
    storeText(kLatestVersionCode, getCurVersion());
}

bool DKControllerVersionTool::isPopHintMsg(const QString& latestVersion) {
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    if (leadingNumber(defaults.stringForKey(kLatestVersionCode)) < leadingNumber(latestVersion)) {
        storeText(kVersionHintMsgFlag, QStringLiteral("1"));
        storeText(kLatestVersionCode, latestVersion);
        return true;
    }
    return defaults.boolForKey(kVersionHintMsgFlag);
}

void DKControllerVersionTool::setPopHintFlag(bool flag) {
    storeText(kVersionHintMsgFlag, flag ? QStringLiteral("1") : QStringLiteral("0"));
}
