// On Windows the library is the stand-in for the vendor's: the simulation
// alone, with two boards while DALVENIX_SIM_DEVICES is not set.
#include <memory>

#include "library/simulation.h"
#include "library/sources.h"

namespace dalvenix::library {

std::unique_ptr<BoardSource> make_board_source() { return std::make_unique<Simulation>(2); }

}  // namespace dalvenix::library
