// SPDX-License-Identifier: GPL-3.0-or-later
// The analytics reporter the screens record taps with: a session started with a channel,
// crash reporting on or off, and named events with a label and optional attributes.
// Never pass it a password, verification code, key or token. Main thread only.
#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

class Analytics {
public:
    virtual ~Analytics() = default;
    static Analytics& shared();

    virtual void setLogEnabled(bool enabled) = 0;
    virtual void setCrashReportEnabled(bool enabled) = 0;
    // `key` identifies the application to the reporter; it is never written anywhere.
    virtual void startWithAppkey(const QString& key, const QString& channel) = 0;
    virtual void event(const QString& name, const QString& label) = 0;
    virtual void event(const QString& name, const QString& label,
                       const QVariantMap& attributes) = 0;
};

} // namespace platform
