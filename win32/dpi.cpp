/*
 * Answers the DPI questions that window layout needs, using the per-DPI system functions when
 * optional_function finds them and the screen's system-wide DPI otherwise. window_dpi supplies the
 * dpi that window_size_for_client uses to size the frame around a client area and that
 * system_message_font uses to size the message font.
 */
#include "win32/dpi.h"

#include "platform/system_functions.h"
#include "win32/win32_error.h"

namespace dalvenix::win32 {
namespace {

// Reads the screen's vertical DPI; a null screen DC or a non-positive answer gives kDefaultDpi
// instead.
UINT system_dpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

}  // namespace

UINT window_dpi(HWND window) {
  const auto get_dpi_for_window = optional_function::GetDpiForWindow();
  if (get_dpi_for_window != nullptr) {
    const UINT dpi = get_dpi_for_window(window);
    // A zero answer, as for a window handle that is not valid, falls through to the system DPI.
    if (dpi != 0) return dpi;
  }
  return system_dpi();
}

SIZE window_size_for_client(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
  const auto adjust_for_dpi = optional_function::AdjustWindowRectExForDpi();
  RECT rect{0, 0, client.cx, client.cy};
  const BOOL adjusted = adjust_for_dpi != nullptr
                            ? adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)
                            : AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  if (!adjusted) throw Win32Error("AdjustWindowRectEx", GetLastError());
  return {rect.right - rect.left, rect.bottom - rect.top};
}

LOGFONTW system_message_font(UINT dpi) {
  const auto parameters_for_dpi = optional_function::SystemParametersInfoForDpi();
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (parameters_for_dpi != nullptr &&
      parameters_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return metrics.lfMessageFont;
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    throw Win32Error("SystemParametersInfoW (SPI_GETNONCLIENTMETRICS)", GetLastError());
  }
  // Sized for the system DPI: scale it to the window's.
  LOGFONTW font = metrics.lfMessageFont;
  // MulDiv rounds; e.g. an lfHeight of -12 at a system DPI of 96 becomes -18 for dpi 144.
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(system_dpi()));
  return font;
}

}  // namespace dalvenix::win32
