# The .def of the D3DX delay-load library lists exactly the D3DX functions
# that the linked program imports. A function missing from it already fails
# the link; this catches one that is listed but no longer called. Reads the
# symbol table of the built (unstripped) executable: the linker leaves the
# delay-import directory of its header empty.
#
# usage: cmake -DNM=... -DEXE=MyGame.exe -DDEF=shell/d3dx9_43.def -P DelayLoadList.cmake
execute_process(COMMAND ${NM} ${EXE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${EXE}")
endif()
string(REGEX MATCHALL "__imp_D3DX[A-Za-z0-9_]+" imported "${symbols}")
list(TRANSFORM imported REPLACE "^__imp_" "")
list(REMOVE_DUPLICATES imported)
list(SORT imported)

file(STRINGS ${DEF} lines)
set(listed)
set(in_exports FALSE)
foreach(line ${lines})
  string(STRIP "${line}" line)
  if(line STREQUAL "EXPORTS")
    set(in_exports TRUE)
  elseif(in_exports AND line MATCHES "^[A-Za-z_]")
    list(APPEND listed ${line})
  endif()
endforeach()
list(SORT listed)

if(NOT imported STREQUAL listed)
  message(FATAL_ERROR "${DEF} lists: ${listed}\nthe program imports: ${imported}")
endif()
message(STATUS "the program imports the ${DEF} list: ${imported}")
