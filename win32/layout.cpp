/*
 * Converts the panel's twips geometry into Win32 RECT and SIZE at a given DPI, turning each width
 * and height into right and bottom edges.
 */
#include "win32/layout.h"

#include "panel/twips.h"

namespace dalvenix::win32 {

RECT control_rect(const panel::TwipsRect& twips, UINT dpi) {
  const panel::PixelRect pixels = panel::to_pixels(twips, static_cast<int>(dpi));
  return {pixels.left, pixels.top, pixels.left + pixels.width, pixels.top + pixels.height};
}

SIZE client_size(UINT dpi) {
  const panel::PixelSize size = panel::client_size(static_cast<int>(dpi));
  return {size.width, size.height};
}

}  // namespace dalvenix::win32
