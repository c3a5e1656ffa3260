# Makes this build's packages with cpack into a scratch folder and checks
# what they hold:
#  - Windows: the ZIP holds exactly the folder dalvenix-test-<version>-win32/
#    with dalvenix-test.exe (stripped, under 300 KB, with its icon, authors
#    and copyright), the stand-in dalvenix.dll, README.txt and LICENSE.txt;
#    the -dbg ZIP the same folder with their debug information;
#  - Linux: the .tar.gz holds the folder dalvenix-test-<version>-linux-<cpu>/
#    with the launcher, the program and the stand-in (stripped), the desktop
#    entry, the icons, the AppStream metainfo, the man page, the README, the
#    copyright file and LICENSE.txt; the -dbg archive the same folder with
#    their debug information. The .deb holds the same under /usr, without
#    LICENSE.txt but with changelog.Debian.gz, names its dependencies and has
#    no maintainer scripts; the -dbgsym package holds the debug information
#    under /usr/lib/debug/.build-id. lintian finds no error or warning in
#    either, desktop-file-validate and appstreamcli none in the desktop entry
#    and the metainfo, and no file carries the source or build folder's path.
#
#   cmake -DCPACK=... -DCONFIG=<build>/CPackConfig.cmake -DOUT=<scratch>
#         -DOBJDUMP=... -DPLATFORM=<windows|linux> -DSOURCE_DIR=... -DBINARY_DIR=...
#         -P check_packages.cmake

cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(fail message)
  list(APPEND failures "${message}")
endmacro()

file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
message(STATUS "${output}")

