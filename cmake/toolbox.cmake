# The Scilab toolbox's module in a build of the tree goes to <root>/lib,
# where etc/tamri.start looks for it, by
#   cmake --install <build> --component toolbox --prefix <root>
# (builder.sce and `make` do this). Only that command installs it: a
# plain `cmake --install` is for C and C++ users of the solver.
if(TARGET tamri_scilab)
  install(TARGETS tamri_scilab
    LIBRARY DESTINATION lib COMPONENT toolbox EXCLUDE_FROM_ALL)
endif()
