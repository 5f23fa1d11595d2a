# Makes the release package with CPack from this build and unzips it, as a
# player would, into DIR/<package name>/; fails when it lacks a part.
#
# usage: cmake -DCPACK_CONFIG=.../CPackConfig.cmake -DDIR=... -DNAME=MyGame-<version>-windows-x64
#              -DSOURCE_DIR=<the repository> [-DMAX_MB=<largest zip in MB>] -P UnpackPackage.cmake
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
file(SIZE ${zip} zip_size)
math(EXPR zip_kb "${zip_size} / 1024")
message(STATUS "${NAME}.zip: ${zip_kb} KB")
if(DEFINED MAX_MB)
  math(EXPR max_size "${MAX_MB} * 1048576")
endif()
if(DEFINED MAX_MB AND zip_size GREATER max_size)
  message(FATAL_ERROR "the package is ${zip_kb} KB, more than ${MAX_MB} MB")
endif()

# The run of the unzipped program shows whether data/ holds what it loads;
# here, the parts that nothing runs.
file(GLOB shader_sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/content/shaders/*.asm)
if(NOT shader_sources)
  message(FATAL_ERROR "no shader sources in ${SOURCE_DIR}/content/shaders")
endif()
foreach(part MyGame.exe README.txt tools/meshbuild.exe tools/texbuild.exe tools/shaderasm.exe
             ${shader_sources} content/scenes/example.scene.lua licenses/Lua.txt licenses/GCC-runtime.txt
             licenses/mingw-w64-runtime.txt licenses/stb.txt licenses/tinyobjloader.txt
             licenses/meshoptimizer.txt licenses/tinygltf.txt licenses/nlohmann-json.txt)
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
if(EXISTS ${DIR}/${NAME}/data/scene.lua)
  message(FATAL_ERROR "the package holds data/scene.lua: the game would not show its own scene")
endif()
foreach(tool meshbuild texbuild shaderasm)
  file(SIZE ${DIR}/${NAME}/tools/${tool}.exe size)
  math(EXPR size "${size} / 1024")
  message(STATUS "tools/${tool}.exe: ${size} KB")
endforeach()
message(STATUS "package unzipped into ${DIR}/${NAME}")
