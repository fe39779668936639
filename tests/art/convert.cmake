# The converter on a small library: shapes move into pictures and keep their hit geometry; a
# drawn picture is never written over nor drawn twice, shapes new to its class are added to it
# as a group of their own; a second run changes nothing. The result must load as content.
file(REMOVE_RECURSE "${DIR}")
file(COPY "${FIXTURE}/" DESTINATION "${DIR}")
function(run)
  execute_process(COMMAND "${PYTHON}" "${CONVERT}" "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "convert.py failed: ${out}${err}")
  endif()
endfunction()
run()
file(READ "${DIR}/library/a.json" first)
file(READ "${DIR}/art/a/Drawn.svg" drawn)
file(READ "${FIXTURE}/art/a/Drawn.svg" drawnBefore)
string(FIND "${drawnBefore}" "</svg>" end)
string(SUBSTRING "${drawnBefore}" 0 ${end} kept)
string(FIND "${drawn}" "${kept}" at)
string(FIND "${drawn}" "<polygon points=\"0 0 30 0 15 20\" fill=\"#c89050\"/>" added)
if(NOT at EQUAL 0 OR added EQUAL -1)
  message(FATAL_ERROR "the drawn picture was written over, or the new shape not added:\n${drawn}")
endif()
if(NOT EXISTS "${DIR}/art/a/Plain.svg")
  message(FATAL_ERROR "no picture written for Plain")
endif()
foreach(want
    "\"file\": \"art/a/Plain.svg\", \"group\": \"r1\""
    "\"file\": \"art/a/Plain.svg\", \"group\": \"r2\""
    "\"group\": \"glass\""
    "\"file\": \"art/a/Drawn.svg\", \"group\": \"r1\""
    "\"shape\": \"ellipse\", \"x\": 130, \"y\": 20, \"w\": 5, \"h\": 5, \"states\": 2, \"hitOnly\": true"
    "\"shape\": \"line\", \"points\": [0, 60, 100, 60], \"width\": 4, \"hitOnly\": true"
    "\"text\": \"Plain\"")
  string(FIND "${first}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "a.json lacks ${want}:\n${first}")
  endif()
endforeach()
# Painted shapes are gone (the small square's hit lies inside the big one's, so it goes too);
# the lamp group is drawn once.
string(REGEX MATCHALL "\"fill\": \"#" painted "${first}")
string(REGEX MATCHALL "\"x\": 40" square "${first}")
string(REGEX MATCHALL "\"group\": \"lamp\"" lamps "${first}")
list(LENGTH painted paintedCount)
list(LENGTH lamps lampCount)
list(LENGTH square squareCount)
if(NOT paintedCount EQUAL 0 OR NOT lampCount EQUAL 1 OR NOT squareCount EQUAL 0)
  message(FATAL_ERROR "want no fill, one lamp, no square: ${paintedCount}, ${lampCount}, ${squareCount}:\n${first}")
endif()
run()
file(READ "${DIR}/library/a.json" second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "a second run changed a.json:\n${second}")
endif()
execute_process(COMMAND "${SHEET}" --content "${DIR}" --out "${DIR}/sheets" RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the converted library does not load or draw: ${out}${err}")
endif()
