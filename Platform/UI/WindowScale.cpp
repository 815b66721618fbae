// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/WindowScale.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

constexpr double kShareOfScreen = 0.75;

bool isOffscreen(int argc, char** argv) {
    // i + 1 < argc makes sure a value follows "-platform"; the first such option decides, and the
    // environment counts only when there is none.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("-platform"))
            return QString::fromLocal8Bit(argv[i + 1]).startsWith(QLatin1String("offscreen"));
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen"));
}

// The primary screen's usable height, from a platform connection of its own that is closed
// again before the application object is made.
double probeScreenHeight(int argc, char** argv) {
    // The probe may take platform options out of its arguments: it gets copies.
    std::vector<char*> args(argv, argv + argc);
    // A null entry ends the copy as it ends a real argv, and count is a separate argc because the
    // probe may change both.
    args.push_back(nullptr);
    int count = argc;
    // The probe is destroyed when the function returns, which closes its platform connection.
    QGuiApplication probe(count, args.data());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 0 with no primary screen, which makes forScreen() return 1.
    return screen ? screen->availableGeometry().height() : 0;
}

} // namespace

double WindowScale::forScreen(double screenHeight, double windowHeight) {
    if (screenHeight <= 0 || windowHeight <= 0)
        return 1;
    // Example: screen 1080, window 480: 0.75 × 1080 / 480 = 1.6875, doubled 3.375, rounded 3,
    // halved 1.5; 1.5 × 480 = 720 fits, so 1.5.
    double scale = std::round(kShareOfScreen * screenHeight / windowHeight * 2) / 2;
    while (scale > 1 && scale * windowHeight > screenHeight)
        scale -= 0.5;
    return std::max(1.0, scale);
}

std::optional<double> WindowScale::choose(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return std::nullopt;
    const double setting =
        platform::UserDefaults::shared().doubleForKey(QStringLiteral("Window/Scale"));
    // A positive setting is used as it is, with no rounding and no height check.
    if (setting > 0)
        return setting;
    if (isOffscreen(argc, argv))
        return 1.0;
    return forScreen(probeScreenHeight(argc, argv), screenSize().height());
}

bool WindowScale::applyBeforeApplication(int argc, char** argv) {
    const std::optional<double> scale = choose(argc, argv);
    // Null or 1 leaves the environment untouched.
    if (!scale || *scale == 1)
        return false;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(*scale));
    return true;
}

} // namespace ui
