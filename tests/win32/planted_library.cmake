# dalvenix_planted_library(<target> <source folder>): the planted dalvenix.dll
# (planted_library.cpp) for this build's architecture, exporting the vendor's
# decorated names of every entry.
function(dalvenix_planted_library target source_dir)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(suffix "@16")  # the internal name of a 32-bit stdcall function
  else()
    set(suffix "")
  endif()
  dvn_write_def(${CMAKE_CURRENT_BINARY_DIR}/${target}.def SUFFIX "${suffix}")
  add_library(${target} SHARED ${source_dir}/tests/win32/planted_library.cpp
                               ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  target_include_directories(${target} PRIVATE ${source_dir})
  set_target_properties(${target} PROPERTIES PREFIX "")
  dalvenix_warnings(${target})
endfunction()
