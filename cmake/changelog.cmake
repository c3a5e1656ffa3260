# What the packages say about the releases and the licence, made from the
# one changelog (CHANGELOG.md) and the one licence (LICENSE) at configure
# time:
#   DALVENIX_RELEASE_DATE          the newest release's date, YYYY-MM-DD
#   DALVENIX_APPSTREAM_RELEASES    its <release> elements for the metainfo
#   <build>/packaging/changelog.Debian   the Debian changelog, one entry per
#                                  release, Debian revision 1
#   <build>/packaging/copyright    the Debian copyright file (DEP-5)
# The newest release must be this version: a release without its changelog
# entry stops the configuration.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)

file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines ENCODING UTF-8)
set(release_versions "")
set(debian_changelog "")
set(DALVENIX_APPSTREAM_RELEASES "")
set(entry "")
set(in_release FALSE)

# Ends the release being read: its Debian changelog entry and AppStream
# element.
macro(close_release)
  if(in_release)
    execute_process(COMMAND date --utc --rfc-email --date=${release_date}T12:00:00Z
                    OUTPUT_VARIABLE release_stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR release_stamp STREQUAL "")
      message(FATAL_ERROR "CHANGELOG.md: ${release_date} of release ${release_version} is not a date")
    endif()
    if(entry STREQUAL "")
      message(FATAL_ERROR "CHANGELOG.md: release ${release_version} lists no change")
    endif()
    string(APPEND debian_changelog
      "dalvenix-test (${release_version}-1) unstable; urgency=medium\n\n${entry}\n"
      " -- ${DALVENIX_AUTHORS} <${DALVENIX_CONTACT}>  ${release_stamp}\n\n")
    string(APPEND DALVENIX_APPSTREAM_RELEASES
      "    <release version=\"${release_version}\" date=\"${release_date}\"/>\n")
    set(entry "")
  endif()
endmacro()

foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([0-9]+\\.[0-9]+) - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
    close_release()
    set(release_version ${CMAKE_MATCH_1})
    set(release_date ${CMAKE_MATCH_2})
    list(APPEND release_versions ${release_version})
    if(NOT DEFINED DALVENIX_RELEASE_DATE)
      set(DALVENIX_RELEASE_DATE ${release_date})
    endif()
    set(in_release TRUE)
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is not \"## <version> - <YYYY-MM-DD>\"")
  elseif(in_release AND line MATCHES "^- (.*)$")
    string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
  elseif(in_release AND line MATCHES "^  +(.*)$")
    string(APPEND entry "    ${CMAKE_MATCH_1}\n")
  elseif(in_release AND NOT line STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is neither a change (\"- \") nor its continuation")
  endif()
endforeach()
close_release()
string(REGEX REPLACE "\n+$" "\n" debian_changelog "${debian_changelog}")
string(REGEX REPLACE "\n$" "" DALVENIX_APPSTREAM_RELEASES "${DALVENIX_APPSTREAM_RELEASES}")

list(GET release_versions 0 newest_release)
if(NOT newest_release STREQUAL DALVENIX_VERSION_TEXT)
  message(FATAL_ERROR "CHANGELOG.md: the newest release is ${newest_release}, but this is "
                      "${DALVENIX_VERSION_TEXT}; add its entry at the top")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/changelog.Debian "${debian_changelog}")

# The copyright file: the licence's own text under a DEP-5 header, each line
# indented by one space and empty ones written " .". Debian calls the MIT
# licence "Expat".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" at)
if(at EQUAL -1)
  message(FATAL_ERROR "LICENSE is not the MIT licence this build expects")
endif()
string(SUBSTRING "${licence}" ${at} -1 licence_terms)
string(REGEX REPLACE "\n+$" "" licence_terms "${licence_terms}")
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms "${licence_terms}")
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holder "${DALVENIX_COPYRIGHT}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: dalvenix-test
Upstream-Contact: ${DALVENIX_AUTHORS} <${DALVENIX_CONTACT}>
Source: ${DALVENIX_HOMEPAGE}

Files: *
Copyright: ${copyright_holder}
License: Expat

License: Expat
 ${licence_terms}
")
