# A content folder whose house plan is missing must refuse to start with one clear line, not let
# a player into rooms whose hotspots open onto nothing.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(COPY "${LIBRARY}" "${ART}" DESTINATION "${DIR}")
execute_process(
  COMMAND "${GAME}" --headless --content "${DIR}/library" --store "${DIR}/store" --script /dev/null
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 3 OR NOT err MATCHES "morrowgate: cannot start the game: [^\n]*no plan folder here")
  message(FATAL_ERROR "expected exit 3 naming the missing plan, got ${rc}:\n${out}\n${err}")
endif()
