// SPDX-License-Identifier: GPL-3.0-or-later
// The update check: judges the parsed configuration document against the running build, keeps
// the hint text of the verdict and whether the optional-upgrade hint may show again (in user
// defaults). Main thread; only the creation of the shared instance is guarded.
#pragma once

#include "DKNetLibrary/VersionControl/VersionData.h"

#include <QList>
#include <QUrl>
#include <QVariant>
#include <functional>

enum VersionState {
    VersionStateLatest = 0,  // running version is the latest or newer
    VersionStateForce = 1,   // no entry for the running version, or its updateState is 1
    VersionStateFlagged = 2, // its updateState is 2
    VersionStateHint = 3,    // updateState 0 and the hint may show
    VersionStateNone = 4,    // nothing to show
};

class DKControllerVersionTool {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    DKControllerVersionTool() = default;
    DKControllerVersionTool(const DKControllerVersionTool&) = delete; // one tool, never copied
    DKControllerVersionTool& operator=(const DKControllerVersionTool&) = delete;
    static DKControllerVersionTool& shareVersionTool(); // or a test's replacement

    int versionStateWith(const QVariant& document); // also kept as curState
    QString getHintMsg() const;
    int handleJudgeVersion(const QVariant& document);
    void parserVersionData(const QVariant& upgradeList);
    const VersionData* findVersion(const QString& version) const; // null when absent
    // Opens appConfig's "Application/IOS_appUpdataUrl" (http or https only) through the opener.
    bool upDataVersion() const;
    void setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

    static QString getCurVersion(); // single-dot form of the bundle version; always logged
    static void resumeVersionParma();
    static bool isPopHintMsg(const QString& latestVersion);
    static void setPopHintFlag(bool flag);

    const QList<VersionData>& versionArray() const { return versionArray_; }
    const QVariantMap& appConfig() const { return appConfig_; }
    void setAppConfig(const QVariantMap& config) { appConfig_ = config; }
    int curState() const { return curState_; }
    const QVariant& forceHintMsg() const { return forceHintMsg_; }
    const QString& updateHintMsg() const { return updateHintMsg_; }

private:
    QList<VersionData> versionArray_;
    QVariantMap appConfig_;
    int curState_ = VersionStateNone;
    QVariant forceHintMsg_; // whatever the document holds, or nothing
    QString updateHintMsg_;
    UrlOpener urlOpener_;
};
