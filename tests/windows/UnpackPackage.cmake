# Makes the release package with CPack from this build and unzips it, as a
# player would, into DIR/<package name>/; fails when it lacks a part.
#
# usage: cmake -DCPACK_CONFIG=.../CPackConfig.cmake -DDIR=... -DNAME=MyGame-<version>-windows-x64
#              -P UnpackPackage.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${CPACK_CONFIG} -B ${DIR}/cpack
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack failed")
endif()
set(zip ${DIR}/cpack/${NAME}.zip)
if(NOT EXISTS ${zip})
  message(FATAL_ERROR "no ${zip}")
endif()
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${DIR})

# The run of the unzipped program shows whether data/ holds what it loads;
# here, the parts that nothing runs.
foreach(part MyGame.exe README.txt licenses/Lua.txt licenses/GCC-runtime.txt
             licenses/mingw-w64-runtime.txt)
  if(NOT EXISTS ${DIR}/${NAME}/${part})
    message(FATAL_ERROR "the package lacks ${part}")
  endif()
  file(SIZE ${DIR}/${NAME}/${part} size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${part} is empty in the package")
  endif()
endforeach()
if(EXISTS ${DIR}/${NAME}/data/README.md)
  message(FATAL_ERROR "the package holds data/README.md, which the program does not load")
endif()
message(STATUS "package unzipped into ${DIR}/${NAME}")
