// The panel's events reaching the handlers: clicks on the three button
// groups, the scroll bars' committed changes, and nothing else.
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "fakes/event_log.h"
#include "fakes/recording_library.h"
#include "panel_fixture.h"

namespace dalvenix::testing {
namespace {

using panel::ControlId;
using panel::Group;

// Turns the int columns of data-driven rows back into a ControlId; the casts take the numbers as
// they stand, so a row must hold a real group and a member that fits in 16 bits.
ControlId id_of(int group, int member) {
  return {static_cast<Group>(group), static_cast<std::int16_t>(member)};
}

// Goes through control, so the whole run stops with qFatal if the window has no QLineEdit by that
// name.
QString text_of(QWidget& window, ControlId id) { return control<QLineEdit>(window, id).text(); }

// Replaces a box's text the way a user does: click, select all, type.
void type_into(QWidget& window, ControlId id, const QString& text) {
  // The click at the box's centre gives it the focus. Ctrl+A then selects all its text, so the
  // first typed key replaces the old text.
  click_control(window, id);
  press_key(window, Qt::Key_A, Qt::ControlModifier);
  for (const QChar c : text) {
    // Keys go one at a time as Latin-1 characters through the window handle, as a user's would, so
    // the text given here should stay within Latin-1.
    QTest::keyClick(window.windowHandle(), c.toLatin1());
  }
}

// The stand-in's trace of one bar change of device d to a level that wrote
// port0 and port1.
QStringList bar_change(int device, int port0, int port1) {
  // The order is fixed: select the device, then write port 0, then port 1. For example,
  // bar_change(1, 255, 15) is seldev(1), out(0, 255), out(1, 15).
  return {QString("dvn_seldev(%1, 0, 0, 0) = 0").arg(device),
          QString("dvn_out(0, %1, 0, 0) = 0").arg(port0),
          QString("dvn_out(1, %1, 0, 0) = 0").arg(port1)};
}

}  // namespace

// Each test gets a fresh StandInPanel from init, so the trace starts empty and
// DALVENIX_SIM_DEVICES is back to 2, the value the StandInPanel constructor sets.
class WindowEventsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { panel_ = std::make_unique<StandInPanel>(); }
  // Destroying the panel closes the window and drops the trace between tests. The environment
  // variable is left as the test set it, and the next init overwrites it.
  void cleanup() { panel_.reset(); }

