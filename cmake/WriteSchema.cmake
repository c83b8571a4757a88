# Writes OUT from `EXE schema --json`: the component types the content tools check their scenes
# against. OUT is replaced only by a whole, successful run.
execute_process(COMMAND ${EXE} schema --json OUTPUT_FILE ${OUT}.part RESULT_VARIABLE code ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "${EXE} schema --json failed (${code}): ${errors}")
endif()
file(RENAME ${OUT}.part ${OUT})
