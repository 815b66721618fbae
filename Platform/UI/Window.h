// SPDX-License-Identifier: GPL-3.0-or-later
// The one window of the program, a phone screen wide: the root screen, the screens presented
// over it, an overlay layer for alerts, toasts and pop-ups, and a cosmetic 20-point status
// strip. The desktop places it; destroyed by another program, it closes as a close does.
// Main thread only.
#pragma once

#include "Platform/UI/View.h"

#include <QPointer>
#include <memory>

namespace ui {

class ViewController;

class Window : public View {
    Q_OBJECT
public:
    Window();
    ~Window() override;

    // The window that shows alerts and presentations: the one made last that still lives.
    static Window* keyWindow();

    // Replaces the root screen; the old one goes once the new one shows.
    void setRootViewController(std::unique_ptr<ViewController> root);
    ViewController* rootViewController() const { return root_.get(); }
    // The root, or the screen presented last over it.
    ViewController* frontViewController() const;

    // Alerts, toasts and pop-ups: above every screen, in the order added.
    void addOverlay(QWidget* view);
    QList<QWidget*> overlays() const;
    // A presented screen's view, above the screens and below the overlays.
    void addPresentedView(QWidget* view);

    void setStatusStripVisible(bool visible);
    void setStatusStripLight(bool light); // white text for dark bars
    bool isStatusStripVisible() const;

    void layoutSubviews() override;

protected:
    // Tab and Shift+Tab go through the front screen's fields and buttons only, not those of
    // the screens it covers.
    bool focusNextPrevChild(bool next) override;

private:
    void restack();
    QSize roundedSize() const;
    QWidget* frontScreenView() const;

    std::unique_ptr<ViewController> root_;
    View* statusStrip_ = nullptr;
};

} // namespace ui
