// Prints where a user aims the mouse at a control: the centre of its
// rectangle in the control table, in pixels at 96 DPI from the top-left
// corner of the client area. The program's scripts click there.
//
// Usage: control_point GROUP [MEMBER]   e.g. "control_point btnInp 1" -> "245 88"
#include <cstdio>
#include <string>

#include "panel/control_table.h"
#include "panel/twips.h"

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s GROUP [MEMBER]\n", argv[0]);
    return 2;
  }
  std::string wanted = argv[1];
  if (argc == 3) {
    wanted += '(';
    wanted += argv[2];
    wanted += ')';
  }
  for (const auto& control : dalvenix::panel::kControls) {
    if (dalvenix::panel::control_name(control.id) != wanted) continue;
    const auto pixels = dalvenix::panel::to_pixels(control.twips, dalvenix::panel::kStandardDpi);
    std::printf("%d %d\n", pixels.left + pixels.width / 2, pixels.top + pixels.height / 2);
    return 0;
  }
  std::fprintf(stderr, "control_point: the panel has no control %s\n", wanted.c_str());
  return 2;
}
