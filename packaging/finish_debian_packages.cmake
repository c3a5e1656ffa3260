# Run by cpack after it has made the Debian packages, to finish what CPack
# leaves undone (it has no settings for these):
#  - dalvenix-test: takes out the postinst and postrm that CPack writes for
#    any shared object below /usr/lib. They only run ldconfig, which a private
#    library in /usr/lib/dalvenix-test does not need (it is not in the
#    linker's search path; the program loads it by full path), and lintian
#    warns of them (maintscript-calls-ldconfig).
#  - dalvenix-test-dbgsym: CPack's md5sums name the files by the path they
#    had in its staging folder, and the package has no documentation folder.
#    The md5sums are made anew, the debug files are 0644 as data, and
#    /usr/share/doc/dalvenix-test-dbgsym links to dalvenix-test's, whose
#    copyright and changelog cover it, as Debian's own -dbgsym packages do.

# Unpacks a package, runs the rest of the arguments' fix on its tree
# (fix_<kind>) and packs it again in its place.
function(repack package kind)
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  cmake_language(CALL fix_${kind} ${tree} ${package})
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endfunction()

function(fix_program tree package)
  foreach(script IN ITEMS postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(STRINGS ${tree}/DEBIAN/${script} commands REGEX "^[^#]")
      list(FILTER commands EXCLUDE
           REGEX "^[ \t]*(set -e|ldconfig|fi|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then)?[ \t]*$")
      if(commands)
        message(FATAL_ERROR "${script} of ${package} does more than run ldconfig: ${commands}")
      endif()
      file(REMOVE ${tree}/DEBIAN/${script})
    endif()
  endforeach()
endfunction()

function(fix_debug_symbols tree package)
  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  list(SORT debug_files)
  set(md5sums "")
  foreach(file IN LISTS debug_files)
    file(CHMOD ${tree}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${tree}/${file} sum)
    string(APPEND md5sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK dalvenix-test ${tree}/usr/share/doc/dalvenix-test-dbgsym SYMBOLIC)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "^(.*/dalvenix-test)(_[^/]*)\\.deb$")
    repack(${package} program)
    set(debug_symbols "${CMAKE_MATCH_1}-dbgsym${CMAKE_MATCH_2}.ddeb")
    if(NOT EXISTS ${debug_symbols})
      message(FATAL_ERROR "CPack made no ${debug_symbols} beside ${package}")
    endif()
    repack(${debug_symbols} debug_symbols)
  endif()
endforeach()
