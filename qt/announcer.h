// What the panel says to a screen reader without moving the focus and
// without drawing anything: an accessible object of the role notification,
// which belongs to the window but is no widget. Each announcement gives it
// the text as its name and raises its "showing" event, which Orca speaks as
// a notification (its onShowingChanged). Qt 6.4 raises no announcement event
// of its own.
#pragma once

#include <QAccessibleObject>
#include <QObject>
#include <QString>

class QWidget;

namespace dalvenix::qt {

class Announcer final : public QObject {
 public:
  // A child of the window, gone with it.
  explicit Announcer(QWidget& window);

  // Says the text where the user is, if assistive technology listens.
  void announce(const QString& text);

  // The announcement last made.
  [[nodiscard]] const QString& text() const noexcept { return text_; }

 private:
  QString text_;
};

// The announcer's accessible interface (qt/accessibility.h installs it): the
// role notification, the last
// announcement as its name, the window as its parent, and never focusable.
class AccessibleAnnouncer final : public QAccessibleObject {
 public:
  explicit AccessibleAnnouncer(Announcer* announcer, QWidget* window);

  [[nodiscard]] QAccessibleInterface* parent() const override;
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override {
    return -1;
  }
  [[nodiscard]] QString text(QAccessible::Text kind) const override;
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Notification; }
  [[nodiscard]] QAccessible::State state() const override;
  [[nodiscard]] QRect rect() const override { return {}; }

 private:
  QWidget* window_;
};

}  // namespace dalvenix::qt
