# SPDX-License-Identifier: MIT
# cmake -DIN=file -DOUT=file.gz -P Compress.cmake: gzip at the highest level
# with no name or time stamp, so the same text always gives the same bytes.
execute_process(COMMAND gzip -9nc "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${IN}: ${status}")
endif()
