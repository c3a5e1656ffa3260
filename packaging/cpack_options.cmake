# Read by cpack for each generator: which components go into which package.
#
# Archives (tar.gz, ZIP): the program with its licence, and the -dbg twin with
# the debug information; both hold the one folder
# dalvenix-test-<version>-<system>/, the -dbg one unpacked over the other.
# Debian: one package under /usr with the binaries as built, from which CPack
# makes the -dbgsym package, and the Debian changelog.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENTS_ALL Runtime Debian)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/finish_debian_packages.cmake)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_DALVENIX_ARCHIVE_FOLDER})
  set(CPACK_COMPONENTS_ALL Runtime Stripped ArchiveLicense Debug ArchiveDebugLicense)
  set(CPACK_COMPONENT_RUNTIME_GROUP Runtime)
  set(CPACK_COMPONENT_STRIPPED_GROUP Runtime)
  set(CPACK_COMPONENT_ARCHIVELICENSE_GROUP Runtime)
  set(CPACK_COMPONENT_DEBUG_GROUP Debug)
  set(CPACK_COMPONENT_ARCHIVEDEBUGLICENSE_GROUP Debug)
endif()
