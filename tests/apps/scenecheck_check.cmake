# The checker must fail on broken content and name file and line for each problem.
execute_process(COMMAND ${EXE} ${DIR} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(rc EQUAL 0)
  message(FATAL_ERROR "scenecheck passed broken content:\n${out}")
endif()
foreach(expected
    "scenes/broken.json:4: unknown component type 'Nope'"
    "scenes/broken.json:5: object 'Thing': tag 'NotATag' is not in the project's tag list"
    "scenes/broken.json:6: field 'layer': expected an integer 0..31"
    "project.json: build index 2 is 'Other', expected \"Menu\""
    "project.json: scene 'Missing': no file scenes/missing.json"
    "object 'Mover': its collider moves with a NavAgent but has no Body"
    "object 'Gate': ClipPlayer field 'clips': no clip 'NoSuchClip'"
    "object 'Gate/Leaf': its collider moves with a clip but has no Body")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing '${expected}' in:\n${out}")
  endif()
endforeach()
