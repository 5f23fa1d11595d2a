# The libraries of the content tools, as four targets that the tools link on
# both platforms: tools_stb (stb_image, stb_image_write and stb_dxt),
# tools_tinyobjloader, tools_meshoptimizer and tools_tinygltf (its headers
# and nlohmann-json's; its implementation is compiled by meshbuild on both,
# tools/meshbuild/TinyGltf.cpp, configured as meshbuild needs it).
#
# Natively they are Debian's packages. For Windows they are built from
# sources: the headers are copied out of the same Debian packages into one
# folder of the build tree that holds only them (a cross build must never see
# the host's /usr/include), the header-only libraries get their
# implementations compiled here, and meshoptimizer is built from the pristine
# tarball of Debian's source package, fetched as Lua's is.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  find_package(tinyobjloader REQUIRED)
  find_package(meshoptimizer REQUIRED)
  add_library(tools_stb INTERFACE)
  target_link_libraries(tools_stb INTERFACE PkgConfig::STB)
  add_library(tools_tinyobjloader INTERFACE)
  target_link_libraries(tools_tinyobjloader INTERFACE tinyobjloader::tinyobjloader)
  add_library(tools_meshoptimizer INTERFACE)
  target_link_libraries(tools_meshoptimizer INTERFACE meshoptimizer::meshoptimizer)
  find_path(MYGAME_TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
  find_path(MYGAME_NLOHMANN_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
  add_library(tools_tinygltf INTERFACE)
  target_include_directories(tools_tinygltf SYSTEM INTERFACE
    ${MYGAME_TINYGLTF_INCLUDE_DIR} ${MYGAME_NLOHMANN_INCLUDE_DIR})
  return()
endif()

set(TOOL_HEADERS_DIR ${CMAKE_BINARY_DIR}/third-party/include)

# Copies FILES (relative to /usr/include) from the Debian PACKAGE into the
# header folder; a directory is copied whole.
function(mygame_copy_package_headers package)
  execute_process(COMMAND dpkg-query -L ${package} OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The Debian package ${package} is not installed (scripts/setup)")
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(file ${ARGN})
    set(wanted "")
    foreach(path ${listed})
      if(path MATCHES "^/usr/include/(.*)$" AND NOT IS_DIRECTORY ${path})
        set(relative ${CMAKE_MATCH_1})
        if(relative STREQUAL file OR relative MATCHES "^${file}/")
          list(APPEND wanted ${relative})
        endif()
      endif()
    endforeach()
    if(NOT wanted)
      message(FATAL_ERROR "The Debian package ${package} has no /usr/include/${file}")
    endif()
    foreach(relative ${wanted})
      get_filename_component(folder ${relative} DIRECTORY)
      file(COPY /usr/include/${relative} DESTINATION ${TOOL_HEADERS_DIR}/${folder})
    endforeach()
  endforeach()
endfunction()

# stb's headers sit in stb/ in Debian's package, which its pkg-config file
# puts on the include path; tiny_gltf.h includes them without the folder too.
mygame_copy_package_headers(libstb-dev stb/stb_image.h stb/stb_image_write.h stb/stb_dxt.h)
file(GLOB stb_headers ${TOOL_HEADERS_DIR}/stb/*.h)
file(COPY ${stb_headers} DESTINATION ${TOOL_HEADERS_DIR})
file(REMOVE_RECURSE ${TOOL_HEADERS_DIR}/stb)
mygame_copy_package_headers(libtinyobjloader-dev tiny_obj_loader.h)
# For the glTF import: tinygltf and the JSON library that it includes.
mygame_copy_package_headers(libtinygltf-dev tiny_gltf.h)
mygame_copy_package_headers(nlohmann-json3-dev nlohmann)

set(MESHOPTIMIZER_FETCH_DIR ${CMAKE_BINARY_DIR}/_meshoptimizer)
set(MESHOPTIMIZER_SOURCE_DIR ${MESHOPTIMIZER_FETCH_DIR}/meshoptimizer-0.18/src)
if(NOT EXISTS ${MESHOPTIMIZER_SOURCE_DIR}/meshoptimizer.h)
  message(STATUS "Fetching the meshoptimizer 0.18 sources into ${MESHOPTIMIZER_FETCH_DIR}")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-source meshoptimizer
                          meshoptimizer_0.18+dfsg.orig.tar.xz ${MESHOPTIMIZER_FETCH_DIR}
                  RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch the meshoptimizer sources (scripts/fetch-source)")
  endif()
endif()
file(COPY ${MESHOPTIMIZER_SOURCE_DIR}/meshoptimizer.h DESTINATION ${TOOL_HEADERS_DIR})

add_library(tools_stb STATIC ${PROJECT_SOURCE_DIR}/tools/third-party/StbImage.cpp)
target_include_directories(tools_stb SYSTEM PUBLIC ${TOOL_HEADERS_DIR})

add_library(tools_tinyobjloader STATIC
  ${PROJECT_SOURCE_DIR}/tools/third-party/TinyObjLoader.cpp)
target_include_directories(tools_tinyobjloader SYSTEM PUBLIC ${TOOL_HEADERS_DIR})

file(GLOB meshoptimizer_sources ${MESHOPTIMIZER_SOURCE_DIR}/*.cpp)
add_library(tools_meshoptimizer STATIC ${meshoptimizer_sources})
target_include_directories(tools_meshoptimizer SYSTEM PUBLIC ${TOOL_HEADERS_DIR})

add_library(tools_tinygltf INTERFACE)
target_include_directories(tools_tinygltf SYSTEM INTERFACE ${TOOL_HEADERS_DIR})
