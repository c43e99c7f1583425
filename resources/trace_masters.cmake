# Writes the two master trace modules from their one text (cmake -P, with
# TEMPLATE, OUT16 and OUT32 set). Lines that start "@16 " or "@32 " belong to that
# module only, "@@ " lines to neither; everything else is copied as it is, with
# CR LF line ends (file(READ) drops the CRs; configure_file writes them again).
  file(REMOVE "${OUT${bits}}.lf")
file(READ "${TEMPLATE}" text)
set(text "\n${text}")
string(REGEX REPLACE "\n@@ [^\n]*" "" text "${text}")
foreach(bits 16 32)
  if(bits STREQUAL "16")
    set(other 32)
  else()
    set(other 16)
  endif()
  string(REGEX REPLACE "\n@${other} [^\n]*" "" module "${text}")
  string(REGEX REPLACE "\n@${bits} " "\n" module "${module}")
  string(SUBSTRING "${module}" 1 -1 module)
  file(WRITE "${OUT${bits}}.lf" "${module}")
  configure_file("${OUT${bits}}.lf" "${OUT${bits}}" @ONLY NEWLINE_STYLE CRLF)
  file(REMOVE "${OUT${bits}}.lf")
endforeach()
