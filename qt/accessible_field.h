// The accessible interface of a panel field (qt/panel_field.h), named by a
// label that may name other fields too. Qt ties a label to one field only
// (QLabel::setBuddy), and InpData and OutData each name the two ports of a
// device, so the field says which label names it itself.
//
// Everything else is what Qt's own line edit interface offers: the role of
// editable text, the text as the value, and the text and editable text
// interfaces that a screen reader reads and edits the field through.
#pragma once

#include <QAccessibleWidget>

#include "qt/panel_field.h"

namespace dalvenix::qt {

class AccessibleField final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
 public:
  explicit AccessibleField(PanelField* field);

  // Makes the interface of each PanelField; installed with
  // QAccessible::installFactory.
  static QAccessibleInterface* factory(const QString& class_name, QObject* object);

  // QAccessibleInterface
  [[nodiscard]] QString text(QAccessible::Text kind) const override;
  void setText(QAccessible::Text kind, const QString& text) override;
  [[nodiscard]] QAccessible::State state() const override;
  [[nodiscard]] QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTextInterface
  void selection(int selection_index, int* start_offset, int* end_offset) const override;
  [[nodiscard]] int selectionCount() const override;
  void addSelection(int start_offset, int end_offset) override;
  void removeSelection(int selection_index) override;
  void setSelection(int selection_index, int start_offset, int end_offset) override;
  [[nodiscard]] int cursorPosition() const override;
  void setCursorPosition(int position) override;
  [[nodiscard]] QString text(int start_offset, int end_offset) const override;
  [[nodiscard]] int characterCount() const override;
  [[nodiscard]] QRect characterRect(int offset) const override;
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int start_index, int end_index) override;
  [[nodiscard]] QString attributes(int offset, int* start_offset, int* end_offset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int start_offset, int end_offset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int start_offset, int end_offset, const QString& text) override;

 private:
  [[nodiscard]] PanelField& field() const;
};

}  // namespace dalvenix::qt