  void clickCallsTheGroupsHandlerWithTheMember_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("member");
    QTest::addColumn<QStringList>("trace");
    // QTest columns here hold ints, so groups travel as their underlying value and id_of turns
    // them back.
    const auto g = [](Group group) { return static_cast<int>(group); };
    // With the default 2 devices, find returns 0 and getdevs reports 2.
    QTest::newRow("btnFind(0)") << g(Group::btnFind) << 0
                                << QStringList{"dvn_find(0, 0, 0, 0) = 0",
                                               "dvn_getdevs(0, 0, 0, 0) = 2"};
    // Two rows for each member, 0 and 1. Each button passes its member as the device to select,
    // then reads or writes ports 0 and 1 in that order. The boxes all start at 00, so reads give
    // 00 and writes send 0.
    for (int device = 0; device < 2; ++device) {
      QTest::addRow("btnInp(%d)", device)
          << g(Group::btnInp) << device
          << QStringList{QString("dvn_seldev(%1, 0, 0, 0) = 0").arg(device),
                         "dvn_inp(*, 0, 0, 0) = 0 -> 00", "dvn_inp(*, 1, 0, 0) = 0 -> 00"};
      QTest::addRow("BtnOut(%d)", device)
          << g(Group::BtnOut) << device
          << QStringList{QString("dvn_seldev(%1, 0, 0, 0) = 0").arg(device),
                         "dvn_out(0, 0, 0, 0) = 0", "dvn_out(1, 0, 0, 0) = 0"};
    }
  }
  void clickCallsTheGroupsHandlerWithTheMember() {
    QFETCH(int, group);
    QFETCH(int, member);
    QFETCH(QStringList, trace);
    // The click lands at the table centre of the control through the window system, so the row
    // also checks that the widget under that point is the one named.
    click_control(panel_->window(), id_of(group, member));
    QCOMPARE(panel_->calls(), trace);
  }

  void findShowsTheNumberOfBoardsReplacingTheInitialText() {
    auto& window = panel_->window();
    // Each find click reads the simulated device count again, here 1 and then 16.
    qputenv("DALVENIX_SIM_DEVICES", "1");
    click_control(window, {Group::btnFind, 0});
    QCOMPARE(text_of(window, {Group::txtNo, 0}), QString("1"));
    qputenv("DALVENIX_SIM_DEVICES", "16");
    click_control(window, {Group::btnFind, 0});
    // Unsetting after the click does not change what is shown: the count was taken at the click.
    qunsetenv("DALVENIX_SIM_DEVICES");
    QCOMPARE(text_of(window, {Group::txtNo, 0}), QString("16"));
    // Each click makes exactly one find and one getdevs. 16 shows as plain decimal, without the
    // initial 00 padding.
    QCOMPARE(panel_->calls(),
             (QStringList{"dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 1",
                          "dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 16"}));
  }

  void spaceClicksTheFocusedButton() {
    auto& window = panel_->window();
    // Space on the initially focused btnFind(0) clicks it, which gives the find and getdevs calls
    // at the head of the trace.
    press_key(window, Qt::Key_Space);  // the focus starts on btnFind(0)
    press_key(window, Qt::Key_Tab);
    // One Tab moves from btnFind(0) to btnInp(0), the first entry of the tab order.
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("btnInp(0)"));
    press_key(window, Qt::Key_Space);
    QCOMPARE(panel_->calls(),
             (QStringList{"dvn_find(0, 0, 0, 0) = 0", "dvn_getdevs(0, 0, 0, 0) = 2",
                          "dvn_seldev(0, 0, 0, 0) = 0", "dvn_inp(*, 0, 0, 0) = 0 -> 00",
                          "dvn_inp(*, 1, 0, 0) = 0 -> 00"}));
  }

  // Through the stand-in, whose outputs read back: what is typed into the
  // right column's OutData pair comes back in its InpData pair, port 1 on
  // the left of port 0, and the left column is left alone.
  void typedOutputReadsBackInTheSameColumn() {
    auto& window = panel_->window();
    // "a5" goes in the right column's port 0 box and a space then 3 in its port 1 box. Both are
    // read as hexadecimal, which gives 165 and 3 in the trace below.
    type_into(window, {Group::txtOutDat, 2}, "a5");
    type_into(window, {Group::txtOutDat, 3}, " 3");
    type_into(window, {Group::txtInpDat, 2}, "zz");  // overwritten, never read
    QCOMPARE(panel_->calls(), QStringList());        // typing is not handled
    click_control(window, {Group::BtnOut, 1});
    click_control(window, {Group::btnInp, 1});
    // Output selects device 1 and writes 165 and 3. Input selects it again and reads the same
    // values back, logged after the arrow as two upper-case hex digits.
    QCOMPARE(panel_->calls(),
             (QStringList{"dvn_seldev(1, 0, 0, 0) = 0", "dvn_out(0, 165, 0, 0) = 0",
                          "dvn_out(1, 3, 0, 0) = 0", "dvn_seldev(1, 0, 0, 0) = 0",
                          "dvn_inp(*, 0, 0, 0) = 0 -> A5", "dvn_inp(*, 1, 0, 0) = 0 -> 03"}));
    QCOMPARE(text_of(window, {Group::txtInpDat, 2}), QString("A5"));
    QCOMPARE(text_of(window, {Group::txtInpDat, 3}), QString("03"));
    // Output leaves its source boxes exactly as typed, lower case and leading space included.
    QCOMPARE(text_of(window, {Group::txtOutDat, 2}), QString("a5"));  // not reformatted
    QCOMPARE(text_of(window, {Group::txtOutDat, 3}), QString(" 3"));
    // The left column's input pair keeps its initial 00.
    QCOMPARE(text_of(window, {Group::txtInpDat, 0}), QString("00"));
    QCOMPARE(text_of(window, {Group::txtInpDat, 1}), QString("00"));
  }

  void barChangeWritesAndShowsItsLevel_data() {
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("trace");
    // Column pair holds the two OutData texts afterwards, port 0 then port 1 of the bar's column.
    // For example, level 9 gives FF and 01.
    QTest::addColumn<QStringList>("pair");  // txtOutDat(2d), txtOutDat(2d+1) afterwards

    QTest::newRow("right arrow, bar 0")
        << 0 << "right arrow" << 1 << bar_change(0, 1, 0) << QStringList{"01", "00"};
    QTest::newRow("right arrow, bar 1")
        << 1 << "right arrow" << 1 << bar_change(1, 1, 0) << QStringList{"01", "00"};
    // At the minimum the left arrow does not move the bar, so no change is committed and nothing
    // is written.
    QTest::newRow("left arrow at 0")
        << 0 << "left arrow" << 0 << QStringList() << QStringList{"00", "00"};
    // A trough click moves by the page step, which is 1 here, so it acts like one right-arrow
    // click.
    QTest::newRow("trough right of the thumb")
        << 1 << "trough" << 1 << bar_change(1, 1, 0) << QStringList{"01", "00"};
    QStringList nine_steps;
    // Level n sets the n low bits of a 12-bit value split over port 0 (low 8 bits) and port 1.
    // Levels 1 to 8 take port 0 from 1 to 255, and level 9 gives 255 and 1.
    const int levels[][2] = {{1, 0},  {3, 0},   {7, 0},   {15, 0}, {31, 0},
                             {63, 0}, {127, 0}, {255, 0}, {255, 1}};
    // Each click commits on its own, so nine clicks give nine three-call traces.
    for (const auto& level : levels) nine_steps << bar_change(0, level[0], level[1]);
    QTest::newRow("nine right arrows")
        << 0 << "right arrow x9" << 9 << nine_steps << QStringList{"FF", "01"};
    // The keys reach the bar through the keyboard focus.
    QTest::newRow("Right key, bar 0")
        << 0 << "key Right" << 1 << bar_change(0, 1, 0) << QStringList{"01", "00"};
    QTest::newRow("Down key, bar 1")
        << 1 << "key Down" << 1 << bar_change(1, 1, 0) << QStringList{"01", "00"};
    QTest::newRow("Page Down key, bar 0")
        << 0 << "key PageDown" << 1 << bar_change(0, 1, 0) << QStringList{"01", "00"};
    // End jumps to the maximum, 12. That sets all 8 bits of port 0 and 4 of port 1, giving 255 and
    // 15.
    QTest::newRow("End key, bar 1")
        << 1 << "key End" << 12 << bar_change(1, 255, 15) << QStringList{"FF", "0F"};
    // Two commits: End to 12, then Left to 11, which clears the top bit of port 1 and leaves 7.
    QTest::newRow("End then Left keys")
        << 0 << "key End Left" << 11 << bar_change(0, 255, 15) + bar_change(0, 255, 7)
        << QStringList{"FF", "07"};
    // At 0 each of these keys moves down or stays at the minimum, so nothing changes and nothing
    // is written.
    for (const char* key : {"Left", "Up", "PageUp", "Home"}) {
      QTest::addRow("%s key at 0", key)
          << 0 << QString("key %1").arg(key) << 0 << QStringList() << QStringList{"00", "00"};
    }
  }
  void barChangeWritesAndShowsItsLevel() {
    QFETCH(int, member);
    QFETCH(QString, action);
    QFETCH(int, value);
    QFETCH(QStringList, trace);
    QFETCH(QStringList, pair);
    auto& window = panel_->window();
    auto& bar = control<QScrollBar>(window, id_of(static_cast<int>(Group::hsbVol), member));
    if (action.startsWith("key ")) {
      // Reach the bar with the keyboard: Tab from btnFind(0) for bar 0,
      // Shift+Tab for bar 1.
      const int steps = member == 0 ? 3 : 4;
      for (int i = 0; i < steps; ++i) {
        if (member == 0)
          press_key(window, Qt::Key_Tab);
        else
          press_key(window, Qt::Key_Backtab, Qt::ShiftModifier);
      }
      QCOMPARE(QApplication::focusWidget(), &bar);
      // Maps the names in the action column to keys. A name not listed gives Qt::Key(0), the
      // default of value().
      const QMap<QString, Qt::Key> keys{{"Right", Qt::Key_Right},   {"Left", Qt::Key_Left},
                                        {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                                        {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
                                        {"Home", Qt::Key_Home},     {"End", Qt::Key_End}};
      // Drops the "key " prefix and presses each space-separated name in turn, so "key End Left"
      // presses End, then Left.
      for (const QString& name : action.mid(4).split(' ')) press_key(window, keys.value(name));
    } else if (action == "trough") {
      // SC_ScrollBarAddPage is the trough on the increasing side of the thumb. At value 0 that is
      // all of the trough.
      click_at(window, bar_part_centre(window, bar, QStyle::SC_ScrollBarAddPage));
    } else {
      // Any other action is an arrow click. Only "left arrow" uses the decreasing arrow, and only
      // "right arrow x9" clicks more than once.
      const auto part =
          action == "left arrow" ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
      const int clicks = action == "right arrow x9" ? 9 : 1;
      for (int i = 0; i < clicks; ++i) click_at(window, bar_part_centre(window, bar, part));
    }
    // The committed value comes first, then the exact calls, then the texts of the bar's own
    // column.
    QCOMPARE(bar.value(), value);
    QCOMPARE(panel_->calls(), trace);
    // Bar d drives OutData members 2d and 2d+1. For example, bar 1 owns txtOutDat(2) and
    // txtOutDat(3).
    const auto d = static_cast<std::int16_t>(member);
    QCOMPARE(text_of(window, {Group::txtOutDat, static_cast<std::int16_t>(2 * d)}), pair[0]);
    QCOMPARE(text_of(window, {Group::txtOutDat, static_cast<std::int16_t>(2 * d + 1)}), pair[1]);
    // The other column's pair is untouched.
    const auto other = static_cast<std::int16_t>(1 - d);
    // 1 - d picks the other column: 0 for bar 1 and 1 for bar 0.
    QCOMPARE(text_of(window, {Group::txtOutDat, static_cast<std::int16_t>(2 * other)}),
             QString("00"));
    QCOMPARE(text_of(window, {Group::txtOutDat, static_cast<std::int16_t>(2 * other + 1)}),
             QString("00"));
  }

  void draggingTheThumbWritesOnlyOnRelease() {
    auto& window = panel_->window();
    auto& bar = control<QScrollBar>(window, {Group::hsbVol, 0});
    QWindow* handle = window.windowHandle();
    const QPoint start = bar_part_centre(window, bar, QStyle::SC_ScrollBarSlider);
    // The bar's last pixel at its vertical middle, mapped into window coordinates like the press
    // point.
    const QPoint end = bar.mapTo(&window, QPoint(bar.width() - 1, bar.height() / 2));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    QVERIFY(bar.isSliderDown());
    // Moves in 2-pixel steps to 20 pixels past the bar's end. The value must stay 0 on every move:
    // only the slider position follows the mouse.
    for (int x = start.x() + 2; x <= end.x() + 20; x += 2) {
      QTest::mouseMove(handle, QPoint(x, start.y()));
      QCOMPARE(bar.value(), 0);
    }
    // Past the end, the thumb stops at the maximum, 12.
    QCOMPARE(bar.sliderPosition(), 12);  // the thumb went all the way
    QCOMPARE(panel_->calls(), QStringList());
    QCOMPARE(text_of(window, {Group::txtOutDat, 0}), QString("00"));
    // Releasing outside the bar still ends the drag. The change to 12 is committed once and
    // written as 255 and 15.
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(end.x() + 20, start.y()));
    QCOMPARE(bar.value(), 12);
    QCOMPARE(panel_->calls(), bar_change(0, 255, 15));
    QCOMPARE(text_of(window, {Group::txtOutDat, 0}), QString("FF"));
    QCOMPARE(text_of(window, {Group::txtOutDat, 1}), QString("0F"));

    // A drag that ends where it began changes nothing and writes nothing.
    const QPoint thumb = bar_part_centre(window, bar, QStyle::SC_ScrollBarSlider);
    // A second drag from the thumb's new centre goes 30 pixels left and back. The position moves
    // while the value holds, and releasing where it began commits nothing, so the trace still
    // holds only the first change.
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, thumb);
    QTest::mouseMove(handle, thumb - QPoint(30, 0));
    QCOMPARE(bar.value(), 12);
    QVERIFY(bar.sliderPosition() < 12);
    QTest::mouseMove(handle, thumb);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, thumb);
    QCOMPARE(bar.value(), 12);
    QCOMPARE(panel_->calls(), bar_change(0, 255, 15));
  }

  void resizingTypingAndEnterAreNotHandled() {
    auto& window = panel_->window();
    const QRect find_at = control<QPushButton>(window, {Group::btnFind, 0}).geometry();
    window.resize(600, 400);
    // The wait lets the resize and any relayout it triggers run before the geometry is compared.
    QTest::qWait(20);
    // The controls keep their table positions whatever the window's size.
    QCOMPARE(control<QPushButton>(window, {Group::btnFind, 0}).geometry(), find_at);
    // Every text box gets typed text and then Return; neither reaches a handler.
    for (const auto& entry : panel::kControls) {
      if (entry.kind != panel::ControlKind::TextBox) continue;
      type_into(window, entry.id, "1f");
      press_key(window, Qt::Key_Return);
    }
    window.resize(200, 100);
    QTest::qWait(20);
    QCOMPARE(control<QPushButton>(window, {Group::btnFind, 0}).geometry(), find_at);
    // Neither resize, nor the typing, nor Return made any library call.
    QCOMPARE(panel_->calls(), QStringList());
  }

 private:
  std::unique_ptr<StandInPanel> panel_;
};

