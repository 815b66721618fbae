// SPDX-License-Identifier: GPL-3.0-or-later
// Analytics kept on this machine: one JSON object per line appended to "analytics.log" in the
// application's data folder (owner-only, mode 0600). Nothing goes over the network; crash
// reporting is only a recorded switch. Main thread only.
#pragma once

#include "Platform/Analytics/Analytics.h"

namespace platform {

class FileAnalytics : public Analytics {
public:
    FileAnalytics(); // the default file
    explicit FileAnalytics(const QString& path);

    void setLogEnabled(bool enabled) override { logEnabled_ = enabled; }
    void setCrashReportEnabled(bool enabled) override;
    void startWithAppkey(const QString& key, const QString& channel) override;
    void event(const QString& name, const QString& label) override;
    void event(const QString& name, const QString& label, const QVariantMap& attributes) override;

    bool isCrashReportEnabled() const { return crashReports_; }
    QString path() const { return path_; }
    static QString defaultPath();

private:
    bool append(const QVariantMap& record);

    QString path_;
    bool logEnabled_ = false;
    bool crashReports_ = false;
};

} // namespace platform
