#!/usr/bin/env bash
# Installs what building and testing the panel needs on Debian 12, as root.
# Packages already present are left alone; nothing is fetched when all are.
#
#   bash scripts/setup.sh          everything the test command needs
#   bash scripts/setup.sh panel    only what building and showing the Linux panel needs
set -euo pipefail

# The program, the stand-in library and the Qt front-end with its Japanese
# texts; Xvfb, xdotool and ImageMagick show it and take its screenshot where
# there is no display.
packages=(
  cmake g++ make binutils
  qt6-base-dev libx11-dev fonts-noto-cjk xvfb xdotool imagemagick
  # the Qt front-end reads the X11 close request itself
  libxcb1-dev
  # the build renders the program's icon from its SVG
  librsvg2-bin
)
if [[ ${1:-} != panel ]]; then
  packages+=(
    # the tests of the core and the stand-in library
    libgtest-dev libgmock-dev procps x11-utils
    # the accessibility test: a D-Bus session with its AT-SPI bus, read from
    # Debian's Python as a screen reader reads it
    dbus at-spi2-core python3-gi gir1.2-atspi-2.0
    # the Orca test: the screen reader itself, speaking through
    # speech-dispatcher, whose generic module writes each text to a file
    orca speech-dispatcher espeak-ng
    # the Debian package: cpack finds the binaries with file and their
    # dependencies with dpkg-shlibdeps
    dpkg-dev file
    # the packages' own checks: Debian policy, the desktop entry, the AppStream
    # metainfo and the man page
    lintian desktop-file-utils appstream man-db
    # sanitizers, fuzzing, static checks and benchmarks
    clang libclang-rt-14-dev clang-tidy clang-format cppcheck python3 libbenchmark-dev time
    # the Windows builds: MinGW-w64 cross compilers, GoogleTest's sources for them
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest
    # the Windows program's icon, packed from the rendered PNGs
    icoutils
    # their tests: both builds under Wine on a virtual X display (the 32-bit
    # one with Wine's 32-bit loader, from Debian's i386 architecture), with the
    # fonts Wine draws its controls and the Japanese texts in
    wine64 wine32:i386 fonts-wine
    # the X extensions Wine's display driver loads when they are there
    libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1 libxfixes3
    # the tests against the real kernel: Debian's kernel booted in QEMU (the
    # kernel, its headers and source are fetched by tests/vm/prepare.sh with
    # apt-get download, not installed) with a static busybox as the
    # initramfs's init, packed with cpio; gpiod's gpioset holds a line there
    qemu-system-x86 busybox-static cpio xz-utils gpiod
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: run as root to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # The 32-bit Wine comes from Debian's i386 architecture, which a new
  # machine has not added yet; apt-get update below then fetches its lists.
  for package in "${missing[@]}"; do
    if [[ $package == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      echo "setup: adding the i386 architecture"
      dpkg --add-architecture i386
    fi
  done
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
