# The files of data/ that the program loads with the built-in scene, read
# from the sources that name them: the scene's description
# (graphics/SceneDescription.cpp: its meshes, materials and overlay textures)
# and the sprite pipeline (its two programs), then the shader programs and
# textures that each of those material files names. What a scene file of
# one's own names is not shipped.
#
# mygame_scene_data_files(<out>): the file names, relative to data/, each once.
function(mygame_scene_data_files out)
  set(named)
  foreach(source graphics/SceneDescription.cpp graphics/SpritePipeline.cpp)
    file(READ ${PROJECT_SOURCE_DIR}/${source} text)
    string(REGEX MATCHALL "\"data/[^\"]+\"" paths "${text}")
    list(APPEND named ${paths})
  endforeach()
  list(TRANSFORM named REPLACE "^\"data/(.*)\"$" "\\1")
  # The optional scene file is looked for, not shipped.
  list(REMOVE_ITEM named scene.lua)
  set(files ${named})
  foreach(name ${named})
    if(name MATCHES "\\.mat\\.lua$")
      file(READ ${PROJECT_SOURCE_DIR}/data/${name} text)
      string(REGEX MATCHALL "[\"']data/[^\"']+[\"']" paths "${text}")
      list(TRANSFORM paths REPLACE "^[\"']data/(.*)[\"']$" "\\1")
      list(APPEND files ${paths})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(name ${files})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/data/${name})
      message(FATAL_ERROR "The built-in scene names data/${name}, which does not exist")
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
