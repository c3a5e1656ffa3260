// The panel's push button. Enter and Return press it while it has the focus,
// as Space does and as a Windows dialog's focused button does; Qt's push
// buttons take them only in a dialog (autoDefault). With Shift, Control or
// Alt held they do nothing.
#pragma once

#include <QPushButton>

class QKeyEvent;

namespace dalvenix::qt {

class PanelPushButton final : public QPushButton {
 public:
  PanelPushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace dalvenix::qt
