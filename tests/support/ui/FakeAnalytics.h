// SPDX-License-Identifier: GPL-3.0-or-later
// Records analytics calls in order ("event bottomNav/clickContacts"). Main thread only.
#pragma once

#include "Platform/Analytics/Analytics.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

class FakeAnalytics : public platform::Analytics {
public:
    void setLogEnabled(bool enabled) override { calls << QStringLiteral("log %1").arg(enabled); }
    void setCrashReportEnabled(bool enabled) override {
        calls << QStringLiteral("crashReport %1").arg(enabled);
    }
    // The app key is dropped; only the channel is recorded.
    void startWithAppkey(const QString&, const QString& channel) override {
        calls << QStringLiteral("start %1").arg(channel);
    }
    void event(const QString& name, const QString& label) override {
        calls << QStringLiteral("event %1/%2").arg(name, label);
    }
    void event(const QString& name, const QString& label, const QVariantMap& attributes) override {
        // The call line keeps only the attribute count, so two attributes give "event call/start
        // 2". The maps themselves go to attributesOf.
        calls << QStringLiteral("event %1/%2 %3").arg(name, label).arg(attributes.size());
        attributesOf[name + QLatin1Char('/') + label] << attributes;
    }
    // Lines from both event overloads start with "event ", so log, crashReport and start lines are
    // filtered out.
    QStringList events() const { return calls.filter(QRegularExpression("^event ")); }

    QStringList calls;
    QHash<QString, QList<QVariantMap>> attributesOf; // by "name/label", in order
};
