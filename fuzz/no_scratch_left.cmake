# Runs the replays named in REPLAYS (program=input pairs joined by "|") with a
# temp folder of their own and fails when they leave anything in it.
file(REMOVE_RECURSE ${TEMP})
file(MAKE_DIRECTORY ${TEMP})
string(REPLACE "|" ";" pairs "${REPLAYS}")
foreach(pair IN LISTS pairs)
  string(REPLACE "=" ";" parts ${pair})
  list(GET parts 0 program)
  list(GET parts 1 input)
  # EMULATOR: a cross build's, running the replay.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${TEMP} ${EMULATOR} ${program} ${input}
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${program} ${input} failed: ${code}")
  endif()
endforeach()
file(GLOB left ${TEMP}/*)
file(REMOVE_RECURSE ${TEMP})
if(left)
  message(FATAL_ERROR "left in the temp folder: ${left}")
endif()
