// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetTestEnvironment.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <gtest/gtest.h>

NetTestEnvironment::NetTestEnvironment(const QVariantMap& urls, const QVariantMap& deployment) {
    QVariantMap settings = defaultUrls();
    for (auto it = urls.cbegin(); it != urls.cend(); ++it)
        settings.insert(it.key(), it.value());
    EXPECT_TRUE(platform::PropertyList::writeFile(dir_.filePath("Urls.plist"), settings));
    const QString deploymentPath = dir_.filePath("deployment.plist");
    EXPECT_TRUE(platform::PropertyList::writeFile(deploymentPath, deployment));
    QFile::setPermissions(deploymentPath, QFile::ReadOwner | QFile::WriteOwner);
    deployment_ = std::make_unique<platform::Deployment>(deploymentPath);
    deploymentScope_ = std::make_unique<platform::ScopedShared<platform::Deployment>>(*deployment_);
    platform::Bundle::main().setResourceDirsForTesting({dir_.path()});
    QObject::connect(&indicator_, &platform::NetworkActivityIndicator::visibleChanged,
                     [this](bool visible) { changes_.append(visible); });
    makeQueue();
}

NetTestEnvironment::~NetTestEnvironment() {
    netScope_.reset();
    net_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Bundle::main().setResourceDirsForTesting({});
}

QVariantMap NetTestEnvironment::defaultUrls() {
    return {{"Debug", true},      {"dataType", 0},       {"networkActivityIndicatorVisible", true},
            {"parallelCount", 2}, {"requestTimeout", 1}, {"DK_ENVIRONMENT", "prd"}};
}

QString NetTestEnvironment::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

void NetTestEnvironment::writeRawUrls(const QByteArray& bytes) {
    writeFile("Urls.plist", bytes);
}

void NetTestEnvironment::makeQueue() {
    netScope_.reset();
    net_ = std::make_unique<NetController>();
    netScope_ = std::make_unique<platform::ScopedShared<NetController>>(*net_);
}
