// The boards this build of the library offers, chosen by its platform's file.
#pragma once

#include <memory>

#include "library/board_source.h"

namespace dalvenix::library {

std::unique_ptr<BoardSource> make_board_source();

}  // namespace dalvenix::library
