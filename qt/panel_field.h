// A data field of the panel: a plain QLineEdit that knows the label naming
// it, for assistive technology (qt/accessible_field.h). Its own class, so that
// Qt asks the panel's accessibility factory for its interface before its own.
#pragma once

#include <QLineEdit>
#include <QPointer>

namespace dalvenix::qt {

class PanelField final : public QLineEdit {
  Q_OBJECT

 public:
  PanelField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

  void set_label(QWidget* label) { label_ = label; }
  // Null when no label names it, or once the label has gone.
  [[nodiscard]] QWidget* label() const { return label_.data(); }

 private:
  QPointer<QWidget> label_;
};

}  // namespace dalvenix::qt
