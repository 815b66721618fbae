// SPDX-License-Identifier: GPL-3.0-or-later
// What the library fuzz targets share: a quiet log (warnings about bad input are expected by
// the thousand), a core application for code that asks for one, and a failed check that
// stops the run. Fuzzing thread only.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void prepare() {
    static const bool ready = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "fuzz";
            static char* argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
        }
        return true;
    }();
    (void)ready;
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A broken promise of the code under test: a crash for libFuzzer and a failed replay.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
