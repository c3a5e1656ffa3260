/*
 * Gives a QLineEdit an accessible interface that reads and edits the field's text, selection and
 * cursor through the line edit itself, and adds a Label relation to a label widget held by a
 * QPointer. install removes any interface Qt has already cached for the field and hands a new one
 * to Qt's cache. Every offset is a QString index into field().text(). The selection methods know
 * only selection 0, the line edit's single selection. deleteText and insertText go through
 * replaceText, which clamps the offsets and puts the cursor after the new text.
 */
#include "qt/accessible_field.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>
#include <memory>

namespace dalvenix::qt {

AccessibleField::AccessibleField(QLineEdit* field, QWidget* label)
    : QAccessibleWidget(field, QAccessible::EditableText), label_(label) {}

// The analyzer takes Qt's headers to keep no pointer they are given, and so
// misses that the cache takes the interface.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
void AccessibleField::install(QLineEdit& field, QWidget& label) {
  // An interface Qt made earlier for the field is removed from its cache first, so that the one
  // registered below is the one found for the field.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&field)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
  auto made_here = std::make_unique<AccessibleField>(&field, &label);
  // Qt's cache owns it from here.
  QAccessible::registerAccessibleInterface(made_here.release());
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

QLineEdit& AccessibleField::field() const { return *static_cast<QLineEdit*>(widget()); }

QString AccessibleField::text(QAccessible::Text kind) const {
  // The value is the field's live text, not a stored copy, so a Value written through setText is
  // read back here at once.
  if (kind == QAccessible::Value) return field().text();
  return QAccessibleWidget::text(kind);
}

void AccessibleField::setText(QAccessible::Text kind, const QString& text) {
  if (kind == QAccessible::Value) {
    field().setText(text);
    return;
  }
  QAccessibleWidget::setText(kind, text);
}

QAccessible::State AccessibleField::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  // Both flags are derived from isReadOnly on each call, so switching the field to read-only shows
  // at the next query.
  state.editable = !field().isReadOnly();
  state.readOnly = field().isReadOnly();
  state.selectableText = true;
  return state;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> AccessibleField::relations(
    QAccessible::Relation match) const {
  auto relations = QAccessibleWidget::relations(match);
  // match is a set of flags; the label is added only when Label is asked for and the label widget
  // still exists, since the QPointer turns null once it is deleted.
  if ((match & QAccessible::Label) != 0 && label_ != nullptr) {
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(label_.data());
    // Adds the label only if the base class has not already reported the same label with the Label
    // relation, so it is never listed twice.
    const bool listed = std::any_of(relations.cbegin(), relations.cend(), [&](const auto& entry) {
      return entry.first == label && entry.second == QAccessible::Label;
    });
    if (label != nullptr && !listed) relations.append({label, QAccessible::Label});
  }
  return relations;
}

// Each cast returns the address of that base subobject; a plain this would point at the
// QAccessibleWidget part instead.
void* AccessibleField::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

void AccessibleField::selection(int selection_index, int* start_offset, int* end_offset) const {
  *start_offset = 0;
  *end_offset = 0;
  // Any index but 0, or no selected text, leaves both offsets at 0.
  if (selection_index != 0 || !field().hasSelectedText()) return;
  *start_offset = field().selectionStart();
  *end_offset = field().selectionEnd();
}

int AccessibleField::selectionCount() const { return field().hasSelectedText() ? 1 : 0; }

void AccessibleField::addSelection(int start_offset, int end_offset) {
  setSelection(0, start_offset, end_offset);
}

void AccessibleField::removeSelection(int selection_index) {
  if (selection_index == 0) field().deselect();
}

void AccessibleField::setSelection(int selection_index, int start_offset, int end_offset) {
  if (selection_index != 0) return;
  // QLineEdit takes a start and a length, so offsets 2 to 5 become setSelection(2, 3).
  field().setSelection(start_offset, end_offset - start_offset);
}

int AccessibleField::cursorPosition() const { return field().cursorPosition(); }

void AccessibleField::setCursorPosition(int position) { field().setCursorPosition(position); }

QString AccessibleField::text(int start_offset, int end_offset) const {
  // A reversed range gives an empty string; mid stops at the text's end, so "abc" with offsets 1
  // to 10 gives "bc".
  if (start_offset > end_offset) return {};
  return field().text().mid(start_offset, end_offset - start_offset);
}

int AccessibleField::characterCount() const { return static_cast<int>(field().text().size()); }

QRect AccessibleField::characterRect(int offset) const {
  const QString text = field().text();
  // An offset past the last character, including one equal to the length, gets an empty rect.
  if (offset < 0 || offset >= text.size()) return {};
  // The text starts at the left of the field's contents; the field scrolls
  // only once the text is wider than it.
  const QFontMetrics metrics(field().font());
  const QRect contents = field().contentsRect();
  // x is the contents' left edge plus the width of the text before the offset; for offset 2 in
  // "abc" that is the width of "ab".
  const int left = contents.left() + metrics.horizontalAdvance(text.left(offset));
  const QRect local(left, contents.top(), metrics.horizontalAdvance(text.at(offset)),
                    contents.height());
  // Returned in screen coordinates, like the point that offsetAtPoint receives.
  return {field().mapToGlobal(local.topLeft()), local.size()};
}

int AccessibleField::offsetAtPoint(const QPoint& point) const {
  // The point arrives in screen coordinates and is mapped back to the field's own before Qt finds
  // the cursor position.
  return field().cursorPositionAt(field().mapFromGlobal(point));
}

void AccessibleField::scrollToSubstring(int start_index, int /*end_index*/) {
  field().setCursorPosition(start_index);
}

QString AccessibleField::attributes(int offset, int* start_offset, int* end_offset) const {
  // One run of plain text with no attributes of its own.
  *start_offset = 0;
  *end_offset = characterCount();
  // An offset equal to the length, the position after the last character, is still in the run; a
  // negative or larger one reports -1 for both ends.
  if (offset < 0 || offset > *end_offset) *start_offset = *end_offset = -1;
  return {};
}

void AccessibleField::deleteText(int start_offset, int end_offset) {
  replaceText(start_offset, end_offset, QString());
}

void AccessibleField::insertText(int offset, const QString& text) {
  replaceText(offset, offset, text);
}

void AccessibleField::replaceText(int start_offset, int end_offset, const QString& text) {
  QString now = field().text();
  // The end is clamped to no less than the start; for "abc", replaceText(5, 1, "x") gives start 3
  // and end 3, so the result is "abcx" with the cursor at 4.
  start_offset = std::clamp(start_offset, 0, static_cast<int>(now.size()));
  end_offset = std::clamp(end_offset, start_offset, static_cast<int>(now.size()));
  now.replace(start_offset, end_offset - start_offset, text);
  field().setText(now);
  field().setCursorPosition(start_offset + static_cast<int>(text.size()));
}

}  // namespace dalvenix::qt
