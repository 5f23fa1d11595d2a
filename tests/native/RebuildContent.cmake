# Rebuilds the shipped meshes, textures and the cat's material and compares
# them with data/ byte for byte, both with the builders' "all" commands and with the one-file
# commands that their "shipped" commands print (from tools/meshbuild/
# ShippedMeshes.cpp and tools/texbuild/ShippedTextures.cpp).
#   cmake -DMESHBUILD=<tool> -DTEXBUILD=<tool> -DDATA_DIR=<dir> -DOUTPUT_DIR=<dir>
#         [-DEMULATOR=<program that runs the tools>] -P RebuildContent.cmake
# With EMULATOR (the Windows build's Wine), the tools are run through it.
cmake_minimum_required(VERSION 3.25)

foreach(variable MESHBUILD TEXBUILD DATA_DIR OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RebuildContent.cmake needs -D${variable}=...")
  endif()
endforeach()

set(all ${OUTPUT_DIR}/all)
set(one ${OUTPUT_DIR}/one)
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${all} ${one})

set(failures "")
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    set(failures "${failures}\n'${ARGN}' failed: ${errors}" PARENT_SCOPE)
  endif()
endfunction()

set(meshbuild ${EMULATOR} ${MESHBUILD})
set(texbuild ${EMULATOR} ${TEXBUILD})
run(${meshbuild} all ${all})
run(${texbuild} all ${all})
# Each printed line is one command as typed in the game's folder: the tool,
# then its arguments, its output a file in data/ (here ${one}/data).
file(MAKE_DIRECTORY ${one}/data)
if(EMULATOR)
  set(syntax WINDOWS_COMMAND)
else()
  set(syntax UNIX_COMMAND)
endif()
foreach(name meshbuild texbuild)
  set(tool ${${name}})
  execute_process(COMMAND ${tool} shipped OUTPUT_VARIABLE commands RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR commands STREQUAL "")
    set(failures "${failures}\n'${tool} shipped' failed")
  endif()
  string(REPLACE "\n" ";" commands "${commands}")
  foreach(command ${commands})
    separate_arguments(words ${syntax} "${command}")
    list(POP_FRONT words printed_tool)
    execute_process(COMMAND ${tool} ${words} WORKING_DIRECTORY ${one}
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      set(failures "${failures}\n'${tool} ${command}' failed: ${errors}")
    endif()
  endforeach()
endforeach()

# Every mesh and texture that data/ ships.
file(GLOB shipped RELATIVE ${DATA_DIR} ${DATA_DIR}/*.mesh ${DATA_DIR}/*.dds)
# The cat's material, which an import's --material replaces, from "all".
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${all}/cat.mat.lua ${DATA_DIR}/cat.mat.lua
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  set(failures "${failures}\n${DATA_DIR}/cat.mat.lua differs from ${all}/cat.mat.lua")
endif()
if(NOT shipped)
  set(failures "${failures}\n${DATA_DIR} holds no .mesh or .dds file")
endif()
foreach(file ${shipped})
  foreach(folder ${all} ${one}/data)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${folder}/${file} ${DATA_DIR}/${file}
                    RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
      set(failures "${failures}\n${DATA_DIR}/${file} differs from ${folder}/${file}")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
