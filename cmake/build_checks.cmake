# The build itself as tests: plain builds without our presets, the install
# and the packages. The checks are scripts; this file declares them.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# A fresh plain build of the program and the stand-in library, the way
# someone who builds as CMake users do meets it: on Linux with each build type
# (and none), for Windows with each MinGW toolchain file and no build type.
# PACKAGE: the Debian packages made from it, checked with lintian.
function(add_plain_build_test name build_type toolchain_file targets)
  cmake_parse_arguments(PARSE_ARGV 4 plain "PACKAGE" "" "")
  set(package_arguments "")
  if(plain_PACKAGE)
    set(package_arguments --package --cpack ${CMAKE_CPACK_COMMAND})
  endif()
  add_test(NAME build.plain_${name}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/packaging/check_plain_build.py
            --cmake ${CMAKE_COMMAND} --source-dir ${PROJECT_SOURCE_DIR}
            --binary-dir ${PROJECT_BINARY_DIR}/plain-builds/${name}
            "--build-type=${build_type}" "--toolchain-file=${toolchain_file}"
            "--targets=${targets}" ${package_arguments})
  set_tests_properties(build.plain_${name} PROPERTIES TIMEOUT 900)
endfunction()

if(WIN32)
  foreach(architecture i686 x86_64)
    add_plain_build_test(mingw_${architecture} ""
                         ${PROJECT_SOURCE_DIR}/cmake/mingw-${architecture}.cmake
                         "dalvenix_test_win32;dalvenix")
  endforeach()
else()
  add_plain_build_test(none "" "" "dalvenix-test;dalvenix")
  add_plain_build_test(Debug Debug "" "dalvenix-test;dalvenix")
  add_plain_build_test(Release Release "" "dalvenix-test;dalvenix" PACKAGE)
  add_plain_build_test(RelWithDebInfo RelWithDebInfo "" "dalvenix-test;dalvenix")
endif()

# The install and the packages, made from this build.
if(WIN32)
  set(package_platform windows)
else()
  set(package_platform linux)
endif()
if(TARGET dalvenix-test AND TARGET wm_close_window)
  add_test(NAME build.install
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/install_test.sh ${PROJECT_BINARY_DIR}
            $<TARGET_FILE:wm_close_window>)
  set_tests_properties(build.install PROPERTIES
    ENVIRONMENT_MODIFICATION "DALVENIX_SIM_DEVICES=unset:;DALVENIX_SIM_TRACE=unset:;DISPLAY=unset:"
    TIMEOUT 180)
endif()
add_test(NAME build.packages
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/packaging/check_packages.py
          --cpack ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
          --out ${PROJECT_BINARY_DIR}/package-check --objdump ${CMAKE_OBJDUMP}
          --platform ${package_platform}
          --source-dir ${PROJECT_SOURCE_DIR} --binary-dir ${PROJECT_BINARY_DIR})
set_tests_properties(build.packages PROPERTIES TIMEOUT 600)
