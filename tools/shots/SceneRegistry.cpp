// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneRegistry.h"

SceneRegistry& SceneRegistry::shared() {
    // A function-local static is built on first use. Registrations made by static
    // SceneRegistration objects in other files therefore find it ready, whatever order those files
    // are initialised in.
    static SceneRegistry registry;
    return registry;
}

void SceneRegistry::add(const QString& name, Build build) {
    // Adding a name again replaces its earlier build.
    scenes_[name] = std::move(build);
}

QStringList SceneRegistry::names() const {
    QStringList list;
    for (const auto& [name, build] : scenes_)
        list << name;
    return list;
}

const SceneRegistry::Build* SceneRegistry::find(const QString& name) const {
    const auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second;
}
