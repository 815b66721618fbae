// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestCertificates.h"

#include "support/RunTool.h"

#include <QDir>
#include <QFile>

bool makeTestCertificates(const QString& dir, const QString& dnsName) {
    QDir().mkpath(dir);
    QFile ext(dir + QStringLiteral("/ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write(QStringLiteral("subjectAltName=DNS:%1,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                             "extendedKeyUsage=serverAuth\n")
                  .arg(dnsName)
                  .toUtf8());
    ext.close();
    const QString openssl = QStringLiteral("openssl");
    const QStringList newKey = QStringLiteral("-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                                              "-nodes")
                                   .split(QLatin1Char(' '));
    return runTool(openssl,
                   QStringList{"req", "-x509"} + newKey +
                       QStringList{"-days", "2", "-subj", "/CN=Test CA", "-keyout", "ca.key",
                                   "-out", "ca.crt"},
                   dir) &&
           runTool(openssl,
                   QStringList{"req"} + newKey +
                       QStringList{"-subj", "/CN=" + dnsName, "-keyout", "server.key", "-out",
                                   "server.csr"},
                   dir) &&
           runTool(openssl,
                   {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                    "-CAcreateserial", "-days", "2", "-extfile", "ext.cnf", "-out", "server.crt"},
                   dir) &&
           QFile::setPermissions(dir + QStringLiteral("/server.key"),
                                 QFile::ReadOwner | QFile::WriteOwner);
}
