# Run at install time (cmake/Package.cmake): installs into data/ every file
# that the program reads with its own scene, as the program's description
# lists them: printed by list_scene_files (graphics/ListSceneFiles.cpp) of the
# host build in MYGAME_HOST_BUILD_DIR, run in MYGAME_SOURCE_DIR. What a scene
# file of one's own names is not shipped.
set(lister ${MYGAME_HOST_BUILD_DIR}/graphics/list_scene_files)
if(NOT MYGAME_HOST_BUILD_DIR OR NOT EXISTS ${lister})
  message(FATAL_ERROR "No list_scene_files in the host build (MYGAME_HOST_BUILD_DIR "
                      "'${MYGAME_HOST_BUILD_DIR}'): build the host preset first")
endif()
execute_process(COMMAND ${lister} WORKING_DIRECTORY ${MYGAME_SOURCE_DIR}
                OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "list_scene_files failed (${failed})")
endif()
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
foreach(path ${listed})
  if(NOT path MATCHES "^data/[^/]+$" OR NOT EXISTS ${MYGAME_SOURCE_DIR}/${path})
    message(FATAL_ERROR "The program's own scene reads ${path}, which is no file of data/")
  endif()
  file(INSTALL ${MYGAME_SOURCE_DIR}/${path} DESTINATION ${CMAKE_INSTALL_PREFIX}/data)
endforeach()
