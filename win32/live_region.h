// Where the panel says what it has just done, for screen readers: a static
// child of no size, so nothing drawn changes, marked for UI Automation as a
// polite live region (LiveSetting through IAccPropServices). Saying a text
// puts it in the static, whose accessible name it becomes, and raises
// EVENT_OBJECT_LIVEREGIONCHANGED, which Narrator and other readers that follow
// live regions speak without the focus moving. Where the system keeps no
// annotations (Windows before 8 ignores LiveSetting; Wine has no UI
// Automation) the name still changes and the event is still raised.
#pragma once

#include <windows.h>

#include <oleacc.h>
#include <wrl/client.h>

#include <optional>
#include <string_view>

#include "win32/accessibility.h"

namespace dalvenix::win32 {

// UI Automation's LiveSetting values for the annotation.
enum class LiveSetting : LONG { Off = 0, Polite = 1, Assertive = 2 };

class LiveRegion {
 public:
  // Makes the static in `parent`, with the child id given, and marks it. COM
  // is set up on this thread for the region's lifetime. Throws Win32Error when
  // the static cannot be made or COM cannot be set up.
  LiveRegion(HWND parent, HINSTANCE instance, int child_id);
  // Takes the annotation back while the static still exists, then destroys it.
  ~LiveRegion();
  LiveRegion(const LiveRegion&) = delete;
  LiveRegion& operator=(const LiveRegion&) = delete;

  // Puts the text (UTF-8) in the region and raises the event. Throws
  // Win32Error when the static refuses the text.
  void say(std::string_view text);

  HWND hwnd() const noexcept { return window_; }
  // The annotation as it was set, or nothing where the system refused it
  // (with its HRESULT in annotation_result()).
  std::optional<LiveSetting> live_setting() const noexcept { return live_setting_; }
  HRESULT annotation_result() const noexcept { return annotation_result_; }

 private:
  ComApartment com_;
  HWND window_ = nullptr;
  Microsoft::WRL::ComPtr<IAccPropServices> services_;
  std::optional<LiveSetting> live_setting_;
  HRESULT annotation_result_ = E_FAIL;
};

}  // namespace dalvenix::win32
