# The windowed game reads its content while the window opens; broken content still refuses to
# start, exit 3 with one line naming the file, before anything plays (and before a missing
# display is reported).
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")

# case name; what happens to the title's picture; the video driver
set(cases
  "unreadable|garbage|dummy"
  "missing|remove|dummy"
  "no display as well|garbage|x11")
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 damage)
  list(GET parts 2 driver)
  set(content "${DIR}/content")
  file(REMOVE_RECURSE "${content}")
  file(COPY "${CONTENT}/library" "${CONTENT}/art" DESTINATION "${content}")
  set(picture "${content}/art/screens/TitleScreen.svg")
  if(damage STREQUAL "garbage")
    file(WRITE "${picture}" "this is no picture\n")
  else()
    file(REMOVE "${picture}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=${driver} SDL_AUDIODRIVER=dummy --unset=DISPLAY
      "${GAME}" --content "${content}/library" --store "${DIR}/store"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  string(REGEX MATCHALL "morrowgate:[^\n]*" lines "${err}")
  list(LENGTH lines count)
  string(FIND "${err}" "TitleScreen.svg" named)
  if(NOT rc EQUAL 3 OR NOT count EQUAL 1 OR named EQUAL -1)
    message(FATAL_ERROR "${name}: expected exit 3 and one line naming TitleScreen.svg, got ${rc}:\n${err}")
  endif()
endforeach()
