/*
 * Gives the horizontal scroll bar desktop key bindings and a focus frame, and lets an owner reject
 * value changes. action_for maps a key to a slider action, swapping Left and Right in
 * right-to-left layouts, and keyPressEvent applies it only when no modifier is held. on_change
 * records the current value as the last one taken and connects valueChanged to changed. changed
 * keeps the new value when take_ returns true; otherwise it sets the old value back with signals
 * blocked, so no second valueChanged reaches take_ or other listeners.
 */
#include "qt/panel_scroll_bar.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <optional>
#include <utility>

namespace dalvenix::qt {
namespace {

std::optional<QAbstractSlider::SliderAction> action_for(int key, bool right_to_left) {
  using Action = QAbstractSlider::SliderAction;
  // In a right-to-left layout the minimum is at the right end, so Left adds a step.
  const Action toward_left =
      right_to_left ? Action::SliderSingleStepAdd : Action::SliderSingleStepSub;
  const Action toward_right =
      right_to_left ? Action::SliderSingleStepSub : Action::SliderSingleStepAdd;
  switch (key) {
    case Qt::Key_Left: return toward_left;
    case Qt::Key_Right: return toward_right;
    case Qt::Key_Up: return Action::SliderSingleStepSub;
    case Qt::Key_Down: return Action::SliderSingleStepAdd;
    case Qt::Key_PageUp: return Action::SliderPageStepSub;
    case Qt::Key_PageDown: return Action::SliderPageStepAdd;
    case Qt::Key_Home: return Action::SliderToMinimum;
    case Qt::Key_End: return Action::SliderToMaximum;
    default: return std::nullopt;
  }
}

}  // namespace

void PanelScrollBar::on_change(std::function<bool()> take) {
  take_ = std::move(take);
  taken_value_ = value();
  connect(this, &QScrollBar::valueChanged, this, &PanelScrollBar::changed);
}

void PanelScrollBar::changed(int value) {
  if (take_ && take_()) {
    taken_value_ = value;
    return;
  }
  const QSignalBlocker quiet(this);
  setValue(taken_value_);
}

void PanelScrollBar::keyPressEvent(QKeyEvent* event) {
  const auto action = action_for(event->key(), isRightToLeft());
  // Keys with a modifier held, and keys not in the map, keep QScrollBar's own handling.
  if (!action || event->modifiers() != Qt::NoModifier) {
    QScrollBar::keyPressEvent(event);
    return;
  }
  // Emits valueChanged once when the value moves, and not at all at an end.
  triggerAction(*action);
  event->accept();
}

void PanelScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect frame;
  frame.initFrom(this);  // the style draws it only after the keyboard moved the focus
  frame.rect = rect();
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

}  // namespace dalvenix::qt
