# Writes Readme.txt in code page 932 with CR LF lines from its UTF-8 source.
# cmake -DSOURCE=... -DOUTPUT=... -P WriteReadme.cmake
file(READ "${SOURCE}" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}.utf8" "${text}")
execute_process(COMMAND iconv -f UTF-8 -t CP932 "${OUTPUT}.utf8"
  OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
file(REMOVE "${OUTPUT}.utf8")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "iconv could not write ${OUTPUT} in code page 932")
endif()
