// The window's live region, where it says what it has done: unseen, out of
// the tab order, marked polite for UI Automation, and heard through Active
// Accessibility as its name and the live region event.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "msaa.h"
#include "panel_fixture.h"
#include "win32/accessibility.h"
#include "win32/live_region.h"

namespace dalvenix::win32::testing {
namespace {

using Microsoft::WRL::ComPtr;
using panel::Group;

struct Event {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
};
std::vector<Event> g_events;

void CALLBACK record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                     DWORD) {
  g_events.push_back({event, window, object, child});
}

// The live region events of this process, as a screen reader hooks them.
class LiveRegionEvents {
 public:
  LiveRegionEvents()
      : hook_(SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED,
                              nullptr, &record, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT)) {
    g_events.clear();
  }
  ~LiveRegionEvents() {
    if (hook_ != nullptr) UnhookWinEvent(hook_);
  }
  LiveRegionEvents(const LiveRegionEvents&) = delete;
  LiveRegionEvents& operator=(const LiveRegionEvents&) = delete;
  bool set() const { return hook_ != nullptr; }

 private:
  HWINEVENTHOOK hook_;
};

// The pixels of the window's client area as the screen shows them.
std::vector<std::uint32_t> client_pixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const HDC screen = GetDC(window);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(client.right) *
                                    static_cast<std::size_t>(client.bottom));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(client.bottom), pixels.data(), &info,
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return pixels;
}

class LiveRegionTest : public PanelTest {
 protected:
  HWND region() {
    const LiveRegion* live = panel().live_region();
    return live == nullptr ? nullptr : live->hwnd();
  }
  std::string region_name() {
    const ComPtr<IAccessible> object = client_object(region());
    return object == nullptr ? "(no object)" : said_by(*object.Get()).name;
  }

 private:
  ComApartment com_;
};

TEST_F(LiveRegionTest, IsAnUnseenChildAfterTheControlsAndOutOfTheTabOrder) {
  ASSERT_NE(region(), nullptr);
  EXPECT_EQ(GetParent(region()), panel().hwnd());
  EXPECT_EQ(GetWindow(control({Group::Label5, panel::kNoMember}), GW_HWNDNEXT), region());
  RECT rect{};
  GetWindowRect(region(), &rect);
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(rect.bottom - rect.top, 0);
  const LONG style = GetWindowLongW(region(), GWL_STYLE);
  EXPECT_EQ(style & WS_TABSTOP, 0);
  // Shown, so that readers do not pass it over as hidden.
  EXPECT_NE(style & WS_VISIBLE, 0);
  EXPECT_EQ(region_name(), "") << "nothing said yet";
  const ComPtr<IAccessible> object = client_object(region());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(said_by(*object.Get()).role, role_text(ROLE_SYSTEM_STATICTEXT));
}

TEST_F(LiveRegionTest, IsMarkedPoliteForUiAutomation) {
  const LiveRegion* live = panel().live_region();
  ASSERT_NE(live, nullptr);
  // Wine keeps no annotations: its IAccPropServices says E_NOTIMPL.
  if (live->annotation_result() == E_NOTIMPL) {
    GTEST_SKIP() << "this system's IAccPropServices keeps no annotations (E_NOTIMPL)";
  }
  EXPECT_EQ(live->live_setting(), std::optional<LiveSetting>(LiveSetting::Polite))
      << "IAccPropServices answered 0x" << std::hex
      << static_cast<unsigned long>(live->annotation_result());
}

// What the panel says becomes the region's name, with one live region event
// from the region for each saying, the same text again too.
struct Saying {
  const char* label;
  std::vector<std::string> texts;
};

class SayingTexts : public LiveRegionTest, public ::testing::WithParamInterface<Saying> {};

