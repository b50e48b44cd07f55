# Run by `cmake --install`: writes the desktop entry for the prefix being installed to.
# In: CMAKE_INSTALL_PREFIX, RC_BINDIR, RC_DESKTOP_IN, RC_DESKTOP_OUT.
set(RC_TRY_EXEC "${CMAKE_INSTALL_PREFIX}/${RC_BINDIR}/roadcrew")
if(RC_TRY_EXEC MATCHES "[\"`$\\]")
  message(FATAL_ERROR "the install prefix ${CMAKE_INSTALL_PREFIX} has a quote, dollar or backslash, "
                      "which the desktop entry's Exec line cannot name; choose another prefix")
endif()
# Exec splits its value at spaces unless it is quoted.
set(RC_EXEC "${RC_TRY_EXEC}")
if(RC_EXEC MATCHES "[ \t]")
  set(RC_EXEC "\"${RC_EXEC}\"")
endif()
configure_file("${RC_DESKTOP_IN}" "${RC_DESKTOP_OUT}" @ONLY)
