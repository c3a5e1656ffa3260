# Programs built on Linux look for the device library in their own folder
# first (RUNPATH $ORIGIN), as the Windows loader does by itself.
function(dalvenix_search_own_folder target)
  if(NOT WIN32)
    set_target_properties(${target} PROPERTIES BUILD_RPATH "\$ORIGIN" INSTALL_RPATH "\$ORIGIN")
    target_link_options(${target} PRIVATE "LINKER:--enable-new-dtags")
  endif()
endfunction()
