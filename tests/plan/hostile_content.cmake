# Content that would hang the start, start an empty game or a room without hotspots is refused
# before play: exit 3, with one line naming the file and the fault.
function(fresh_copy)
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
  file(COPY "${CONTENT}/library" "${CONTENT}/plan" "${CONTENT}/art" DESTINATION "${DIR}")
endfunction()

function(expect_refusal what pattern)
  execute_process(
    COMMAND "${GAME}" --headless --content "${DIR}/library" --script /dev/null
    TIMEOUT 60 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # Nothing but the one line: the refusal comes before the game says anything.
  string(STRIP "${err}" said)
  string(FIND "${said}" "\n" newline)
  if(NOT rc EQUAL 3 OR NOT newline EQUAL -1 OR NOT said MATCHES "^morrowgate: cannot [^\n]*${pattern}")
    message(FATAL_ERROR "${what}: expected exit 3 and one line matching '${pattern}', got ${rc}:\n${err}")
  endif()
endfunction()

fresh_copy()
execute_process(COMMAND mkfifo "${DIR}/plan/zz.json" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
expect_refusal("a fifo in the plan" "plan/zz\\.json: not a regular file")

fresh_copy()
file(MAKE_DIRECTORY "${DIR}/plan/zz.json")
expect_refusal("a folder in the plan" "plan/zz\\.json: not a regular file")

fresh_copy()
file(MAKE_DIRECTORY "${DIR}/library/zz.json")
expect_refusal("a folder in the library" "library/zz\\.json: not a regular file")

fresh_copy()
file(READ "${DIR}/library/shell.json" shell)
string(JSON shell REMOVE "${shell}" classes Ads)
file(WRITE "${DIR}/library/shell.json" "${shell}")
expect_refusal("a library without the root" "library: no class 'Ads', the game's root")

fresh_copy()
file(READ "${DIR}/plan/pickups.json" pickups)
string(JSON pickups SET "${pickups}" pickups 0 class "\"NoSuchClass\"")
file(WRITE "${DIR}/plan/pickups.json" "${pickups}")
expect_refusal("a plan element of a class the library lacks"
  "pickups\\.json: '[^']+' is of class 'NoSuchClass', which the element library lacks")

fresh_copy()
file(READ "${DIR}/plan/hotspots.json" hotspots)
string(JSON hotspots SET "${hotspots}" sets 0 class "\"NoSuchSet\"")
file(WRITE "${DIR}/plan/hotspots.json" "${hotspots}")
expect_refusal("a hotspot set of a class the library lacks"
  "hotspots\\.json: set '[^']+' is of class 'NoSuchSet', which the element library lacks")
file(REMOVE_RECURSE "${DIR}")
