// SPDX-License-Identifier: GPL-3.0-or-later
// shots --list | --scene NAME [--scene NAME ...] --out DIR | --all --out DIR [--display]
// Builds each scene in a fresh window with the test kit's fakes and a fixed clock, lets its
// animations run out and writes DIR/NAME.png of the window with its overlays and open menus.
// Exit codes: 0 done, 1 the folder cannot be written, 2 unknown scene or bad arguments,
// 3 a scene asked for a picture the image manifest does not list.
#include "Platform/UI/Images.h"
#include "SceneRegistry.h"
#include "support/ui/ScreenHarness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: shots --list | (--scene NAME ... | --all) --out DIR [--display]\n");
    return 2;
}

// The window as shown, with the pop-up menus open over it (they are windows of their own).
QPixmap picture(QWidget& window) {
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && top->windowType() == Qt::Popup)
            painter.drawPixmap(window.mapFromGlobal(top->pos()), top->grab());
    }
    return shot;
}

bool writable(const QString& dir) {
    if (!QDir().mkpath(dir))
        return false;
    QFile probe(dir + "/.shots-probe");
    const bool ok = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    bool display = false;
    for (int i = 1; i < argc; ++i)
        display = display || QByteArray(argv[i]) == "--display";
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and files of the scenes stay out of the user's home.
    QTemporaryDir home(QDir::tempPath() + "/dkvoip-shots-XXXXXX");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir().mkpath(home.path() + "/runtime");
        QFile::setPermissions(home.path() + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime"));
    }
    QApplication app(argc, argv);

    const QStringList args = app.arguments().mid(1);
    QStringList wanted;
    QString out;
    bool all = false, list = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--list")
            list = true;
        else if (a == "--all")
            all = true;
        else if (a == "--display")
            continue;
        else if (a == "--scene" && i + 1 < args.size())
            wanted << args[++i];
        else if (a == "--out" && i + 1 < args.size())
            out = args[++i];
        else
            return usage();
    }
    const SceneRegistry& registry = SceneRegistry::shared();
    if (list) {
        for (const QString& name : registry.names())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    if (all)
        wanted = registry.names();
    if (wanted.isEmpty() || out.isEmpty())
        return usage();
    for (const QString& name : wanted) {
        if (!registry.find(name)) {
            std::fprintf(stderr, "unknown scene: %s\nscenes:\n", qPrintable(name));
            for (const QString& known : registry.names())
                std::fprintf(stderr, "  %s\n", qPrintable(known));
            return 2;
        }
    }
    if (!writable(out)) {
        std::fprintf(stderr, "cannot write to %s\n", qPrintable(out));
        return 1;
    }
    for (const QString& name : wanted) {
        ui::Images::takeMissingNames();
        QString path;
        {
            ScreenHarness harness;
            (*registry.find(name))(harness);
            harness.settle();
            const QStringList missing = ui::Images::takeMissingNames();
            if (!missing.isEmpty()) {
                std::fprintf(stderr, "scene %s asked for a picture missing from the manifest: %s\n",
                             qPrintable(name), qPrintable(missing.front()));
                return 3;
            }
            path = out + "/" + name + ".png";
            if (!picture(harness.window()).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
