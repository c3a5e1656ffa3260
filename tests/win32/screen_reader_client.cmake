# dalvenix_screen_reader_client(<target> <source folder>): the screen reader
# client (screen_reader_client.cpp) for this build's architecture, a GoogleTest
# program that reads dalvenix-test.exe from a process of its own. The
# GoogleTest targets must exist.
function(dalvenix_screen_reader_client target source_dir)
  add_executable(${target}
    ${source_dir}/tests/win32/screen_reader_client.cpp
    ${source_dir}/tests/win32/child_process.cpp
    ${source_dir}/platform/windows_text.cpp
    ${source_dir}/panel/control_table.cpp
    ${source_dir}/win32/win32_error.cpp)
  target_include_directories(${target} PRIVATE ${source_dir} ${source_dir}/tests
                                               ${source_dir}/tests/win32)
  # The table's path comes as an argument; the reader's default is this one.
  target_compile_definitions(${target} PRIVATE
    DALVENIX_SPOKEN_TABLE="${source_dir}/tests/data/spoken.tsv")
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                               _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_link_libraries(${target} PRIVATE GTest::gtest oleacc ole32 oleaut32 uuid user32)
  target_link_options(${target} PRIVATE -municode)
  dalvenix_warnings(${target})
endfunction()
