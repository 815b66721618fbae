// SPDX-License-Identifier: GPL-3.0-or-later
// The one main of every test binary: a private home for the process, an offscreen
// QApplication, the in-memory credential store, then GoogleTest.
#include "BuildInfo.h"
#include "Platform/Foundation/Shared.h"
#include "support/InMemoryCredentialStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Points HOME and the XDG folders into `root`, so no test touches a real user's settings,
// keyring or files.
void isolateHome(const QString& root) {
    const auto set = [&](const char* name, const QString& sub) {
        const QString path = sub.isEmpty() ? root : root + "/" + sub;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", {});
    set("XDG_CONFIG_HOME", ".config");
    set("XDG_DATA_HOME", ".local/share");
    set("XDG_CACHE_HOME", ".cache");
    set("XDG_RUNTIME_DIR", "runtime");
    QFile::setPermissions(root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Gives every test an empty, working credential store.
class FreshCredentials : public ::testing::EmptyTestEventListener {
public:
    explicit FreshCredentials(InMemoryCredentialStore& store) : store_(store) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        store_.clear();
        store_.setFailing(false);
    }

private:
    InMemoryCredentialStore& store_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + "/dkvoip-test-XXXXXX");
    if (!home.isValid()) {
        fprintf(stderr, "cannot make a temporary home: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    isolateHome(home.path());

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(buildinfo::kApplicationName);
    QCoreApplication::setOrganizationName(buildinfo::kOrganizationName);
    QCoreApplication::setApplicationVersion(buildinfo::kVersion);

    // No test reaches a real keyring unless it makes its own Secret Service store.
    InMemoryCredentialStore credentials;
    const platform::ScopedShared<platform::CredentialStore> installCredentials(credentials);

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCredentials(credentials));
    return RUN_ALL_TESTS();
}
