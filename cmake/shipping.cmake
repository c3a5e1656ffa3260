# How the shipped files are compiled and linked. The sanitizer and fuzz
# builds keep their own instrumentation and are left as they are.
if(DALVENIX_SANITIZE OR DALVENIX_FUZZ OR MSVC)
  return()
endif()

# Debug information in every build type, as Debian builds packages: the
# install strips the shipped files and keeps it beside them, in the -dbg
# archives and the -dbgsym package. Release and MinSizeRel add no -g of
# their own, and a debug package without it holds nothing.
add_compile_options(-g)

# Every function and datum in a section of its own, so that the linker drops
# what nothing refers to: most of the statically linked runtimes on Windows.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections)

# No build machine's path in what ships: file names in the debug information
# and in __FILE__ are relative to the source folder, those of generated files
# start with "build/". (The later option wins where both folders match.)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")

if(NOT WIN32)
  # Hardening: stack protection, checked string and memory functions where
  # optimised, symbols bound at start and relocations read-only after it.
  add_compile_options(-fstack-protector-strong)
  add_compile_definitions(
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,now LINKER:-z,relro)
endif()

if(WIN32)
  # Every program and library is for Windows 7 and later (6.1, the oldest
  # supportedOS in the program's manifest), not the linker's NT 4.0.
  add_link_options(LINKER:--major-os-version,6 LINKER:--minor-os-version,1
                   LINKER:--major-subsystem-version,6 LINKER:--minor-subsystem-version,1)
  # The Windows program travels as a ZIP copied onto test benches and must
  # stay small: a Release build is optimised for size rather than CMake's
  # -O3. Its handlers spend nanoseconds beside a USB round trip either way.
  add_compile_options($<$<CONFIG:Release>:-Os>)
endif()
