// SPDX-License-Identifier: GPL-3.0-or-later
// env.py where fixed resources are involved: without --addr-base it takes 127.0.0.1/.2, or,
// when 6061 is taken there, a free triple of its own; the kamailio path comes up and goes.
#include "EnvScript.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

TEST(StandinEnvFixedTest, WithoutAnAskedBaseATaken6061MovesToAFreeTriple) {
    // Taken by this test, or already by someone else: either way it is not free.
    QUdpSocket holder;
    holder.bind(QHostAddress(QStringLiteral("127.0.0.1")), 6061, QUdpSocket::DontShareAddress);
    QTemporaryDir dir;
    const EnvRun up = runEnvScript({"up", "--dir", dir.path(), "--owner-pid",
                                    QString::number(QCoreApplication::applicationPid())});
    const QJsonObject pids = recordedPids(dir.path());
    const EnvRun down = runEnvScript({"down", "--dir", dir.path()});
    ASSERT_EQ(up.code, 0) << qPrintable(up.output);
    EXPECT_TRUE(up.output.contains("6061 is taken")) << qPrintable(up.output);
    QFile envFile(dir.filePath("env.json"));
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    const QString base =
        QJsonDocument::fromJson(envFile.readAll()).object().value("addr_base").toString();
    EXPECT_NE(base, "127.0.0");
    EXPECT_TRUE(up.output.contains("using " + base + ".1")) << qPrintable(up.output);
    EXPECT_EQ(down.code, 0) << qPrintable(down.output);
    for (auto it = pids.begin(); it != pids.end(); ++it)
        EXPECT_TRUE(processGone(it.value().toObject().value("pid").toInteger()))
            << qPrintable(it.key());
}

TEST(StandinEnvFixedTest, TheKamailioPathComesUpAndGoes) {
    StandinEnv env({.kamailio = true});
    ASSERT_TRUE(env.up());
    EXPECT_TRUE(env.json().value("sip").toObject().value("kamailio").toBool());
    for (const char* name : {"kamailio", "relay", "sip_server"})
        EXPECT_GT(env.pid(QLatin1String(name)), 0) << name;
    const QJsonObject pids = env.json().value(QStringLiteral("pids")).toObject();
    ASSERT_TRUE(env.down());
    for (const QString& name : pids.keys())
        EXPECT_TRUE(processGone(env.pid(name))) << qPrintable(name) << " is still running";
}
