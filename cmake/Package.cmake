# The release package: build/MyGame-<version>-windows-x64.zip (scripts/package),
# made by CPack from these install rules. It holds the program, the data files
# that it loads, the content tools with the shader sources that data/ is
# assembled from, an example scene file, a README for players and the licences
# of what is linked into the executables.

install(TARGETS MyGame RUNTIME DESTINATION .)
install(TARGETS meshbuild texbuild shaderasm RUNTIME DESTINATION tools)
file(GLOB shader_sources ${PROJECT_SOURCE_DIR}/content/shaders/*.asm)
install(FILES ${shader_sources} DESTINATION content/shaders)
# The example scene, to copy to data/scene.lua (README.txt says how).
install(FILES ${PROJECT_SOURCE_DIR}/content/scenes/example.scene.lua DESTINATION content/scenes)

# Every file that start-up loads, and nothing else (not data/README.md, which
# is for the people who make the content), as the program's own scene lists
# them: the host build's list_scene_files prints them when the package is made.
install(CODE "set(MYGAME_HOST_BUILD_DIR \"${MYGAME_HOST_BUILD_DIR}\")
set(MYGAME_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/SceneFiles.cmake)

set(package_dir ${CMAKE_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/docs/README.txt.in ${package_dir}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${package_dir}/README.txt DESTINATION .)

# Lua's licence: the MIT notice at the end of lua.h in the source tarball.
file(READ ${LUA_SOURCE_DIR}/lua.h lua_header)
string(REGEX MATCH "Copyright \\(C\\) [0-9-]+ Lua\\.org[^\n]*\n(\\*[^\n]*\n)+" lua_notice
       "${lua_header}")
if(NOT lua_notice MATCHES "Permission is hereby granted")
  message(FATAL_ERROR "No licence notice at the end of ${LUA_SOURCE_DIR}/lua.h")
endif()
string(REGEX REPLACE "\n\\*+/?\n$" "\n" lua_notice "${lua_notice}")
string(REGEX REPLACE "\n\\* ?" "\n" lua_notice "${lua_notice}")
file(WRITE ${package_dir}/licenses/Lua.txt
     "Lua 5.2.4, linked into MyGame.exe.\n\n${lua_notice}")

# A Debian package's copyright file, as the package ships it, as the notice
# of what is linked in from it.
function(mygame_package_notice owner name what)
  set(copyright /usr/share/doc/${owner}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "No copyright file of the Debian package ${owner}")
  endif()
  file(READ ${copyright} notice)
  file(WRITE ${package_dir}/licenses/${name}
       "${what}, from the Debian package ${owner}.\n"
       "Its copyright file (/usr/share/doc/${owner}/copyright) follows.\n\n${notice}")
endfunction()

# The C and C++ runtimes are linked in statically, into the program and the
# tools: the notices of the Debian packages that the linked libraries come
# from.
function(mygame_runtime_notice library name what)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(path "${path}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "No Debian package holds ${path}")
  endif()
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  mygame_package_notice(${owner} ${name} "${what}")
endfunction()
mygame_runtime_notice(libstdc++.a GCC-runtime.txt
  "The GCC runtime libraries (libstdc++, libgcc), linked into MyGame.exe and the tools")
mygame_runtime_notice(libmingwex.a mingw-w64-runtime.txt
  "The mingw-w64 C runtime and its POSIX threads library (winpthreads), linked into MyGame.exe and the tools")

# The tools' libraries: stb, tinyobjloader, tinygltf and nlohmann-json from
# the headers of their Debian packages, meshoptimizer from its source tarball, whose licence
# comes with it.
mygame_package_notice(libstb-dev stb.txt
  "stb (stb_image, stb_image_write, stb_dxt), linked into tools/texbuild.exe and tools/meshbuild.exe")
mygame_package_notice(libtinyobjloader-dev tinyobjloader.txt
  "tinyobjloader, linked into tools/meshbuild.exe")
mygame_package_notice(libtinygltf-dev tinygltf.txt
  "tinygltf, linked into tools/meshbuild.exe")
mygame_package_notice(nlohmann-json3-dev nlohmann-json.txt
  "nlohmann-json (JSON for Modern C++), linked into tools/meshbuild.exe")
file(READ ${MESHOPTIMIZER_SOURCE_DIR}/../LICENSE.md meshoptimizer_notice)
file(WRITE ${package_dir}/licenses/meshoptimizer.txt
     "meshoptimizer 0.18, linked into tools/meshbuild.exe, from the pristine sources of Debian's "
     "source package meshoptimizer.\n\n${meshoptimizer_notice}")
install(DIRECTORY ${package_dir}/licenses/ DESTINATION licenses)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME MyGame)
set(CPACK_PACKAGE_VENDOR "My Game Window")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME MyGame-${PROJECT_VERSION}-windows-x64)
# Unzipped, it is one folder of that name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
