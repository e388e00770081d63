# Component types register themselves from static initialisers, so executables link the engine
# and game libraries whole: nothing a scene file names by type may be dropped by the linker.
function(fivedays_link_whole target)
  set(files "")
  foreach(lib ${ARGN})
    list(APPEND files "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
endfunction()
