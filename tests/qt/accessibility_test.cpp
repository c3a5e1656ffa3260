// What Qt's accessibility interfaces give assistive technology for each
// focusable control (tests/data/spoken.tsv), for the window and for what the
// panel announces, in this process; the bus test reads the same through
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
#include <vector>

#include "panel/control_table.h"
#include "panel_fixture.h"
#include "spoken_table.h"

namespace dalvenix::testing {
namespace {

using panel::ControlId;
using panel::Group;

// Callers get a reference and never check it, so a control without an interface stops the whole
// run with qFatal rather than failing a single case and then dereferencing null.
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
  void init() {
    // Each test gets a new panel, so calls() holds only that test's own library calls. The device
    // count is set here for every test; eachResultIsAnnouncedWhereTheUserIs expects "Number of
    // devices: 2" from it.
    panel_ = std::make_unique<StandInPanel>();
    // Two boards, read when the library loads on the first click.
    qputenv("DALVENIX_SIM_DEVICES", "2");
  }
  // Destroying the panel here removes the window and library before the next init builds new ones.
  void cleanup() { panel_.reset(); }

  // spoken.tsv must list the focusable controls in kControls order. row advances only on focusable
  // entries, so the n-th focusable control is paired with the n-th row.
  void everyFocusableControlIsNamedAndDescribed_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    std::size_t row = 0;
    const std::vector<SpokenRow> spoken = spoken_table();
    for (std::size_t index = 0; index < panel::kControls.size(); ++index) {
      const panel::ControlSpec& entry = panel::kControls[index];
      if (!panel::takes_focus(entry)) continue;
      // A failing check in a _data function ends it, so spoken[row] is never read past the end.
      QVERIFY2(row < spoken.size(), "more focusable controls than rows in spoken.tsv");
      const SpokenRow& expected = spoken[row++];
      QCOMPARE(expected.control, panel::control_name(entry.id));
      // Any role other than "button" or "text", including a misspelt one, is expected to be a
      // scroll bar.
      const QAccessible::Role role = expected.role == "button" ? QAccessible::Button
                                     : expected.role == "text" ? QAccessible::EditableText
                                                               : QAccessible::ScrollBar;
      // The row carries the index into kControls, not the table row, so the test can fetch the
      // spec directly.
      QTest::addRow("%s", expected.control.c_str())
          << static_cast<int>(index) << static_cast<int>(role)
          << QString::fromStdString(expected.name) << QString::fromStdString(expected.description);
    }
    // This catches rows left over in spoken.tsv once every focusable control has been matched.
    QCOMPARE(row, spoken.size());
  }
  void everyFocusableControlIsNamedAndDescribed() {
    QFETCH(int, index);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    auto& window = panel_->window();
    const auto& entry = panel::kControls[static_cast<std::size_t>(index)];
    QAccessibleInterface& interface = interface_of(window, entry.id);
    QCOMPARE(static_cast<int>(interface.role()), role);
    // Without this check, an empty name in the table would pass against a control that has no name
    // at all.
    QVERIFY(!name.isEmpty());
    QCOMPARE(interface.text(QAccessible::Name), name);
    QCOMPARE(interface.text(QAccessible::Description), description);
    QVERIFY(interface.state().focusable);
    // The caption or text on the screen is unchanged.
    if (entry.kind == panel::ControlKind::Button) {
      QCOMPARE(control<QPushButton>(window, entry.id).text(), qt::to_qstring(entry.text));
    }
    // No control is labelled by a label: Orca would speak the label's text
    // in place of the control's own name.
    QStringList labels;
    // relations() returns pairs of interface and relation flags. Only pairs whose relation is
    // exactly Label are collected, so a failure lists the offending objects by name.
    for (const auto& [other, relation] : interface.relations(QAccessible::Label)) {
      if (relation == QAccessible::Label) labels << other->object()->objectName();
    }
    QCOMPARE(labels, QStringList());
    if (entry.kind == panel::ControlKind::TextBox) {
      // A fresh text box holds "00". The same text must come through the value, the text interface
      // and its full character range.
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
      // A fresh volume bar reports the range 0 to 12 and starts at 0.
      QCOMPARE(value->maximumValue().toInt(), 12);
      QCOMPARE(value->currentValue().toInt(), 0);
    }
  }

