// The accessible interface of a panel field, a QLineEdit named by a label
// that may name other fields too. Qt ties a label to one field only
// (QLabel::setBuddy), and InpData and OutData each name the two ports of a
// device, so the field says which label names it itself.
//
// Everything else is what Qt's own line edit interface offers: the role of
// editable text, the text as the value, and the text and editable text
// interfaces that a screen reader reads and edits the field through.
#pragma once

#include <QAccessibleWidget>
#include <QPointer>

class QLineEdit;

namespace dalvenix::qt {

class AccessibleField final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
 public:
  AccessibleField(QLineEdit* field, QWidget* label);

  // Makes this the field's interface in Qt's cache of interfaces, which owns
  // it and deletes it with the field, in place of any that Qt has made for
  // it: a QLineEdit sets its text while it is being made, and where
  // assistive technology listens, Qt makes the plain line edit's interface
  // for that event. Before the window is shown, so that no one has seen that
  // one.
  static void install(QLineEdit& field, QWidget& label);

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
  [[nodiscard]] QLineEdit& field() const;

  QPointer<QWidget> label_;
};

}  // namespace dalvenix::qt
