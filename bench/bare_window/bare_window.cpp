// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up benchmark's baseline: a bare Qt program that shows a 320 x 568 window and exits
// right after its first paint.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    FirstPaintWindow window;
    window.resize(320, 568);
    window.show();
    return QApplication::exec();
}
