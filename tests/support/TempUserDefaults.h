// SPDX-License-Identifier: GPL-3.0-or-later
// A UserDefaults on a settings file in a fresh temporary directory, installed as the shared
// instance while this object lives. Made and destroyed on the test's thread.
#pragma once

#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QTemporaryDir>
#include <memory>

class TempUserDefaults {
public:
    TempUserDefaults();
    ~TempUserDefaults();

    platform::UserDefaults& defaults() { return *defaults_; }
    platform::UserDefaults* operator->() { return defaults_.get(); }
    QString path() const;    // the settings file
    QString dirPath() const; // its directory, removed with this object

private:
    QTemporaryDir dir_;
    std::unique_ptr<platform::UserDefaults> defaults_;
    std::unique_ptr<platform::ScopedShared<platform::UserDefaults>> scope_;
};
