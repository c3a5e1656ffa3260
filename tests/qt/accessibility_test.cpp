// What Qt's accessibility interfaces give assistive technology for each
// focusable control, in this process; the bus test reads the same through
// AT-SPI. And Enter, like Space, presses the focused button.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <memory>

#include "panel/control_table.h"
#include "panel_fixture.h"

namespace dalvenix::testing {
namespace {

using panel::ControlId;
using panel::Group;

QAccessibleInterface& interface_of(QWidget& window, ControlId id) {
  QAccessibleInterface* interface =
      QAccessible::queryAccessibleInterface(&control<QWidget>(window, id));
  if (interface == nullptr)
    qFatal("%s has no accessible interface", panel::control_name(id).c_str());
  return *interface;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { panel_ = std::make_unique<StandInPanel>(); }
  void cleanup() { panel_.reset(); }

  void everyFocusableControlIsNamedAndDescribed_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    for (std::size_t index = 0; index < panel::kControls.size(); ++index) {
      const panel::ControlSpec& entry = panel::kControls[index];
      if (!panel::takes_focus(entry)) continue;
      const std::size_t label = panel::label_of(index);
      const QAccessible::Role role = entry.kind == panel::ControlKind::Button ? QAccessible::Button
                                     : entry.kind == panel::ControlKind::TextBox
                                         ? QAccessible::EditableText
                                         : QAccessible::ScrollBar;
      QTest::addRow("%s", panel::control_name(entry.id).c_str())
          << static_cast<int>(index) << static_cast<int>(role) << qt::to_qstring(entry.spoken.name)
          << (label < panel::kControls.size()
                  ? qt::to_qstring(panel::control_name(panel::kControls[label].id))
                  : QString());
    }
  }
  void everyFocusableControlIsNamedAndDescribed() {
    QFETCH(int, index);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, label);
    auto& window = panel_->window();
    const auto& entry = panel::kControls[static_cast<std::size_t>(index)];
    const auto& text = entry.spoken;
    QAccessibleInterface& interface = interface_of(window, entry.id);
    QCOMPARE(static_cast<int>(interface.role()), role);
    QVERIFY(!name.isEmpty());
    QCOMPARE(interface.text(QAccessible::Name), name);
    QCOMPARE(interface.text(QAccessible::Description), qt::to_qstring(text.description));
    QVERIFY(interface.state().focusable);
    // The caption or text on the screen is unchanged.
    if (entry.kind == panel::ControlKind::Button) {
      QCOMPARE(control<QPushButton>(window, entry.id).text(), qt::to_qstring(entry.text));
    }
    QStringList labels;
    for (const auto& [other, relation] : interface.relations(QAccessible::Label)) {
      if (relation == QAccessible::Label) labels << other->object()->objectName();
    }
    QCOMPARE(labels, label.isEmpty() ? QStringList() : QStringList{label});
    if (entry.kind == panel::ControlKind::TextBox) {
      QCOMPARE(interface.text(QAccessible::Value), QString("00"));
      QAccessibleTextInterface* field_text = interface.textInterface();
      QVERIFY(field_text != nullptr);
      QCOMPARE(field_text->text(0, field_text->characterCount()), QString("00"));
      QVERIFY(interface.editableTextInterface() != nullptr);
    }
    if (entry.kind == panel::ControlKind::HorizontalScrollBar) {
      QAccessibleValueInterface* value = interface.valueInterface();
      QVERIFY(value != nullptr);
      QCOMPARE(value->minimumValue().toInt(), 0);
      QCOMPARE(value->maximumValue().toInt(), 12);
      QCOMPARE(value->currentValue().toInt(), 0);
    }
  }

  void noTwoControlsSayTheSame() {
    auto& window = panel_->window();
    QSet<QString> names;
    for (const auto& entry : panel::kControls) {
      if (!panel::takes_focus(entry)) continue;
      const QString name = interface_of(window, entry.id).text(QAccessible::Name);
      QVERIFY2(!names.contains(name), qPrintable(name));
      names.insert(name);
    }
    QCOMPARE(names.size(), 16);
  }

