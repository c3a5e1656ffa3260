#include "qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <memory>

#include "panel/control_table.h"
#include "qt/announcer.h"
#include "qt/text_conversion.h"

namespace dalvenix::qt {
namespace {

// The window as a frame: Qt gives a plain top-level QWidget the role of a
// client area, which AT-SPI calls a filler, and Orca reads the title of a
// frame only. Its name is the window's title, as Qt gives it to any window.
// The announcer is its last child.
class AccessibleWindow final : public QAccessibleWidget {
 public:
  AccessibleWindow(QWidget* window, Announcer* announcer)
      : QAccessibleWidget(window, QAccessible::Window), announcer_(announcer) {}

  [[nodiscard]] int childCount() const override {
    return QAccessibleWidget::childCount() + (announcer_ != nullptr ? 1 : 0);
  }
  [[nodiscard]] QAccessibleInterface* child(int index) const override {
    if (announcer_ != nullptr && index == QAccessibleWidget::childCount()) {
      return QAccessible::queryAccessibleInterface(announcer_.data());
    }
    return QAccessibleWidget::child(index);
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
    if (announcer_ != nullptr && child != nullptr && child->object() == announcer_.data()) {
      return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  QPointer<Announcer> announcer_;
};

// Makes the interface the object's in Qt's cache of interfaces, which owns
// it and deletes it with the object, in place of any that Qt has made for it
// already. Before the window is shown, so that no one has seen that one.
// The analyzer takes Qt's headers to keep no pointer they are given, and so
// misses that the cache takes the interface.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
template <class Interface>
void install(QObject& object, std::unique_ptr<Interface> interface) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&object)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
  QAccessible::registerAccessibleInterface(interface.release());
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

}  // namespace

void make_accessible(QWidget& window, const ControlWidgets& controls, Announcer& announcer) {
  for (std::size_t index = 0; index < panel::kControls.size(); ++index) {
    const panel::Spoken& text = panel::kControls[index].spoken;
    QWidget& widget = *controls.at(index);
    if (!text.name.empty()) widget.setAccessibleName(to_qstring(text.name));
    if (!text.description.empty()) widget.setAccessibleDescription(to_qstring(text.description));
  }
  install(announcer, std::make_unique<AccessibleAnnouncer>(&announcer, &window));
  install(window, std::make_unique<AccessibleWindow>(&window, &announcer));
}

}  // namespace dalvenix::qt
