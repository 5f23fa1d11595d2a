# Runs the same commands with the Linux tools and with their Windows build
# (through Wine) and compares what they write byte for byte: the shipped
# textures in DXT1 and DXT5, a PNG and Apple's CgBI PNG converted, the OBJ
# and glTF fixtures imported (with their pictures as textures and a material
# file), a preview drawn.
#   cmake -DEMULATOR=<Wine> -DWINDOWS_TOOLS=<dir> -DLINUX_TOOLS=<dir> -DFIXTURES_DIR=<dir>
#         -DOUTPUT_DIR=<dir> -P ToolsMatchLinux.cmake
# Each tools folder holds meshbuild/ and texbuild/ as the build makes them.
cmake_minimum_required(VERSION 3.25)

foreach(variable EMULATOR WINDOWS_TOOLS LINUX_TOOLS FIXTURES_DIR OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ToolsMatchLinux.cmake needs -D${variable}=...")
  endif()
endforeach()
foreach(tool meshbuild texbuild)
  if(NOT EXISTS ${LINUX_TOOLS}/${tool}/${tool})
    message(FATAL_ERROR "No Linux ${tool} in ${LINUX_TOOLS}: build the host preset first")
  endif()
endforeach()

set(linux ${OUTPUT_DIR}/linux)
set(windows ${OUTPUT_DIR}/windows)
file(REMOVE_RECURSE ${OUTPUT_DIR})
# A material file goes into a data folder, as the program finds it.
file(MAKE_DIRECTORY ${linux}/data ${windows}/data)

# A plain PNG, made by the Linux tools: the logo's first level.
execute_process(COMMAND ${LINUX_TOOLS}/texbuild/texbuild make logo ${OUTPUT_DIR}/logo.dds
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LINUX_TOOLS}/texbuild/texbuild topng ${OUTPUT_DIR}/logo.dds
                        ${OUTPUT_DIR}/logo.png COMMAND_ERROR_IS_FATAL ANY)

# Each entry: the tool, then its arguments, with @ for the fixtures' folder
# and % for the inputs' folder; outputs are plain names in the working folder.
set(commands
  "texbuild make wood wood-dxt1.dds --seed 11 --size 256 --format dxt1"
  "texbuild make stone stone-dxt1.dds --seed 23 --size 512 --format dxt1"
  "texbuild make fur fur-dxt1.dds --seed 37 --size 256 --format dxt1"
  "texbuild make wood wood-dxt5.dds --seed 11 --size 256 --format dxt5"
  "texbuild make stone stone-dxt5.dds --seed 23 --size 512 --format dxt5"
  "texbuild make fur fur-dxt5.dds --seed 37 --size 256 --format dxt5"
  "texbuild make logo logo-dxt5.dds --format dxt5"
  "texbuild make numbers numbers-dxt5.dds --format dxt5"
  "texbuild convert %/logo.png logo.dds"
  "texbuild convert %/logo.png logo-png-dxt5.dds --format dxt5"
  "texbuild convert @/cgbi.png cgbi.dds"
  "texbuild topng %/logo.dds logo-level2.png --level 2"
  "meshbuild obj @/cube.obj cube.mesh --scale 0.5 --offset 0,1,0 --color 1,0,0"
  "meshbuild obj @/cube-no-normals.obj cube-no-normals.mesh"
  "meshbuild obj @/keyhole-ring.obj keyhole-ring.mesh"
  "meshbuild obj @/pentagon.obj pentagon.mesh"
  "meshbuild obj @/zup-pyramid.obj zup-pyramid.mesh --up z --fit --rotate-y 30"
  "meshbuild gltf @/square-data-uri.gltf square-data-uri.mesh --fit"
  "meshbuild gltf @/strip-under-a-matrix.glb strip-under-a-matrix.mesh"
  "meshbuild gltf @/quantized-sparse-fan.glb quantized-sparse-fan.mesh --rotate-y 30"
  "meshbuild gltf @/meshopt.glb meshopt.mesh --color 1,0,0"
  "meshbuild gltf @/blue-cube-embedded-png.glb data/blue-cube.mesh --fit --texture data/blue-cube.dds --material data/blue-cube.mat.lua"
  "meshbuild gltf @/blue-cube-data-uri-jpeg.gltf blue-cube-jpeg.mesh --texture blue-cube-jpeg.dds --format dxt1"
  "meshbuild obj @/blue-cube.obj blue-cube-obj.mesh --texture blue-cube-obj.dds --format dxt5"
  "meshbuild cat cat-seed-3.mesh --seed 3"
  "meshbuild plane plane-8.mesh --size 12 --repeats 3 --cells 8"
  "meshbuild preview cat-preview.png --size 96x72 --eye 0,1,-6 --draw cat-seed-3.mesh %/logo.dds 0,0,0")

set(failures "")
foreach(entry ${commands})
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(POP_FRONT parts tool)
  list(TRANSFORM parts REPLACE "^@" "${FIXTURES_DIR}")
  list(TRANSFORM parts REPLACE "^%" "${OUTPUT_DIR}")
  foreach(side linux windows)
    if(side STREQUAL linux)
      set(program ${LINUX_TOOLS}/${tool}/${tool})
    else()
      set(program ${EMULATOR} ${WINDOWS_TOOLS}/${tool}/${tool}.exe)
    endif()
    execute_process(COMMAND ${program} ${parts} WORKING_DIRECTORY ${${side}}
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      string(APPEND failures "\n${side}: '${tool} ${parts}' failed: ${errors}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE written RELATIVE ${linux} ${linux}/*)
# One file a command, and one more for each --texture and --material.
list(LENGTH commands expected)
foreach(entry ${commands})
  string(REGEX MATCHALL "--texture |--material " extras "${entry}")
  list(LENGTH extras more)
  math(EXPR expected "${expected} + ${more}")
endforeach()
list(LENGTH written count)
if(NOT count EQUAL expected)
  string(APPEND failures "\nthe Linux tools wrote ${count} files for ${expected} commands")
endif()
foreach(file ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${linux}/${file} ${windows}/${file}
                  RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    string(APPEND failures "\n${file}: the Windows tools' differs from the Linux tools'")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
