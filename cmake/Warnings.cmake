# High warnings for the project's own targets; CI turns them into errors.
option(MYGAME_WARNINGS_AS_ERRORS "Treat warnings as errors" OFF)

function(mygame_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(MYGAME_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
