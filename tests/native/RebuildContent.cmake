# Rebuilds the shipped meshes and textures and compares them with data/ byte
# for byte, both with the builders' "all" commands and with the one-file
# commands that data/README.md gives.
#   cmake -DMESHBUILD=<tool> -DTEXBUILD=<tool> -DDATA_DIR=<dir> -DOUTPUT_DIR=<dir>
#         -P RebuildContent.cmake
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

run(${MESHBUILD} all ${all})
run(${TEXBUILD} all ${all})
run(${MESHBUILD} cube ${one}/cube.mesh)
run(${MESHBUILD} plane ${one}/plane.mesh)
run(${MESHBUILD} cat ${one}/cat.mesh --seed 7)
run(${TEXBUILD} make wood ${one}/wood.dds --seed 11 --size 256)
run(${TEXBUILD} make stone ${one}/stone.dds --seed 23 --size 512)
run(${TEXBUILD} make fur ${one}/fur.dds --seed 37 --size 256)
run(${TEXBUILD} make logo ${one}/logo.dds)
run(${TEXBUILD} make numbers ${one}/numbers.dds)

foreach(file cube.mesh plane.mesh cat.mesh wood.dds stone.dds fur.dds logo.dds numbers.dds)
  foreach(folder ${all} ${one})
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