# The sorted list of files (not folders) in an archive.
function(archive_files archive out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive}
                  RESULT_VARIABLE status OUTPUT_VARIABLE listing)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${archive}")
  endif()
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" entries "${listing}")
  list(FILTER entries EXCLUDE REGEX "/$")
  list(TRANSFORM entries REPLACE "^\\./" "")
  list(SORT entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

macro(expect_files archive)
  archive_files(${archive} found)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    fail("${archive} holds [${found}], expected [${expected}]")
  endif()
endmacro()

function(find_one pattern out)
  file(GLOB matches ${OUT}/${pattern})
  list(LENGTH matches count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package ${pattern} in ${OUT}, found [${matches}]")
  endif()
  set(${out} ${matches} PARENT_SCOPE)
endfunction()

# A shipped file is stripped and points at its debug information.
macro(expect_stripped file)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  get_filename_component(name ${file} NAME)
  if(NOT status EQUAL 0)
    fail("${OBJDUMP} -h ${name} failed")
  elseif(sections MATCHES " \\.debug_")
    fail("${name} still carries debug sections")
  elseif(NOT sections MATCHES " \\.gnu_debuglink ")
    fail("${name} has no debug link")
  endif()
endmacro()

set(unpacked ${OUT}/unpacked)
file(MAKE_DIRECTORY ${unpacked})

# The archives' one folder, from the name of the runtime archive.
macro(archive_folder archive extension)
  get_filename_component(folder ${archive} NAME)
  string(REGEX REPLACE "\\.${extension}$" "" folder "${folder}")
endmacro()

# No file names the source or build folder: the debug information names
# source files relative to them.
macro(expect_no_build_path file)
  get_filename_component(name ${file} NAME)
  foreach(build_path IN ITEMS "${SOURCE_DIR}" "${BINARY_DIR}")
    file(STRINGS ${file} hits LIMIT_COUNT 1 REGEX "${build_path}")
    if(hits)
      fail("${name} records the build machine's path ${build_path}: ${hits}")
    endif()
  endforeach()
endmacro()

# A tool's checks of a file, failing on any error or warning.
macro(expect_clean label)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    fail("${label}:\n${output}")
  else()
    message(STATUS "${label}: clean")
  endif()
endmacro()

if(PLATFORM STREQUAL "windows")
  find_one("dalvenix-test-*-win*-dbg.zip" debug_zip)
  string(REPLACE "-dbg.zip" ".zip" zip "${debug_zip}")
  archive_folder(${zip} zip)
  if(NOT folder MATCHES "^dalvenix-test-[0-9]+\\.[0-9][0-9]-win(32|64)$")
    fail("${zip} is not named dalvenix-test-<version>-win32 or -win64")
  endif()
  expect_files(${zip} ${folder}/README.txt ${folder}/LICENSE.txt ${folder}/dalvenix-test.exe
               ${folder}/dalvenix.dll)
  expect_files(${debug_zip} ${folder}/.debug/dalvenix-test.exe.debug
               ${folder}/.debug/dalvenix.dll.debug ${folder}/LICENSE.txt)
  file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${unpacked})
  file(ARCHIVE_EXTRACT INPUT ${debug_zip} DESTINATION ${unpacked}/dbg)
  set(unpacked ${unpacked}/${folder})
  expect_stripped(${unpacked}/dalvenix-test.exe)
  expect_stripped(${unpacked}/dalvenix.dll)
  foreach(file IN ITEMS dalvenix-test.exe dalvenix.dll .debug/dalvenix-test.exe.debug
                        .debug/dalvenix.dll.debug)
    if(EXISTS ${unpacked}/${file})
      expect_no_build_path(${unpacked}/${file})
    else()
      expect_no_build_path(${OUT}/unpacked/dbg/${folder}/${file})
    endif()
  endforeach()
  file(SIZE ${unpacked}/dalvenix-test.exe program_size)
  message(STATUS "dalvenix-test.exe in the ZIP: ${program_size} bytes")
  if(program_size GREATER 307200)
    fail("dalvenix-test.exe is ${program_size} bytes, more than 300 KB")
  endif()
  file(READ ${unpacked}/LICENSE.txt licence)
  if(NOT licence MATCHES "MIT License" OR NOT licence MATCHES "The DALVENIX TEST authors")
    fail("LICENSE.txt is not the MIT licence of The DALVENIX TEST authors")
  endif()

  # Its icon (resource types 0x3 ICON and 0xE GROUP_ICON) and who made it.
  execute_process(COMMAND ${OBJDUMP} -p ${unpacked}/dalvenix-test.exe OUTPUT_VARIABLE headers
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("${OBJDUMP} -p dalvenix-test.exe failed")
  elseif(NOT headers MATCHES "\n[0-9a-f]+   Entry: ID: 0x000003,"
         OR NOT headers MATCHES "\n[0-9a-f]+   Entry: ID: 0x00000e,")
    fail("dalvenix-test.exe carries no icon")
  endif()
  file(STRINGS ${unpacked}/dalvenix-test.exe wide_strings ENCODING UTF-16LE LENGTH_MINIMUM 3
       REGEX "^[^][]*$")
  foreach(pair IN ITEMS "CompanyName=The DALVENIX TEST authors"
                        "LegalCopyright=Copyright (c) 2026 The DALVENIX TEST authors")
    string(REPLACE "=" ";" key_value "${pair}")
    list(GET key_value 0 key)
    list(GET key_value 1 value)
    list(FIND wide_strings "${key}" at)
    math(EXPR next "${at} + 1")
    list(LENGTH wide_strings count)
    if(at EQUAL -1 OR next EQUAL count)
      fail("the version resource of dalvenix-test.exe has no ${key}")
      continue()
    endif()
    list(GET wide_strings ${next} found)
    if(NOT found STREQUAL value)
      fail("the version resource's ${key} is \"${found}\", expected \"${value}\"")
    endif()
  endforeach()

  file(READ ${unpacked}/README.txt readme)
  if(NOT readme MATCHES "vendor's dalvenix.dll")
    fail("README.txt does not tell how to use the vendor's dalvenix.dll")
  endif()
  if(NOT readme MATCHES "Windows 7 or later")
    fail("README.txt does not say which Windows it needs (Windows 7 or later)")
  endif()
  foreach(text IN ITEMS README.txt LICENSE.txt)
    file(READ ${unpacked}/${text} text_bytes HEX)
    string(REGEX MATCHALL ".." bytes "${text_bytes}")
    list(JOIN bytes " " spaced)
    string(REGEX MATCHALL "0d 0a" crlf "${spaced}")
    list(FILTER bytes INCLUDE REGEX "^0a$")
    list(LENGTH crlf crlf_count)
    list(LENGTH bytes lf_count)
    if(crlf_count EQUAL 0 OR NOT crlf_count EQUAL lf_count)
      fail("${text} does not end its lines with CR LF, as Notepad wants")
    endif()
  endforeach()
else()
  set(icon_files share/icons/hicolor/scalable/apps/dalvenix-test.svg)
  foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND icon_files share/icons/hicolor/${size}x${size}/apps/dalvenix-test.png)
  endforeach()
  set(runtime_files bin/dalvenix-test lib/dalvenix-test/dalvenix-test
      lib/dalvenix-test/libdalvenix.so share/applications/dalvenix-test.desktop
      share/metainfo/org.dalvenix_test.panel.metainfo.xml share/man/man1/dalvenix-test.1.gz
      share/doc/dalvenix-test/README.md share/doc/dalvenix-test/copyright ${icon_files})
  set(debug_files lib/dalvenix-test/.debug/dalvenix-test.debug
      lib/dalvenix-test/.debug/libdalvenix.so.debug)
  find_one("dalvenix-test-*-linux-*-dbg.tar.gz" debug_archive)
  string(REPLACE "-dbg.tar.gz" ".tar.gz" archive "${debug_archive}")
  archive_folder(${archive} tar.gz)
  if(NOT folder MATCHES "^dalvenix-test-[0-9]+\\.[0-9][0-9]-linux-[a-z0-9_]+$")
    fail("${archive} is not named dalvenix-test-<version>-linux-<cpu>")
  endif()
  list(TRANSFORM runtime_files PREPEND "${folder}/" OUTPUT_VARIABLE expected)
  expect_files(${archive} ${expected} ${folder}/LICENSE.txt)
  list(TRANSFORM debug_files PREPEND "${folder}/" OUTPUT_VARIABLE expected)
  expect_files(${debug_archive} ${expected} ${folder}/LICENSE.txt)
  file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpacked})
  file(ARCHIVE_EXTRACT INPUT ${debug_archive} DESTINATION ${unpacked})
  set(tree ${unpacked}/${folder})
  expect_stripped(${tree}/lib/dalvenix-test/dalvenix-test)
  expect_stripped(${tree}/lib/dalvenix-test/libdalvenix.so)
  foreach(file IN LISTS debug_files)
    expect_no_build_path(${tree}/${file})
  endforeach()

  find_program(DPKG_DEB dpkg-deb REQUIRED)
  find_one("dalvenix-test_*.deb" deb)
  find_one("dalvenix-test-dbgsym_*.ddeb" dbgsym)
  execute_process(COMMAND ${DPKG_DEB} --fsys-tarfile ${deb}
                  OUTPUT_FILE ${OUT}/deb.tar COMMAND_ERROR_IS_FATAL ANY)
  list(TRANSFORM runtime_files PREPEND "usr/" OUTPUT_VARIABLE expected)
  expect_files(${OUT}/deb.tar ${expected} usr/share/doc/dalvenix-test/changelog.Debian.gz
               usr/share/lintian/overrides/dalvenix-test)
  set(deb_tree ${OUT}/deb)
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${deb_tree} COMMAND_ERROR_IS_FATAL ANY)
  expect_stripped(${deb_tree}/usr/lib/dalvenix-test/dalvenix-test)
  expect_stripped(${deb_tree}/usr/lib/dalvenix-test/libdalvenix.so)
  file(GLOB scripts RELATIVE ${deb_tree}/DEBIAN ${deb_tree}/DEBIAN/*)
  list(REMOVE_ITEM scripts control md5sums shlibs triggers)
  if(scripts)
    fail("the .deb has maintainer scripts, which nothing needs: ${scripts}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} --contents ${deb} OUTPUT_VARIABLE contents
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT contents MATCHES "-rw-r--r-- [^\n]*/usr/lib/dalvenix-test/libdalvenix.so\n")
    fail("the .deb does not install libdalvenix.so 0644:\n${contents}")
  endif()
  foreach(field_value IN ITEMS "Version=1.00-1" "Section=electronics")
    string(REPLACE "=" ";" pair "${field_value}")
    list(GET pair 0 field)
    list(GET pair 1 value)
    execute_process(COMMAND ${DPKG_DEB} --field ${deb} ${field} OUTPUT_VARIABLE found
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT found STREQUAL value)
      fail("the .deb's ${field} is \"${found}\", expected \"${value}\"")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} Depends OUTPUT_VARIABLE depends
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT depends MATCHES "libqt6widgets6")
    fail("the .deb does not depend on Qt 6 Widgets: ${depends}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} Description OUTPUT_VARIABLE description
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT description MATCHES "\n .*stand-in[^\n]*\n?[^\n]*two boards")
    fail("the .deb's long description does not tell of the stand-in and its two boards:\n"
         "${description}")
  endif()

  # The debug symbols, the Debian way: by build ID, one per shipped binary.
  execute_process(COMMAND ${DPKG_DEB} --fsys-tarfile ${dbgsym}
                  OUTPUT_FILE ${OUT}/dbgsym.tar COMMAND_ERROR_IS_FATAL ANY)
  archive_files(${OUT}/dbgsym.tar dbgsym_files)
  set(debug_ids "")
  foreach(binary IN ITEMS dalvenix-test libdalvenix.so)
    execute_process(COMMAND readelf -n ${deb_tree}/usr/lib/dalvenix-test/${binary}
                    OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
      fail("${binary} in the .deb has no build ID")
      continue()
    endif()
    list(APPEND debug_ids usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
  endforeach()
  list(FILTER dbgsym_files EXCLUDE REGEX "^usr/share/doc/")
  list(SORT debug_ids)
  if(NOT dbgsym_files STREQUAL debug_ids)
    fail("the -dbgsym package holds [${dbgsym_files}], expected [${debug_ids}]")
  endif()
  execute_process(COMMAND ${DPKG_DEB} --field ${dbgsym} Section OUTPUT_VARIABLE section
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT section STREQUAL "debug")
    fail("the -dbgsym package's Section is \"${section}\", expected \"debug\"")
  endif()
  execute_process(COMMAND ${DPKG_DEB} --extract ${dbgsym} ${OUT}/dbgsym COMMAND_ERROR_IS_FATAL ANY)
  foreach(file IN LISTS debug_ids)
    if(EXISTS ${OUT}/dbgsym/${file})
      expect_no_build_path(${OUT}/dbgsym/${file})
    endif()
  endforeach()

  # The ecosystems' own checks.
  find_program(LINTIAN lintian REQUIRED)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  find_program(APPSTREAMCLI appstreamcli REQUIRED)
  foreach(package IN ITEMS ${deb} ${dbgsym})
    get_filename_component(name ${package} NAME)
    expect_clean("lintian ${name}" ${LINTIAN} --fail-on error,warning ${package})
  endforeach()
  foreach(tree IN ITEMS ${tree} ${deb_tree}/usr)
    expect_clean("desktop-file-validate (${tree})" ${DESKTOP_FILE_VALIDATE}
                 ${tree}/share/applications/dalvenix-test.desktop)
    expect_clean("appstreamcli validate (${tree})" ${APPSTREAMCLI} validate --no-net
                 ${tree}/share/metainfo/org.dalvenix_test.panel.metainfo.xml)
  endforeach()
endif()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "The packages are not as shipped:\n  ${report}")
endif()
message(STATUS "The packages are as shipped.")
