#include "qt/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <stdexcept>

#include "panel/control_table.h"
#include "qt/accessible_field.h"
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

}  // namespace

void make_accessible(const ControlWidgets& controls) {
  for (std::size_t index = 0; index < panel::kControls.size(); ++index) {
    const panel::Spoken& text = panel::kControls[index].spoken;
    QWidget& widget = *controls.at(index);
    if (!text.name.empty()) widget.setAccessibleName(to_qstring(text.name));
    if (!text.description.empty()) widget.setAccessibleDescription(to_qstring(text.description));
    if (const std::size_t label = panel::label_of(index); label < panel::kControls.size()) {
      auto* field = qobject_cast<QLineEdit*>(&widget);
      if (field == nullptr) {
        throw std::logic_error(panel::control_name(panel::kControls[index].id) +
                               " is named by a label but is not a field");
      }
      AccessibleField::install(*field, *controls.at(label));
    }
    if (qobject_cast<QPushButton*>(&widget) != nullptr) {
      // Owned by the button, and gone with it.
      widget.installEventFilter(new EnterPressesButton(&widget));
    }
  }
}

}  // namespace dalvenix::qt
