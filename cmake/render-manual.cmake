# Renders the manual page as plain text for a Windows folder:
#   cmake -DGROFF=... -DCOL=... -DMANUAL=docs/deskmail.1 -DOUTPUT=DESKMAIL.TXT -P render-manual.cmake
# ASCII only (no typographic quotes or dashes a console font may lack), no
# overstrike emphasis, no hyphenation, spaces instead of tabs, and CRLF line
# ends, so that any Windows viewer shows it as it is.
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -rHY=0 ${MANUAL}
  COMMAND ${COL} -bx
  OUTPUT_VARIABLE text
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "render-manual: ${GROFF} and ${COL} could not render ${MANUAL}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
