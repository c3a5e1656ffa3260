# The program's icon. packaging/icons/dalvenix-test.svg is its one source;
# the build renders the PNGs of the hicolor theme from it with rsvg-convert
# (Debian: librsvg2-bin) and packs the Windows .ico with icotool (icoutils).
#
#   DALVENIX_ICON_SVG          the source, installed as the scalable icon
#   DALVENIX_ICON_PNGS         the rendered PNGs, <size>x<size>/dalvenix-test.png
#                              for each size of DALVENIX_ICON_SIZES, and each
#   DALVENIX_ICON_PNG_<size>   by itself
#   DALVENIX_ICON_ICO          the Windows icon (Windows builds)
# The Qt program carries the PNGs in its resources for its window icon
# (CMakeLists.txt); the Win32 programs carry the .ico (win32/icon.rc).

set(DALVENIX_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/dalvenix-test.svg)
if(NOT DALVENIX_BUILD_QT AND NOT WIN32)
  return()  # no program to carry it
endif()
set(DALVENIX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_dir ${PROJECT_BINARY_DIR}/icons)

find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert, which renders the program's icon, was not found "
                      "(Debian package librsvg2-bin; scripts/setup.sh installs it)")
endif()

set(icon_files "")
foreach(size IN LISTS DALVENIX_ICON_SIZES)
  set(png ${icon_dir}/${size}x${size}/dalvenix-test.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${DALVENIX_ICON_SVG}
    DEPENDS ${DALVENIX_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  set(DALVENIX_ICON_PNG_${size} ${png})
  list(APPEND icon_files ${png})
endforeach()

set(DALVENIX_ICON_PNGS ${icon_files})

if(WIN32)
  find_program(ICOTOOL icotool)
  if(NOT ICOTOOL)
    message(FATAL_ERROR "icotool, which makes the program's Windows icon, was not found "
                        "(Debian package icoutils; scripts/setup.sh installs it)")
  endif()
  # The sizes Windows' guidelines ask of a program's icon; Explorer and the
  # taskbar scale the one nearest to what they need. Every size is kept as
  # PNG inside the .ico, which Windows reads since Vista: the whole icon adds
  # under 6 KB to the program, where bitmaps would add over 100 KB.
  set(DALVENIX_ICON_ICO ${icon_dir}/dalvenix-test.ico)
  set(raw_pngs "")
  foreach(size 16 24 32 48 256)
    list(APPEND raw_pngs --raw=${DALVENIX_ICON_PNG_${size}})
  endforeach()
  add_custom_command(OUTPUT ${DALVENIX_ICON_ICO}
    COMMAND ${ICOTOOL} --create --output=${DALVENIX_ICON_ICO} ${raw_pngs}
    DEPENDS ${icon_files}
    COMMENT "Packing the Windows icon"
    VERBATIM)
  list(APPEND icon_files ${DALVENIX_ICON_ICO})
endif()

add_custom_target(dalvenix_icons ALL DEPENDS ${icon_files})
