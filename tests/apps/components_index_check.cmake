# docs/components.md must be what `scenecheck --list-types` prints for the current source.
execute_process(COMMAND ${EXE} --list-types ${SRC} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenecheck --list-types failed (${rc})")
endif()
file(READ ${SRC}/docs/components.md doc)
if(NOT out STREQUAL doc)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/components.md.new "${out}")
  message(FATAL_ERROR "docs/components.md is out of date: run "
                      "`./build/dev/apps/scenecheck --list-types . > docs/components.md` "
                      "(the current index is in ${CMAKE_CURRENT_BINARY_DIR}/components.md.new)")
endif()
