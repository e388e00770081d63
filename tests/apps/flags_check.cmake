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
  "record-folder|--record|${WORK}/folder|--record ${WORK}/folder: is a folder"
  "record-audio-folder|--record-audio|${WORK}/folder|--record-audio ${WORK}/folder: is a folder")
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

# The game's sound recorded: 0.4 s of the demo scene is a stereo WAV of about that length.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null
                        ${EXE} --headless --scene demo --frames 20 --prefs ${WORK}/audio.json --record-audio ${WORK}/heard.wav
                OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  string(FIND "${err}" "no OpenAL loopback" noloop)
  if(noloop EQUAL -1)
    message(FATAL_ERROR "--record-audio failed with ${rc}:\n${err}")
  endif()
else()
  file(SIZE ${WORK}/heard.wav bytes)
  # 44-byte header, then 0.4 s × 44100 frames × 4 bytes
  if(bytes LESS 60000 OR bytes GREATER 80000)
    message(FATAL_ERROR "--record-audio wrote ${bytes} bytes for 0.4 s of sound")
  endif()
  file(READ ${WORK}/heard.wav head LIMIT 4)
  if(NOT head STREQUAL "RIFF")
    message(FATAL_ERROR "--record-audio did not write a WAV file")
  endif()
endif()
