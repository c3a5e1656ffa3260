# What the packages say about the releases and the licence, made at
# configure time by packaging/changelog.py from the one changelog
# (CHANGELOG.md) and the one licence (LICENSE):
#   DALVENIX_RELEASE_DATE          the newest release's date, YYYY-MM-DD
#   DALVENIX_APPSTREAM_RELEASES    its <release> elements for the metainfo
#   <build>/packaging/changelog.Debian   the Debian changelog
#   <build>/packaging/copyright    the Debian copyright file (DEP-5)
# A release without its changelog entry stops the configuration.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
             ${PROJECT_SOURCE_DIR}/packaging/changelog.py)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/changelog.py
          ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_BINARY_DIR}/packaging ${DALVENIX_VERSION_TEXT} ${DALVENIX_AUTHORS}
          ${DALVENIX_CONTACT} ${DALVENIX_COPYRIGHT} ${DALVENIX_HOMEPAGE}
  OUTPUT_VARIABLE DALVENIX_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${problem}")
endif()
file(READ ${PROJECT_BINARY_DIR}/packaging/releases.xml DALVENIX_APPSTREAM_RELEASES)
