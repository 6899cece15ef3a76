# What `cmake --install` of the Windows build gives: one folder that the sysop
# copies beside the board, holding deskmail.exe, PKZIP.EXE and PKUNZIP.EXE
# side by side (the program finds its archivers in its own directory) and the
# manual as text, DESKMAIL.TXT. Included from the top CMakeLists.txt before
# the tools, so that their install rules land in the same flat folder.
if(NOT WIN32)
  return()
endif()

# Programs go into the folder itself, not a bin/ under it.
set(CMAKE_INSTALL_BINDIR . CACHE PATH "Where the Windows programs are installed")

# The manual page rendered at build time on the building (Linux) host.
find_program(DESKMAIL_GROFF groff)
find_program(DESKMAIL_COL col)
if(NOT DESKMAIL_GROFF OR NOT DESKMAIL_COL)
  message(FATAL_ERROR "The Windows build renders its manual with groff and col (groff-base, bsdextrautils)")
endif()
set(deskmail_manual_text ${CMAKE_BINARY_DIR}/DESKMAIL.TXT)
add_custom_command(
  OUTPUT ${deskmail_manual_text}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${DESKMAIL_GROFF} -DCOL=${DESKMAIL_COL}
          -DMANUAL=${CMAKE_SOURCE_DIR}/docs/deskmail.1 -DOUTPUT=${deskmail_manual_text}
          -P ${CMAKE_SOURCE_DIR}/cmake/render-manual.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/deskmail.1 ${CMAKE_SOURCE_DIR}/cmake/render-manual.cmake
  COMMENT "Rendering the manual as DESKMAIL.TXT")
add_custom_target(deskmail_manual_text ALL DEPENDS ${deskmail_manual_text})
install(FILES ${deskmail_manual_text} DESTINATION .)
