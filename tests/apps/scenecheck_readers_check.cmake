# Files broken the way hostile or careless content is (wrong types, numbers that do not fit,
# nesting past the readers' limit, prefabs inside themselves, names that leave the content
# folder): the checker reports each with file and line and never crashes.
execute_process(COMMAND ${EXE} ${DIR} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "scenecheck exited ${rc} (expected 1: problems found):\n${out}\n${err}")
endif()
foreach(expected
    "animators/Typed.json:2: animator field 'type': expected a text"
    "animators/Typed.json:5: animator field 'param': expected a text"
    "animators/Typed.json:6: animator field 'test': expected a text"
    "clips/Deep.json:2: too deeply nested"
    "prefabs/Loop.json:2: prefab cycle: Loop -> Loop"
    "prefabs/Pong.json:2: prefab cycle: Ping -> Pong -> Ping"
    "prefabs/Ping.json:2: prefab cycle: Pong -> Ping -> Pong"
    "scenes/readers.json:2: field 'layer': expected an integer 0..31"
    "scenes/readers.json:4: field 'path': expected a child path"
    "Animator field 'controller': '../animators/Typed' is not a name inside the content folder")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing '${expected}' in:\n${out}")
  endif()
endforeach()
