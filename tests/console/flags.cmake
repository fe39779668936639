# Flags that name the wrong kind of thing end the run at once with exit 2 and one line saying
# why, instead of running a folder as an empty script or keeping the saved game in memory.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/folder")
file(WRITE "${DIR}/script.mgs" "wait 10\n")

function(expect_refusal message)
  execute_process(COMMAND "${GAME}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${message}" at)
  if(NOT rc EQUAL 2 OR at EQUAL -1)
    message(FATAL_ERROR "${ARGN}: expected exit 2 saying '${message}', got ${rc}:\n${out}\n${err}")
  endif()
endfunction()

set(script --headless --script "${DIR}/script.mgs")
expect_refusal("--script ${DIR}/folder is a folder, not a file" --headless --script "${DIR}/folder")
expect_refusal("--settings ${DIR}/folder is a folder, not a file" ${script} --settings "${DIR}/folder")
# An empty value, quoted so that it reaches the game as an argument of its own.
expect_refusal("--store needs a value" ${script} --store "")
expect_refusal("--settings needs a value" ${script} --settings "")
expect_refusal("--script needs a value" --headless --script "")

# --help states the longest wait.
execute_process(COMMAND "${GAME}" --help RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "at most 3600000 ms")
  message(FATAL_ERROR "--help should state the longest wait:\n${out}")
endif()
