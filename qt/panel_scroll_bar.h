// The panel's horizontal scroll bar. Its keys move it the way a desktop
// scroll bar's do: Left and Up toward the minimum, Right and Down toward the
// maximum, Page Up and Page Down by the large change, Home and End to the
// ends. Qt's QScrollBar inverts its controls for vertical bars' sake, which
// on a horizontal bar makes Right move the thumb to the left.
//
// Once the keyboard has moved the focus in the window, the focused bar shows
// the style's focus frame, as a focused button does: Qt's own scroll bar
// looks the same with the focus as without it.
//
// A QScrollBar has moved by the time it signals a new value. A change that
// the handlers do not take (a message box is up, the window is closing) puts
// the bar back where it was, so that it never shows a level that was not
// written, whoever moved it: the mouse, the keyboard or a screen reader.
#pragma once

#include <QScrollBar>
#include <functional>

class QKeyEvent;
class QPaintEvent;

namespace dalvenix::qt {

class PanelScrollBar final : public QScrollBar {
 public:
  explicit PanelScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

  // From now on, calls `take` for each committed change of the value; when
  // it returns false, the bar goes back to the last value taken (or the one
  // it has now), and no further signal is sent for that move.
  void on_change(std::function<bool()> take);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void changed(int value);

  std::function<bool()> take_;
  int taken_value_ = 0;
};

}  // namespace dalvenix::qt
