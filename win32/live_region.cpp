#include "win32/live_region.h"

#include <array>
#include <string>

#include "platform/windows_text.h"
#include "win32/win32_error.h"

namespace dalvenix::win32 {
namespace {

// The annotation service and its interface, and UI Automation's LiveSetting
// property as it takes it. MinGW's libraries define none of the three.
constexpr CLSID kAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID kIAccPropServices = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// UI Automation's LiveSetting property, as IAccPropServices takes it.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};

}  // namespace

// Visible, so that readers do not pass it over as hidden, but of no size:
// it paints nothing and no point of the window hits it. No tab stop.
LiveRegion::LiveRegion(HWND parent, HINSTANCE instance, int child_id)
    : window_(CreateWindowExW(
          0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, parent,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(child_id)), instance, nullptr)) {
  if (window_ == nullptr) throw Win32Error("CreateWindowExW (live region)", GetLastError());
  // What is said may hold a field's text as the user typed it.
  make_named_by_its_text(window_);
  annotation_result_ =
      CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIAccPropServices,
                       reinterpret_cast<void**>(services_.GetAddressOf()));
  if (FAILED(annotation_result_)) {
    services_.Reset();
    return;
  }
  VARIANT polite;
  VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = static_cast<LONG>(LiveSetting::Polite);
  annotation_result_ = services_->SetHwndProp(window_, static_cast<DWORD>(OBJID_CLIENT),
                                              CHILDID_SELF, kLiveSettingProperty, polite);
  if (SUCCEEDED(annotation_result_)) live_setting_ = LiveSetting::Polite;
}

LiveRegion::~LiveRegion() {
  if (window_ == nullptr) return;
  if (services_ && live_setting_ && IsWindow(window_)) {
    std::array<MSAAPROPID, 1> properties{kLiveSettingProperty};
    static_cast<void>(services_->ClearHwndProps(window_, static_cast<DWORD>(OBJID_CLIENT),
                                                CHILDID_SELF, properties.data(),
                                                static_cast<int>(properties.size())));
  }
  if (IsWindow(window_)) DestroyWindow(window_);
}

void LiveRegion::say(std::string_view text) {
  if (!SetWindowTextW(window_, widen(text).c_str())) {
    throw Win32Error("SetWindowTextW (live region)", GetLastError());
  }
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, window_, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace dalvenix::win32
