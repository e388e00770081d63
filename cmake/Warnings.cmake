# Strict warnings for our own targets only (third-party headers come in as SYSTEM).
function(fivedays_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 reports -Wrestrict on ordinary std::string concatenation at -O2/-O3 (a known false
    # positive in its inlined char_traits); it is not a finding about our code.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