TEST_P(SayingTexts, NamesTheRegionAndRaisesOneEventEach) {
  const LiveRegionEvents events;
  ASSERT_TRUE(events.set());
  for (const std::string& text : GetParam().texts) {
    panel().announce(text);
    pump();
    EXPECT_EQ(region_name(), text);
  }
  pump_until([&] { return g_events.size() >= GetParam().texts.size(); });
  ASSERT_EQ(g_events.size(), GetParam().texts.size());
  for (const Event& event : g_events) {
    EXPECT_EQ(event.window, region());
    EXPECT_EQ(event.object, OBJID_CLIENT);
    EXPECT_EQ(event.child, CHILDID_SELF);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SayingTexts,
    ::testing::Values(Saying{"One", {"Number of devices: 02"}},
                      Saying{"TwoInTurn", {"Number of devices: 02", "Number of devices: 00"}},
                      Saying{"TheSameTwice", {"Number of devices: 02", "Number of devices: 02"}},
                      // A field's text is the user's: an ampersand in it is
                      // no mnemonic and stays in what is said.
                      Saying{"Ampersand", {"OutData written, device 0: port 0 A&B, port 1 &&"}},
                      // "USB未接続", beyond ASCII.
                      Saying{"Japanese", {"USB\xE6\x9C\xAA\xE6\x8E\xA5\xE7\xB6\x9A"}}),
    [](const ::testing::TestParamInfo<Saying>& info) { return info.param.label; });

TEST_F(LiveRegionTest, SayingChangesNothingDrawnAndLeavesTheFocusWhereItIs) {
  SetFocus(control({Group::txtOutDat, 1}));
  pump();
  UpdateWindow(panel().hwnd());
  const std::vector<std::uint32_t> before = client_pixels(panel().hwnd());
  // The picture shows the controls, not one colour.
  ASSERT_FALSE(before.empty());
  EXPECT_NE(std::count(before.begin(), before.end(), before.front()),
            static_cast<std::ptrdiff_t>(before.size()));
  panel().announce("OutData written, device 0: port 0 FF, port 1 0F");
  pump();
  UpdateWindow(panel().hwnd());
  EXPECT_EQ(client_pixels(panel().hwnd()), before);
  EXPECT_EQ(describe(focused()), "txtOutDat(1)");
}

// A reader may keep the region's object after the window has gone: it says
// the window has gone rather than read a dead one, and goes with the
// reader's last reference.
TEST_F(LiveRegionTest, ItsObjectKeptPastTheWindowNeitherDanglesNorLeaks) {
  panel().announce("Number of devices: 2");
  pump();
  ComPtr<IAccessible> kept = client_object(region());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(said_by(*kept.Get()).name, "Number of devices: 2");
  DestroyWindow(panel().hwnd());
  pump();
  ASSERT_EQ(panel().hwnd(), nullptr);
  EXPECT_EQ(panel().live_region(), nullptr);
  IAccessible& object = *kept.Get();
  Bstr name;
  EXPECT_TRUE(FAILED(object.get_accName(self(), name.out())));
  object.AddRef();
  EXPECT_EQ(kept.Reset(), 1U);
  EXPECT_EQ(object.Release(), 0U);
}

// The handlers' results reach the region, with the texts the fields show.
TEST_F(LiveRegionTest, DvnFindsCountIsSaidThroughTheRegion) {
  const LiveRegionEvents events;
  ASSERT_TRUE(events.set());
  click({Group::btnFind, 0});
  pump_until([] { return !g_events.empty(); });
  EXPECT_EQ(g_events.size(), 1U);
  EXPECT_EQ(text({Group::txtNo, 0}), L"2");
  EXPECT_EQ(region_name(), "Number of devices: 2");
}

TEST_F(LiveRegionTest, ABarMovedByKeysSaysWhatWasWritten) {
  const LiveRegionEvents events;
  ASSERT_TRUE(events.set());
  SetFocus(control({Group::hsbVol, 1}));
  press(VK_END);
  pump_until([] { return !g_events.empty(); });
  EXPECT_EQ(g_events.size(), 1U);
  EXPECT_EQ(region_name(), "OutData written, device 1: port 0 FF, port 1 0F");
  EXPECT_EQ(describe(focused()), "hsbVol(1)");
}

}  // namespace
}  // namespace dalvenix::win32::testing
