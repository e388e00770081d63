# --dump prints one JSON line per object of that name with its components' fields.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EXE} --headless --scene physics_demo --frames 10 --dump Walker --dump Door
                        --prefs ${WORK}/p.json
                OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "run failed: ${rc}")
endif()
string(REGEX MATCHALL "\n?{[^\n]*}" lines "${out}")
list(LENGTH lines n)
if(NOT n EQUAL 2)
  message(FATAL_ERROR "expected two JSON lines, got ${n}:\n${out}")
endif()
foreach(expected "\"name\":\"Walker\"" "\"type\":\"NavAgent\"" "\"speed\":3.0" "\"pointB\":\"PointB\""
                 "\"name\":\"Door\"" "\"type\":\"DemoDoor\"" "\"closeAfter\":6.0")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing ${expected} in:\n${out}")
  endif()
endforeach()
