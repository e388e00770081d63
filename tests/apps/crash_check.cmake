# A crash leaves what replays it: a bot run made to crash at input frame 1400 (a signal, an
# abort, and in sanitizer builds a write to freed memory) writes the options, its starting settings and the input so far to a crash file named on
# stderr; --input of that file with the options it states plays the same frames (same state hash
# as the bot's own run cut at that frame) and crashes again at the same frame.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{TMPDIR} ${WORK})
set(settings "{\"DiffData\": 2, \"randomNR\": 3}")
set(hows "1400" "1400:abort")
if(SANITIZE)
  list(APPEND hows "1400:use-after-free")  # a sanitizer's report, not a signal
endif()
foreach(how ${hows})
  file(WRITE ${WORK}/prefs.json "${settings}")
  set(ENV{FIVEDAYS_CRASH_AT_FRAME} ${how})
  execute_process(COMMAND ${EXE} --headless --bot caught --seed 3 --prefs ${WORK}/prefs.json
                  WORKING_DIRECTORY ${WORK} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0 OR NOT err MATCHES "after input frame 1400; wrote ([^\n]*fivedays-crash-[0-9]+\\.input)")
    message(FATAL_ERROR "${how}: expected a crash naming its crash file, got ${rc}:\n${err}")
  endif()
  set(crashfile ${CMAKE_MATCH_1})
  file(STRINGS ${crashfile} header LIMIT_COUNT 1)
  string(JSON n LENGTH "${header}" crash options)
  math(EXPR last "${n} - 1")
  set(options)
  foreach(i RANGE ${last})
    string(JSON o GET "${header}" crash options ${i})
    list(APPEND options ${o})
  endforeach()
  string(JSON diff GET "${header}" crash settings DiffData)
  if(NOT diff EQUAL 2)
    message(FATAL_ERROR "${how}: the crash file does not carry the starting settings:\n${header}")
  endif()

  # The bot's own run cut at that frame, from the same settings, against the replay.
  unset(ENV{FIVEDAYS_CRASH_AT_FRAME})
  file(WRITE ${WORK}/prefs.json "${settings}")
  execute_process(COMMAND ${EXE} --headless --bot caught --seed 3 --prefs ${WORK}/prefs.json --frames 1400 --hash
                  OUTPUT_VARIABLE played ERROR_QUIET)
  execute_process(COMMAND ${EXE} ${options} --input ${crashfile} --frames 1400 --hash
                  OUTPUT_VARIABLE replayed ERROR_VARIABLE replay_err RESULT_VARIABLE rc)
  string(REGEX MATCH "state-hash: [0-9a-f]+" played "${played}")
  string(REGEX MATCH "state-hash: [0-9a-f]+" replayed "${replayed}")
  if(NOT rc EQUAL 0 OR played STREQUAL "" OR NOT played STREQUAL replayed)
    message(FATAL_ERROR "${how}: the replay differs from the run (${played} vs ${replayed}, exit ${rc}):\n${replay_err}")
  endif()
  set(ENV{FIVEDAYS_CRASH_AT_FRAME} ${how})
  execute_process(COMMAND ${EXE} ${options} --input ${crashfile} --frames 1401
                  WORKING_DIRECTORY ${WORK} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0 OR NOT err MATCHES "after input frame 1400; wrote")
    message(FATAL_ERROR "${how}: the replay did not crash again at frame 1400, got ${rc}:\n${err}")
  endif()
  unset(ENV{FIVEDAYS_CRASH_AT_FRAME})
endforeach()
