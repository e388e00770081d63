# Installs the build into a scratch prefix and starts the installed game from another folder:
# it finds its content in its data folder, never in the working directory. The prefix lies
# outside the source tree, so the game cannot find the source tree's content by walking up.
string(MD5 tag "${BUILD}")
set(WORK "/tmp/fivedays-installcheck-${tag}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/fivedays share/fivedays/content/project.json share/fivedays/content/scenes/Scene.json
          share/applications/fivedays.desktop share/icons/hicolor/128x128/apps/fivedays.png)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND ${WORK}/prefix/bin/fivedays --headless --frames 10 --prefs ${WORK}/prefs.json
                WORKING_DIRECTORY ${WORK}/elsewhere
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game did not start (${rc}):\n${out}\n${err}")
endif()
if(err MATCHES "no content|cannot read|not found")
  message(FATAL_ERROR "the installed game did not find its content:\n${err}")
endif()
# Without its data folder it says so and does not take the working directory's content.
file(REMOVE_RECURSE ${WORK}/prefix/share/fivedays)
file(COPY ${SOURCE}/content DESTINATION ${WORK}/elsewhere)
execute_process(COMMAND ${WORK}/prefix/bin/fivedays --headless --frames 10 --prefs ${WORK}/prefs.json
                WORKING_DIRECTORY ${WORK}/elsewhere
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0 AND NOT err MATCHES "no content")
  message(FATAL_ERROR "with its data folder gone the game still started, from the working directory:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
