// SPDX-License-Identifier: GPL-3.0-or-later
// Device facts a test chooses. Set before use; read from any thread.
#pragma once

#include "Platform/Device/DeviceInfo.h"

class FakeDeviceInfo : public platform::DeviceInfo {
public:
    explicit FakeDeviceInfo(QString model = QStringLiteral("Linux x86_64"),
                            QString systemVersion = QStringLiteral("6.1"))
        : model_(std::move(model)), systemVersion_(std::move(systemVersion)) {}

    QString model() const override { return model_; }
    QString systemVersion() const override { return systemVersion_; }

    void setModel(const QString& model) { model_ = model; }
    void setSystemVersion(const QString& version) { systemVersion_ = version; }

private:
    QString model_;
    QString systemVersion_;
};
