// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Images.h"

#include "Platform/UI/UiLog.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QSvgRenderer>
#include <QTextStream>
#include <cmath>

namespace ui {

namespace {

// sizes holds the manifest keyed by base name. cache holds rendered pixmaps per name and ratio.
// reported makes each unknown name warn only once, while missing records every miss, repeats
// included.
struct Registry {
    QHash<QString, QSizeF> sizes;
    QHash<QString, QPixmap> cache; // key: name + "@" + ratio
    QSet<QString> reported;
    QStringList missing;

    // This runs once, on the first call to registry(). Without a manifest, sizes stays empty and
    // every name counts as missing.
    Registry() {
        QFile manifest(QStringLiteral(":/bundle/Images/manifest.txt"));
        if (!manifest.open(QIODevice::ReadOnly)) {
            qCWarning(lcUI) << "no image manifest in the bundle";
            return;
        }
        QTextStream in(&manifest);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            // A line must have exactly three space-separated fields with numeric width and height.
            // For example, "star 24 16" gives 24×16 points. Any other line is logged and skipped.
            // If a name is listed twice, the later line wins, because insert replaces the earlier
            // entry.
            const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
            bool okW = false, okH = false;
            if (parts.size() == 3) {
                const double w = parts[1].toDouble(&okW), h = parts[2].toDouble(&okH);
                if (okW && okH) {
                    sizes.insert(parts[0], QSizeF(w, h));
                    continue;
                }
            }
            qCWarning(lcUI) << "bad image manifest line:" << line;
        }
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

QString baseName(const QString& name) {
    // Only a trailing ".png" is removed: "arrow.png" becomes "arrow", but "arrow.svg" is left as
    // it is.
    return name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
}

double pixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, drawings are rendered at ratio 1.
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

bool Images::exists(const QString& name) {
    return registry().sizes.contains(baseName(name));
}

QSizeF Images::sizeOf(const QString& name) {
    return registry().sizes.value(baseName(name));
}

QPixmap Images::named(const QString& requested) {
    Registry& r = registry();
    const QString name = baseName(requested);
    const auto size = r.sizes.constFind(name);
    if (size == r.sizes.constEnd()) {
        // The warning is logged once per name, but every request is appended, so takeMissingNames
        // lists repeats in the order they were asked for.
        if (!r.reported.contains(name)) {
            r.reported.insert(name);
            qCWarning(lcUI) << "no image named" << name;
        }
        r.missing << name;
        return {};
    }
    const double ratio = pixelRatio();
    const QString key = name + '@' + QString::number(ratio);
    if (const auto cached = r.cache.constFind(key); cached != r.cache.constEnd())
        return *cached;
    QSvgRenderer svg(QStringLiteral(":/bundle/Images/%1.svg").arg(name));
    // The pixel size is points times ratio, rounded, and never below 1. For example, 24×16 points
    // at ratio 1.5 gives 36×24 pixels.
    QPixmap pixmap(std::max(1, int(std::lround(size->width() * ratio))),
                   std::max(1, int(std::lround(size->height() * ratio))));
    pixmap.fill(Qt::transparent);
    if (svg.isValid()) {
        QPainter painter(&pixmap);
        svg.render(&painter, QRectF(pixmap.rect()));
    } else {
        qCWarning(lcUI) << "image" << name << "has no readable drawing";
    }
    // With the ratio set, the pixmap's device-independent size equals the manifest size in points,
    // which is what ImageView::sizeToFit reads.
    pixmap.setDevicePixelRatio(ratio);
    r.cache.insert(key, pixmap);
    return pixmap;
}

QStringList Images::takeMissingNames() {
    QStringList names;
    // Swapping empties the list, so each miss is handed out only once.
    names.swap(registry().missing);
    return names;
}

} // namespace ui
