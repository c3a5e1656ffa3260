# Run by cpack after it has made the Debian package: takes out the postinst
# and postrm that CPack writes for any shared object below /usr/lib. They only
# run ldconfig, which a private library in /usr/lib/dalvenix-test does not
# need (it is not in the linker's search path and the program loads it by
# full path), and lintian warns of them (maintscript-calls-ldconfig). CPack
# has no setting to leave them out.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  foreach(script IN ITEMS postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(STRINGS ${tree}/DEBIAN/${script} commands REGEX "^[^#]")
      list(FILTER commands EXCLUDE REGEX "^[ \t]*(set -e|ldconfig)?[ \t]*$")
      if(commands)
        message(FATAL_ERROR "${script} of ${package} does more than run ldconfig: ${commands}")
      endif()
      file(REMOVE ${tree}/DEBIAN/${script})
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