  void labelsStayPlainText() {
    auto& window = panel_->window();
    for (const auto& entry : panel::kControls) {
      if (entry.kind != panel::ControlKind::Label) continue;
      QAccessibleInterface& interface = interface_of(window, entry.id);
      QCOMPARE(interface.role(), QAccessible::StaticText);
      QCOMPARE(interface.text(QAccessible::Name), qt::to_qstring(entry.text));
      QVERIFY(!interface.state().focusable);
    }
  }

  // A screen reader edits a field through its editable text interface; the
  // handlers read what it wrote.
  void aFieldEditedThroughItsInterfaceIsWhatTheHandlersRead() {
    auto& window = panel_->window();
    QAccessibleInterface& field = interface_of(window, {Group::txtOutDat, 2});
    field.editableTextInterface()->replaceText(0, 2, "a5");
    QCOMPARE(control<QLineEdit>(window, {Group::txtOutDat, 2}).text(), QString("a5"));
    field.editableTextInterface()->insertText(2, "0");
    field.editableTextInterface()->deleteText(2, 3);
    QCOMPARE(field.text(QAccessible::Value), QString("a5"));
    click_control(window, {Group::BtnOut, 1});
    QCOMPARE(panel_->calls(),
             (QStringList{"dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(0, 165, 0, 0) = 0",
                          "dvn_out(1, 0, 0, 0) = 0"}));
  }

  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("first_call");
    QTest::newRow("Return on btnFind(0)") << 0 << static_cast<int>(Qt::Key_Return) << "btnFind(0)"
                                          << "dvn_find(0, 0, 0, 0) = 0";
    QTest::newRow("Enter on btnInp(0)") << 1 << static_cast<int>(Qt::Key_Enter) << "btnInp(0)"
                                        << "dvn_seldev(0, 0, 0, 0) = 0";
    QTest::newRow("Return on BtnOut(0)") << 2 << static_cast<int>(Qt::Key_Return) << "BtnOut(0)"
                                         << "dvn_seldev(0, 0, 0, 0) = 0";
    QTest::newRow("Return on BtnOut(1)") << 13 << static_cast<int>(Qt::Key_Return) << "BtnOut(1)"
                                         << "dvn_seldev(1, 0, 0, 0) = 0";
    QTest::newRow("Enter on btnInp(1)") << 14 << static_cast<int>(Qt::Key_Enter) << "btnInp(1)"
                                        << "dvn_seldev(1, 0, 0, 0) = 0";
  }
  void enterPressesTheFocusedButton() {
    QFETCH(int, tabs);
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(QString, first_call);
    auto& window = panel_->window();
    for (int i = 0; i < tabs; ++i) press_key(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    press_key(window, static_cast<Qt::Key>(key));
    const QStringList calls = panel_->calls();
    QVERIFY2(!calls.isEmpty(), "the button was not pressed");
    QCOMPARE(calls.front(), first_call);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
  }

  // Reached with Tab, every control shows that it has the focus: it looks
  // different from how it looks once the focus has moved on. (As on Windows,
  // the focus frame shows once the keyboard has moved the focus.)
  void theFocusedControlShowsItHasTheFocus() {
    auto& window = panel_->window();
    press_key(window, Qt::Key_Tab);
    for (int step = 0; step < 16; ++step) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused != nullptr);
      const QImage with_focus = focused->grab().toImage();
      press_key(window, Qt::Key_Tab);
      QVERIFY(QApplication::focusWidget() != focused);
      QVERIFY2(focused->grab().toImage() != with_focus, qPrintable(focused->objectName()));
    }
  }

  void shiftOrControlEnterPressesNothing() {
    auto& window = panel_->window();
    press_key(window, Qt::Key_Return, Qt::ShiftModifier);
    press_key(window, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(panel_->calls(), QStringList());
  }

 private:
  std::unique_ptr<StandInPanel> panel_;
};

}  // namespace dalvenix::testing

QTEST_MAIN(dalvenix::testing::AccessibilityTest)
#include "accessibility_test.moc"
