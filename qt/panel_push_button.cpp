#include "qt/panel_push_button.h"

#include <QKeyEvent>

namespace dalvenix::qt {

void PanelPushButton::keyPressEvent(QKeyEvent* event) {
  // The keypad's Enter comes with the keypad modifier, which is no modifier
  // the user holds.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      modifiers == Qt::NoModifier && isEnabled()) {
    click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace dalvenix::qt
