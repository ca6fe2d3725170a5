# The Scilab toolbox's own files in a build of the tree.
#
# The module goes to <root>/lib, where etc/tamri.start looks for it, by
#   cmake --install <build> --component toolbox --prefix <root>
# (builder.sce and `make` do this). Only that command installs it: a
# plain `cmake --install` is for C and C++ users of the solver.
if(TARGET tamri_scilab)
  install(TARGETS tamri_scilab
    LIBRARY DESTINATION lib COMPONENT toolbox EXCLUDE_FROM_ALL)
endif()

# The Scilab macros (macros/*.sci) compiled by genlib into the library
# that the start file loads, for the tests of a developer's build;
# builder.sce does the same for a toolbox-only build.
if(TARGET tamri_scilab AND SCILAB_CLI AND NOT TAMRI_TOOLBOX_ONLY
   AND EXISTS ${PROJECT_SOURCE_DIR}/macros/buildmacros.sce)
  file(GLOB TAMRI_MACROS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/macros/*.sci)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/tamri_macros.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${SCILAB_CLI} -nwni -nb -quit
            -e "exec('${PROJECT_SOURCE_DIR}/macros/buildmacros.sce', -1); exit(0);"
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${TAMRI_MACROS} ${PROJECT_SOURCE_DIR}/macros/buildmacros.sce
    COMMENT "Compiling the Scilab macros (genlib)"
    VERBATIM)
  add_custom_target(tamri_macros ALL DEPENDS ${stamp})
endif()
