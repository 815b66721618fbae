// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Device/DeviceInfo.h"

#include "support/TempUserDefaults.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace {

using platform::SystemDeviceInfo;

TEST(DeviceInfo, ReportsTheKernelUnlessTheSettingsSayOtherwise) {
    TempUserDefaults defaults;
    utsname kernel{};
    ASSERT_EQ(uname(&kernel), 0);
    const SystemDeviceInfo info;

    EXPECT_EQ(info.model(), QStringLiteral("Linux ") + QString::fromUtf8(kernel.machine));
    const QString version = info.systemVersion();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(version).hasMatch())
        << qPrintable(version);
    EXPECT_TRUE(QString::fromUtf8(kernel.release).startsWith(version));

    defaults->setValue(QStringLiteral("Device/Model"), QStringLiteral("Test Model 1"));
    defaults->setValue(QStringLiteral("Device/SystemVersion"), QStringLiteral("6.1.4"));
    EXPECT_EQ(info.model(), QStringLiteral("Test Model 1"));
    EXPECT_EQ(info.systemVersion(), QStringLiteral("6.1.4"));

    defaults->setValue(QStringLiteral("Device/Model"), QString()); // an empty value is no override
    EXPECT_EQ(info.model(), QStringLiteral("Linux ") + QString::fromUtf8(kernel.machine));
}

} // namespace
