// SPDX-License-Identifier: GPL-3.0-or-later
// The scenes the screenshot runner knows: each scene file registers its scenes by name with a
// function that builds them in a fresh harness window. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class ScreenHarness;

class SceneRegistry {
public:
    using Build = std::function<void(ScreenHarness&)>;
    static SceneRegistry& shared();
    void add(const QString& name, Build build);
    QStringList names() const; // sorted
    const Build* find(const QString& name) const;

private:
    std::map<QString, Build> scenes_;
};

// Registers scenes at start-up: `static SceneRegistration r("name", build);` in a scene file.
struct SceneRegistration {
    SceneRegistration(const QString& name, SceneRegistry::Build build) {
        SceneRegistry::shared().add(name, std::move(build));
    }
};
