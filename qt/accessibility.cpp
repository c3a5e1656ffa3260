#include "qt/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <stdexcept>

#include "panel/accessible_text.h"
#include "qt/accessible_field.h"
#include "qt/panel_field.h"
#include "qt/text_conversion.h"

namespace dalvenix::qt {
namespace {

// Enter and Return press the focused button. Qt's push buttons take them
// only in a dialog (autoDefault); the panel's buttons take them as a Windows
// dialog's focused button does.
class EnterPressesButton final : public QObject {
 public:
  explicit EnterPressesButton(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        modifiers != Qt::NoModifier) {
      return QObject::eventFilter(watched, event);
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->isEnabled()) return QObject::eventFilter(watched, event);
    button->click();
    return true;
  }
};

// While a QLineEdit is being made, it sets its text, and where assistive
// technology is listening Qt makes the interface of a plain QLineEdit for the
// event: the field is not a PanelField yet. That one gives way to the field's
// own, before the window is shown and anyone has seen it.
void use_field_interface(PanelField& field) {
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&field);
  if (interface != nullptr && dynamic_cast<AccessibleField*>(interface) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
  }
}

}  // namespace

void make_accessible(QWidget& window, const ControlWidgets& controls) {
  QAccessible::installFactory(&AccessibleField::factory);
  // Owned by the window.
  auto* enter = new EnterPressesButton(&window);  // NOLINT(cppcoreguidelines-owning-memory)
  for (std::size_t index = 0; index < panel::kControls.size(); ++index) {
    const panel::AccessibleText& text = panel::kAccessibleText[index];
    QWidget& widget = *controls.at(index);
    if (!text.name.empty()) widget.setAccessibleName(to_qstring(text.name));
    if (!text.description.empty()) widget.setAccessibleDescription(to_qstring(text.description));
    if (text.labelled_by) {
      auto* field = qobject_cast<PanelField*>(&widget);
      if (field == nullptr) {
        throw std::logic_error(panel::control_name(text.id) +
                               " is named by a label but is not a field");
      }
      field->set_label(controls.at(panel::index_of(*text.labelled_by)));
      use_field_interface(*field);
    }
    if (qobject_cast<QPushButton*>(&widget) != nullptr) widget.installEventFilter(enter);
  }
}

}  // namespace dalvenix::qt