// Cases that need results the stand-in library never gives.
class RecordedEventsTest : public QObject {
  Q_OBJECT

 private slots:
  // log_ is cleared before the library that records into it is made, and the panel is built on
  // that library. cleanup tears them down in reverse order.
  void init() {
    log_.clear();
    library_ = std::make_unique<RecordingLibrary>(log_);
    panel_ = std::make_unique<ShownPanel>(*library_);
  }
  void cleanup() {
    // The panel goes first, while the library it was built on still exists.
    panel_.reset();
    library_.reset();
  }

  void findShowsAnyCountInDecimal_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << 0 << "0";
    QTest::newRow("negative") << -1 << "-1";
    QTest::newRow("many") << 1234 << "1234";
  }
  void findShowsAnyCountInDecimal() {
    QFETCH(int, count);
    QFETCH(QString, shown);
    // Only getdevs is forced. The log holds calls without their results, find first.
    library_->getdevs_result = count;
    click_control(panel_->window(), {Group::btnFind, 0});
    QCOMPARE(text_of(panel_->window(), {Group::txtNo, 0}), shown);
    QCOMPARE(log_, (EventLog{"dvn_find(0, 0, 0, 0)", "dvn_getdevs(0, 0, 0, 0)"}));
  }

  void inputShowsPortZeroOnTheRightOfPortOne() {
    // Port 0 of device 0 is set to 0x0A and port 1 to 0xF0, so their values tell which box shows
    // which port.
    library_->set_port(0, 0, 0x0A);
    library_->set_port(0, 1, 0xF0);
    click_control(panel_->window(), {Group::btnInp, 0});
    QCOMPARE(log_,
             (EventLog{"dvn_seldev(0, 0, 0, 0)", "dvn_inp(*, 0, 0, 0)", "dvn_inp(*, 1, 0, 0)"}));
    auto& window = panel_->window();
    // Port 0 goes to txtInpDat(0) and port 1 to txtInpDat(1), each as two upper-case hex digits.
    QCOMPARE(text_of(window, {Group::txtInpDat, 0}), QString("0A"));
    QCOMPARE(text_of(window, {Group::txtInpDat, 1}), QString("F0"));
    // txtInpDat(0) is the right-hand box of the left pair.
    QVERIFY(control<QLineEdit>(window, {Group::txtInpDat, 0}).x() >
            control<QLineEdit>(window, {Group::txtInpDat, 1}).x());
  }

  void inputFromALibraryThatStoresNothingShowsZeros() {
    auto& window = panel_->window();
    type_into(window, {Group::txtInpDat, 2}, "77");
    type_into(window, {Group::txtInpDat, 3}, "77");
    // Set after the typing, so the 77 texts are in place and the click must replace them with 00.
    library_->stores_nothing = true;
    click_control(window, {Group::btnInp, 1});
    QCOMPARE(text_of(window, {Group::txtInpDat, 2}), QString("00"));
    QCOMPARE(text_of(window, {Group::txtInpDat, 3}), QString("00"));
  }

  void outputPassesTheFieldsValuesUnlimited() {
    auto& window = panel_->window();
    type_into(window, {Group::txtOutDat, 0}, "100");
    type_into(window, {Group::txtOutDat, 1}, "ffff");
    click_control(window, {Group::BtnOut, 0});
    // Values are passed on as read from the fields, not cut to a byte: hex 100 goes out as 256,
    // and ffff is logged as -1.
    QCOMPARE(log_,
             (EventLog{"dvn_seldev(0, 0, 0, 0)", "dvn_out(0, 256, 0, 0)", "dvn_out(1, -1, 0, 0)"}));
  }

 private:
  EventLog log_;
  std::unique_ptr<RecordingLibrary> library_;
  std::unique_ptr<ShownPanel> panel_;
};

}  // namespace dalvenix::testing

int main(int argc, char* argv[]) {
  // Two test classes share one executable, so one QApplication serves both and each runs with the
  // same arguments.
  QApplication application(argc, argv);
  dalvenix::testing::WindowEventsTest events;
  dalvenix::testing::RecordedEventsTest recorded;
  // Both classes run even when the first fails. The exit code is 0 only if neither reports a
  // failure.
  const int failed_events = QTest::qExec(&events, argc, argv);
  const int failed_recorded = QTest::qExec(&recorded, argc, argv);
  return failed_events + failed_recorded == 0 ? 0 : 1;
}

#include "window_events_test.moc"
