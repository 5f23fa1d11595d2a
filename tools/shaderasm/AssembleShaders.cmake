# Assembles every content/shaders/*.asm into OUTPUT_DIR/<name>.shd.
#   cmake -DSHADERASM=<tool> -DSOURCE_DIR=<dir> -DOUTPUT_DIR=<dir>
#         [-DCOMPARE_DIR=<dir>] [-DEMULATOR=<program that runs the tool>]
#         -P AssembleShaders.cmake
# With COMPARE_DIR, each output must equal COMPARE_DIR/<name>.shd byte for
# byte, and a shipped program without a source is an error too.
cmake_minimum_required(VERSION 3.25)

foreach(variable SHADERASM SOURCE_DIR OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "AssembleShaders.cmake needs -D${variable}=...")
  endif()
endforeach()

file(GLOB sources ${SOURCE_DIR}/*.asm)
list(SORT sources)
if(NOT sources)
  message(FATAL_ERROR "No shader sources in ${SOURCE_DIR}")
endif()
file(MAKE_DIRECTORY ${OUTPUT_DIR})

set(failures "")
set(names "")
foreach(source ${sources})
  get_filename_component(name ${source} NAME_WE)
  list(APPEND names ${name})
  set(output ${OUTPUT_DIR}/${name}.shd)
  execute_process(COMMAND ${EMULATOR} ${SHADERASM} ${source} -o ${output} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND failures "${name}.asm does not assemble")
  elseif(DEFINED COMPARE_DIR)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${output}
                            ${COMPARE_DIR}/${name}.shd RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
      list(APPEND failures "${COMPARE_DIR}/${name}.shd differs from what ${name}.asm assembles to")
    endif()
  endif()
endforeach()

if(DEFINED COMPARE_DIR)
  file(GLOB shipped ${COMPARE_DIR}/*.shd)
  foreach(program ${shipped})
    get_filename_component(name ${program} NAME_WE)
    if(NOT name IN_LIST names)
      list(APPEND failures "${name}.shd has no source in ${SOURCE_DIR}")
    endif()
  endforeach()
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
