# cmake -DGZIP=gzip -DIN=file -DOUT=file.gz -P gzip.cmake: compresses IN into
# OUT at the highest level, without the name and time stamp of IN.
execute_process(COMMAND ${GZIP} -9nc ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip ${IN}: ${status}")
endif()
