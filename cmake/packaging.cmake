# Installing and packaging the program with the device library.
#
# Windows: dalvenix-test.exe, and the stand-in dalvenix.dll in simulator\,
# out of the program's way, so that the vendor's library is found where it is
# installed; a text on trying the panel with the stand-in, and the licence.
# Linux: both in <prefix>/lib/dalvenix-test, where the program finds the
# library beside itself; <prefix>/bin/dalvenix-test starts it from there.
# Beside them the desktop entry, the icon, the AppStream metainfo, the man
# page, the README and the copyright file.
#
# Components:
#   Runtime   everything but the binaries
#   Stripped  the binaries, stripped, each with a debug link to
#   Debug     .debug/<file>.debug beside them, which gdb finds
#   ArchiveLicense, ArchiveDebugLicense
#             LICENSE.txt at the top of the archives (not installed otherwise)
#   Debian    for the .deb: the binaries as built (CPack's debuginfo support
#             strips them and moves their debug information to the -dbgsym
#             package under /usr/lib/debug/.build-id), changelog.Debian.gz
#             and the lintian override (packaging/lintian/)
# A plain `cmake --install` installs Runtime, Stripped and Debug. The archives
# unpack into one folder, dalvenix-test-<version>-<system>/; the -dbg one
# into the same folder, over the other.

if(WIN32)
  set(program_target dalvenix_test_win32)
  set(ship_destination .)
else()
  set(program_target dalvenix-test)
  set(ship_destination lib/dalvenix-test)
endif()
if(NOT TARGET ${program_target})
  return()
endif()

# Installs a target's file stripped, and its debug information, split off
# after every build of it, into the Debug component; for the Debian package
# the file as built. Libraries are installed without execute permission.
# An optional fifth argument is the folder it goes to, instead of the
# program's.
function(dalvenix_ship target file_name strip_option kind)
  if(ARGC GREATER 4)
    set(ship_destination ${ARGV4})
  endif()
  set(debug_file ${PROJECT_BINARY_DIR}/debug/${file_name}.debug)
  add_custom_command(OUTPUT ${debug_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debug
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    DEPENDS ${target}
    COMMENT "Keeping the debug information of ${file_name} in ${file_name}.debug"
    VERBATIM)
  add_custom_target(${target}_debug_information ALL DEPENDS ${debug_file})
  install(${kind} $<TARGET_FILE:${target}> DESTINATION ${ship_destination} COMPONENT Stripped)
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ship_destination}/${file_name}\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" ${strip_option} \"\${installed}\"
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" \"--add-gnu-debuglink=${debug_file}\"
                            \"\${installed}\"
                    COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT Stripped)
  install(FILES ${debug_file} DESTINATION ${ship_destination}/.debug COMPONENT Debug)
  if(NOT WIN32)
    install(${kind} $<TARGET_FILE:${target}> DESTINATION ${ship_destination} COMPONENT Debian
            EXCLUDE_FROM_ALL)
  endif()
endfunction()

if(WIN32)
  dalvenix_ship(dalvenix_test_win32 dalvenix-test.exe --strip-all PROGRAMS)
  dalvenix_ship(dalvenix dalvenix.dll --strip-unneeded PROGRAMS simulator)
else()
  dalvenix_ship(dalvenix-test dalvenix-test --strip-all PROGRAMS)
  dalvenix_ship(dalvenix libdalvenix.so --strip-unneeded FILES)
endif()

# LICENSE.txt, with CR LF line ends on Windows, as Notepad wants them.
if(WIN32)
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
else()
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt COPYONLY)
endif()
foreach(component IN ITEMS ArchiveLicense ArchiveDebugLicense)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

if(WIN32)
  configure_file(packaging/windows-readme.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT Runtime)
