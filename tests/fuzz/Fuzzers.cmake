# Every fuzz target, one line each, read by both sides of the fuzzing: the
# fuzz project (project/) builds NAMEFuzz from NAMEFuzz.cpp here, and the
# host build (CMakeLists.txt here) runs it as the test fuzz.NAME.
#
#   add_fuzzer(NAME LIBS library... SEEDS seed-or-option...)
#
# LIBS are the libraries that the target links: the program's and the
# tools' own, which the fuzz project builds instrumented. SEEDS are folders, or
# FOLDER:SUFFIX for the files of a folder whose names end in SUFFIX, relative
# to the repository's root; an argument that starts with a dash goes to the
# fuzzer as it is (-max_len=N). What regressions/NAME holds is always a seed.
function(add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 fuzzer "" "" "LIBS;SEEDS")
  set(fuzz_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  if(PROJECT_NAME STREQUAL "MyGameFuzz")
    add_executable(${name}Fuzz ${fuzz_dir}/${name}Fuzz.cpp)
    target_link_libraries(${name}Fuzz PRIVATE ${fuzzer_LIBS})
    target_compile_options(${name}Fuzz PRIVATE -fsanitize=fuzzer)
    mygame_warnings(${name}Fuzz)
    target_link_options(${name}Fuzz PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  get_filename_component(root ${fuzz_dir}/../.. ABSOLUTE)
  set(seeds "")
  foreach(seed IN LISTS fuzzer_SEEDS)
    if(seed MATCHES "^-")
      list(APPEND seeds ${seed})
    else()
      list(APPEND seeds ${root}/${seed})
    endif()
  endforeach()
  # The fuzzer and its work folder are named relative to the fuzz build.
  add_test(NAME fuzz.${name}
    COMMAND ${fuzz_dir}/run.sh ${name}Fuzz ${MYGAME_FUZZ_SECONDS} work/${name}
            ${fuzz_dir}/regressions/${name} ${seeds}
    WORKING_DIRECTORY ${fuzz_binary_dir})
  math(EXPR timeout "${MYGAME_FUZZ_SECONDS} + 120")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
endfunction()

# The cat is 700 KB; mutating copies that long would make the runs few.
add_fuzzer(MeshImage LIBS formats SEEDS data:.mesh -max_len=16384)
add_fuzzer(ShaderBytecode LIBS formats
  SEEDS data:.shd tests/fuzz/seeds/shader tests/fixtures/bad-input:.shd)
# The check reads only the header, so the shipped textures are cut short. In
# seeds/dds the texture builder's DXT output (texbuild make wood --size 8
# --format dxt1; make numbers --size 32 --format dxt5), the wood with its
# mip count unflagged and at the loader's bound, and headers whose sizes pass
# 32 bits in each way (width by height, depth, mip chain, cube faces, blocks).
add_fuzzer(DdsHeader LIBS formats SEEDS data:.dds tests/fuzz/seeds/dds -max_len=1024)
# The texture builder's reader decodes every level: cut short, the shipped
# textures give it headers, and the small files of seeds/dds whole textures.
add_fuzzer(DdsDecode LIBS texbuild_core SEEDS data:.dds tests/fuzz/seeds/dds -max_len=4096)
add_fuzzer(IntegerRule LIBS settings SEEDS tests/fuzz/seeds/integer-rule)
add_fuzzer(LuaMessage LIBS settings SEEDS tests/fuzz/seeds/lua-message)
add_fuzzer(ObjImport LIBS meshbuild_core SEEDS tests/fixtures:.obj -max_len=4096)
# The small valid models of the fixtures: a .gltf with a data URI, a .glb, a
# strip under a matrix, a sparse and quantized fan, one compressed with
# meshoptimizer, and a textured cube with its picture inside the .glb, in a
# data URI (JPEG) or named beside it (blue-cube-*), which the fuzzer's
# options read for --texture on some lengths.
add_fuzzer(GltfImport LIBS meshbuild_core SEEDS tests/fixtures:.glb tests/fixtures:.gltf
  -max_len=4096)
# The long data URIs taken out of a .gltf's text before it is parsed, from
# the fixtures' .gltf files (their data URIs are short, and taken here).
add_fuzzer(DataUris LIBS meshbuild_core SEEDS tests/fixtures:.gltf -max_len=4096)
add_fuzzer(ShaderDisassembly LIBS shaderasm_core
  SEEDS data:.shd tests/fuzz/seeds/shader-disassembly)
# Each input is written to a file and run in a fresh state; a script that
# runs on is stopped by the sandbox's clock within the fuzzer's timeout.
add_fuzzer(MaterialFile LIBS graphics
  SEEDS data:.mat.lua tests/fuzz/seeds/material-file -max_len=4096)
add_fuzzer(SceneFile LIBS graphics
  SEEDS content/scenes tests/fuzz/seeds/scene-file -max_len=4096)
