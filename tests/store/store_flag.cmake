# `morrowgate --headless --store DIR` plays on the SQLite store in DIR: a damaged file there is
# moved aside with one line in the log, and the next run finds a sound, empty store.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(WRITE "${DIR}/morrowgate.db" "these are shopping notes, not a saved game\n")

foreach(run first second)
  execute_process(
    COMMAND "${GAME}" --headless --store "${DIR}" --script "${SCRIPT}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${run} run exited ${rc}:\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "(^|\n)store: " store_lines "${err}")
  list(LENGTH store_lines count)
  if(run STREQUAL "first")
    if(NOT count EQUAL 1 OR NOT err MATCHES "moved it aside to [^\n]*morrowgate\\.db\\.damaged-")
      message(FATAL_ERROR "the first run should report the damaged file once:\n${err}")
    endif()
  elseif(NOT count EQUAL 0)
    message(FATAL_ERROR "the second run should find a sound store:\n${err}")
  endif()
endforeach()

file(GLOB aside "${DIR}/morrowgate.db.damaged-*")
list(LENGTH aside count)
if(NOT count EQUAL 1 OR NOT EXISTS "${DIR}/morrowgate.db")
  message(FATAL_ERROR "expected the database and one damaged copy in ${DIR}")
endif()
