#include "qt/announcer.h"

#include <QAccessible>
#include <QWidget>

namespace dalvenix::qt {

Announcer::Announcer(QWidget& window) : QObject(&window) {
  setObjectName(QStringLiteral("announcer"));
}

void Announcer::announce(const QString& text) {
  text_ = text;
  QAccessibleEvent renamed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&renamed);
  // Orca speaks a notification when it shows, each time it shows.
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

AccessibleAnnouncer::AccessibleAnnouncer(Announcer* announcer, QWidget* window)
    : QAccessibleObject(announcer), window_(window) {}

QAccessibleInterface* AccessibleAnnouncer::parent() const {
  return QAccessible::queryAccessibleInterface(window_);
}

QString AccessibleAnnouncer::text(QAccessible::Text kind) const {
  if (kind != QAccessible::Name) return {};
  return static_cast<const Announcer*>(object())->text();
}

// Neither focusable nor invisible: to assistive technology it is showing, as
// the event it raises says. It takes no room (rect) and nothing draws it.
QAccessible::State AccessibleAnnouncer::state() const { return {}; }

}  // namespace dalvenix::qt
