// GPIO chips through the kernel's GPIO character device, version 2 of its
// interface (<linux/gpio.h>, Linux 5.10 or later).
#pragma once

#include <memory>

#include "library/gpio_chip.h"

namespace dalvenix::library {

std::unique_ptr<ChipSystem> make_kernel_chips();

}  // namespace dalvenix::library