else()
  include(${PROJECT_SOURCE_DIR}/cmake/changelog.cmake)
  set(DALVENIX_APPSTREAM_ID org.dalvenix_test.panel)
  set(generated ${PROJECT_BINARY_DIR}/packaging)
  configure_file(packaging/dalvenix-test.desktop.in ${generated}/dalvenix-test.desktop @ONLY)
  configure_file(packaging/dalvenix-test.metainfo.xml.in
                 ${generated}/${DALVENIX_APPSTREAM_ID}.metainfo.xml @ONLY)
  configure_file(packaging/dalvenix-test.1.in ${generated}/dalvenix-test.1 @ONLY)

  # The man page and the Debian changelog, compressed as Debian wants them:
  # gzip -9, without a name or time stamp in them.
  find_program(GZIP gzip REQUIRED)
  foreach(file IN ITEMS dalvenix-test.1 changelog.Debian)
    add_custom_command(OUTPUT ${generated}/gz/${file}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/gz
      COMMAND ${CMAKE_COMMAND} -E copy ${generated}/${file} ${generated}/gz/${file}
      COMMAND ${GZIP} -9nf ${generated}/gz/${file}
      DEPENDS ${generated}/${file}
      COMMENT "Compressing ${file}"
      VERBATIM)
  endforeach()
  add_custom_target(dalvenix_package_documents ALL
    DEPENDS ${generated}/gz/dalvenix-test.1.gz ${generated}/gz/changelog.Debian.gz)

  install(PROGRAMS packaging/dalvenix-test.sh DESTINATION bin RENAME dalvenix-test
          COMPONENT Runtime)
  install(FILES ${generated}/dalvenix-test.desktop DESTINATION share/applications
          COMPONENT Runtime)
  install(FILES ${generated}/${DALVENIX_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo
          COMPONENT Runtime)
  install(FILES ${DALVENIX_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps
          COMPONENT Runtime)
  foreach(size IN LISTS DALVENIX_ICON_SIZES)
    install(FILES ${DALVENIX_ICON_PNG_${size}}
            DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT Runtime)
  endforeach()
  install(FILES ${generated}/gz/dalvenix-test.1.gz DESTINATION share/man/man1 COMPONENT Runtime)
  install(FILES README.md ${generated}/copyright packaging/boards.conf.example
          DESTINATION share/doc/dalvenix-test COMPONENT Runtime)
  install(FILES ${generated}/gz/changelog.Debian.gz DESTINATION share/doc/dalvenix-test
          COMPONENT Debian EXCLUDE_FROM_ALL)
  install(FILES packaging/lintian/dalvenix-test DESTINATION share/lintian/overrides
          COMPONENT Debian EXCLUDE_FROM_ALL)
endif()

# Packages: cpack --preset <linux|windows-i686>. packaging/cpack_options.cmake
# chooses the components for each generator.
set(CPACK_PACKAGE_NAME dalvenix-test)
set(CPACK_PACKAGE_VERSION ${DALVENIX_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "${DALVENIX_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "${DALVENIX_PRODUCT_NAME} TEST: test panel for ${DALVENIX_PRODUCT_NAME} USB digital I/O boards")
# The long description, in lines short enough for Debian's tools.
set(CPACK_PACKAGE_DESCRIPTION
    "One window finds the attached ${DALVENIX_PRODUCT_NAME} boards and shows how many there
are, reads the two 8-bit ports of board 0 or 1 as two-digit hex, writes two
typed hex values to them, and drives a bar level from 0 to 12 across the 12
lines of a board.

The boards are reached through the vendor's device library. This package
ships a stand-in for it that simulates two boards, so that the panel can be
tried without hardware.")
set(CPACK_PACKAGE_CONTACT "${DALVENIX_AUTHORS} <${DALVENIX_CONTACT}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DALVENIX_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(package_system win32)
  else()
    set(package_system win64)
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  set(package_system linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_GENERATOR TGZ DEB)
endif()

# The archives: the program and its -dbg twin, both unpacking into one folder.
set(package_file dalvenix-test-${DALVENIX_VERSION_TEXT}-${package_system})
set(CPACK_DALVENIX_ARCHIVE_FOLDER ${package_file})
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_RUNTIME_FILE_NAME ${package_file})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${package_file}-dbg)

# The Debian package dalvenix-test_<version>-1 and its -dbgsym package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME dalvenix-test)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_options.cmake)

include(CPack)