  // Duplicates fail inside the loop. The final count then pins the number of focusable controls at
  // 16, matching the Tab loop in theFocusedControlShowsItHasTheFocus.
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
      // Only labels are checked here. They must be read as static text with their caption and must
      // stay out of the Tab order.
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
    // replaceText(0, 2) overwrites both characters of "00". The insert of "0" at position 2 and
    // the delete of [2, 3) then cancel out, which leaves "a5".
    QAccessibleInterface& field = interface_of(window, {Group::txtOutDat, 2});
    field.editableTextInterface()->replaceText(0, 2, "a5");
    QCOMPARE(control<QLineEdit>(window, {Group::txtOutDat, 2}).text(), QString("a5"));
    field.editableTextInterface()->insertText(2, "0");
    field.editableTextInterface()->deleteText(2, 3);
    QCOMPARE(field.text(QAccessible::Value), QString("a5"));
    // Port 0's "a5" reaches the library as 165. Port 1 keeps its "00" and sends 0. Device 1 is
    // selected first and deselected with device 0 at the end.
    click_control(window, {Group::BtnOut, 1});
    QCOMPARE(panel_->calls(),
             (QStringList{"dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(0, 165, 0, 0) = 0",
                          "dvn_out(1, 0, 0, 0) = 0"}));
  }

  // Orca reads the title of a frame; a plain top-level widget would be a
  // filler.
  void theWindowIsAFrameNamedByItsTitle() {
    auto& window = panel_->window();
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&window);
    QVERIFY(interface != nullptr);
    QCOMPARE(interface->role(), QAccessible::Window);
    QCOMPARE(interface->text(QAccessible::Name), QString("DALVENIX TEST"));
    // The frame's parent is the application's interface, so the window sits at the top of the
    // accessible tree.
    QVERIFY(interface->parent() != nullptr);
  }

  // The announcer is an accessible notification among the window's children,
  // but no widget: it takes neither room nor the focus, and draws nothing.
  void theAnnouncerIsAnUnseenNotificationOfTheWindow() {
    auto& window = panel_->window();
    QAccessibleInterface& frame = *QAccessible::queryAccessibleInterface(&window);
    // The frame has one child per control plus the announcer. The announcer comes last, so its
    // index equals kControls.size().
    const int last = frame.childCount() - 1;
    QCOMPARE(last, static_cast<int>(panel::kControls.size()));
    QAccessibleInterface* announcer = frame.child(last);
    QVERIFY(announcer != nullptr);
    QCOMPARE(announcer->role(), QAccessible::Notification);
    QCOMPARE(announcer->parent(), &frame);
    QCOMPARE(frame.indexOfChild(announcer), last);
    QVERIFY(!announcer->state().focusable);
    QVERIFY(announcer->rect().isEmpty());
    QVERIFY(!announcer->object()->isWidgetType());
    QCOMPARE(announcer->text(QAccessible::Name), QString());
    // The direct child widgets number exactly kControls.size(), so the extra accessible child is
    // not a widget.
    QCOMPARE(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
             static_cast<qsizetype>(panel::kControls.size()));
  }

  // Each result becomes the notification's name, with the focus left where
  // it was. (The offscreen platform raises no accessibility events; the Orca
  // test hears them spoken.)
  void eachResultIsAnnouncedWhereTheUserIs() {
    auto& window = panel_->window();
    QAccessibleInterface& frame = *QAccessible::queryAccessibleInterface(&window);
    QAccessibleInterface& announcer = *frame.child(frame.childCount() - 1);
    const auto said = [&] { return announcer.text(QAccessible::Name); };
    // Port 1's padded " 0f " is announced trimmed as "0f" when written, and read back as "0F".
    control<QLineEdit>(window, {Group::txtOutDat, 2}).setText("FF");
    control<QLineEdit>(window, {Group::txtOutDat, 3}).setText(" 0f ");
    click_control(window, {Group::btnFind, 0});
    QCOMPARE(said(), QString("Number of devices: 2"));
    click_control(window, {Group::BtnOut, 1});
    QCOMPARE(said(), QString("OutData written, device 1: port 0 FF, port 1 0f"));
    click_control(window, {Group::btnInp, 1});
    QCOMPARE(said(), QString("InpData read, device 1: port 0 FF, port 1 0F"));
    control<QScrollBar>(window, {Group::hsbVol, 0}).setFocus();
    // One Right arrow steps device 0's volume from 0 to 1. That is written at once as port 0 "01",
    // and the focus stays on the bar.
    press_key(window, Qt::Key_Right);
    QCOMPARE(said(), QString("OutData written, device 0: port 0 01, port 1 00"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("hsbVol(0)"));
  }

  void enterPressesTheFocusedButton_data() {
    // tabs counts Tab presses from the initial focus. With 0 tabs the focus is on btnFind(0), and
    // 13 tabs reach BtnOut(1). Both Return and the keypad's Enter are tried.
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
    // The key code travels through the data column as an int and is cast back here.
    press_key(window, static_cast<Qt::Key>(key));
    const QStringList calls = panel_->calls();
    QVERIFY2(!calls.isEmpty(), "the button was not pressed");
    QCOMPARE(calls.front(), first_call);
    // Pressing the button must not move the focus elsewhere.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
  }

  // Reached with Tab, every control shows that it has the focus: it looks
  // different from how it looks once the focus has moved on. (As on Windows,
  // the focus frame shows once the keyboard has moved the focus.)
  void theFocusedControlShowsItHasTheFocus() {
    auto& window = panel_->window();
    // The first Tab lets the keyboard show the focus frame. Each of the 16 steps then compares a
    // control's image with focus against its image after the next Tab.
    press_key(window, Qt::Key_Tab);
    for (int step = 0; step < 16; ++step) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused != nullptr);
      const QImage with_focus = focused->grab().toImage();
      press_key(window, Qt::Key_Tab);
      // The focus must move on each step; otherwise the two images would be taken in the same
      // state.
      QVERIFY(QApplication::focusWidget() != focused);
      QVERIFY2(focused->grab().toImage() != with_focus, qPrintable(focused->objectName()));
    }
  }

  void shiftOrControlEnterPressesNothing() {
    auto& window = panel_->window();
    // With no Tab pressed, btnFind(0) has the focus, so a plain Return would call dvn_find.
    // Neither modified Return may reach the library.
    press_key(window, Qt::Key_Return, Qt::ShiftModifier);
    press_key(window, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(panel_->calls(), QStringList());
  }

 private:
  // The panel is created in init and destroyed in cleanup, and is null between tests.
  std::unique_ptr<StandInPanel> panel_;
};

}  // namespace dalvenix::testing

// QTEST_MAIN creates the QApplication that the widgets and the accessibility interfaces need.
QTEST_MAIN(dalvenix::testing::AccessibilityTest)
#include "accessibility_test.moc"
