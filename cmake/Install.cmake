# What `cmake --install` lays out under the prefix besides the program and its scene files (those
# two are in src/app/CMakeLists.txt, which also tells the program where the scenes lie from bin/):
# the desktop entry and the icon in every size packaging/ draws. Included before src/, so these
# rules run first.
include(GNUInstallDirs)
add_subdirectory(packaging)

# Exec names the installed program, so the entry works for a prefix that is not on PATH. The
# prefix is read at install time, since `cmake --install --prefix` may change it; this runs
# before anything is copied, so a prefix the entry cannot name stops the install cleanly.
install(CODE "
  set(RC_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(RC_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/packaging/roadcrew.desktop.in\")
  set(RC_DESKTOP_OUT \"${PROJECT_BINARY_DIR}/packaging/roadcrew.desktop\")
  include(\"${PROJECT_SOURCE_DIR}/packaging/DesktopEntry.cmake\")
")
foreach(size ${RC_ICON_SIZES})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/icons/${size}x${size}/roadcrew.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

install(FILES ${PROJECT_BINARY_DIR}/packaging/roadcrew.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
