# Paths given on the command line that cannot be what they name are refused with exit 2 and a
# message naming the flag, before anything is read or written; nothing on disk is moved.
# A recording that cannot be written (a full disk) is reported and the exit code says so.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder)
file(WRITE ${WORK}/folder/keep.txt "mine")
set(common --headless --scene demo --frames 5)
set(cases
  "prefs-empty|--prefs|<empty>|--prefs: expected a file name"
  "prefs-folder|--prefs|${WORK}/folder|--prefs ${WORK}/folder: is a folder, not a settings file"
  "input-folder|--input|${WORK}/folder|--input ${WORK}/folder: is a folder, not an input record"
  "record-folder|--record|${WORK}/folder|--record ${WORK}/folder: is a folder")
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 flag)
  list(GET fields 2 value)
  if(value STREQUAL "<empty>")
    set(value "")
  endif()
  list(GET fields 3 expected)
  set(prefs --prefs ${WORK}/${name}.json)
  if(flag STREQUAL "--prefs")
    set(prefs)
  endif()
  execute_process(COMMAND ${EXE} ${common} ${prefs} ${flag} "${value}" OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(FIND "${err}" "${expected}" at)
  if(NOT rc EQUAL 2 OR at EQUAL -1)
    message(FATAL_ERROR "${name}: expected exit 2 and '${expected}', got ${rc}:\n${err}")
  endif()
  if(NOT IS_DIRECTORY ${WORK}/folder OR NOT EXISTS ${WORK}/folder/keep.txt OR EXISTS ${WORK}/folder.corrupt)
    message(FATAL_ERROR "${name}: the folder was moved or changed")
  endif()
endforeach()

# A full disk: every write of the recording fails.
if(EXISTS /dev/full)
  execute_process(COMMAND ${EXE} ${common} --prefs ${WORK}/full.json --record /dev/full
                  OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(FIND "${err}" "/dev/full" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "a recording that cannot be written must be reported and fail the run, got ${rc}:\n${err}")
  endif()
endif()
