// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the gesture recognisers: watches the mouse over a view and its subviews (an
// application event filter), keeps a state and calls its action on each change. Attachable
// and removable. Main thread only.
#pragma once

#include "Platform/UI/DelegatePointer.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QMouseEvent;

namespace ui {

class GestureRecognizer;
class View;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer*) { return true; }
};

class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {}, QObject* parent = nullptr);
    ~GestureRecognizer() override;

    void attach(View* view); // one view at a time
    void detach();
    View* view() const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled); // turning it off cancels a running gesture
    State state() const { return state_; }
    void setAction(Action action) { action_ = std::move(action); }
    void setDelegate(GestureRecognizerDelegate* delegate, QObject* lifetime = nullptr);
    QPointF location() const { return location_; } // in the view's coordinates

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether a press on `target` (the view or a widget inside it) starts tracking.
    virtual bool receivesPressOn(QWidget* /*target*/) const { return true; }
    // Return true to keep the event from the widget under the mouse.
    virtual bool pressed(const QPointF&) { return false; }
    virtual bool moved(const QPointF&) { return false; }
    virtual bool released(const QPointF&) { return false; }
    virtual void reset() {}
    void setState(State state);
    bool shouldBegin();

private:
    QPointer<View> view_;
    Action action_;
    DelegatePointer<GestureRecognizerDelegate> delegate_;
    bool enabled_ = true;
    bool tracking_ = false;
    State state_ = Possible;
    QPointF location_;
};

} // namespace ui
