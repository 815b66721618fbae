// SPDX-License-Identifier: GPL-3.0-or-later
// A CA and a server certificate signed by it, made by openssl in a directory of the test's:
// "ca.crt", "server.crt" and "server.key" (mode 600). Test thread.
#pragma once

#include <QString>

// The server certificate names `dnsName` and 127.0.0.1. False (with a test failure) when a
// step fails.
bool makeTestCertificates(const QString& dir, const QString& dnsName);
