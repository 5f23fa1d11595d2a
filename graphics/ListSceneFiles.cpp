// list_scene_files: prints, one a line, every file that the program reads
// with its own scene, each once, in the order of its load: what the scene's
// description names (the overlay's files, the meshes, the materials), then
// the programs and textures that each material file names, read as the
// program reads them. Run from the folder that holds data/; the release
// package ships exactly these files (cmake/SceneFiles.cmake). Exit code 1,
// with the material's problem on stderr, when a material file cannot be read.
#include "graphics/MaterialFile.h"
#include "graphics/SceneDescription.h"
#include "settings/LuaSandbox.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main()
{
    const SceneDescription scene = BuiltInScene();
    std::vector<std::string> files = FilesRead(scene);
    const auto add = [&files](NamedFileRole, const std::string& name) {
        if (!name.empty() && std::find(files.begin(), files.end(), name) == files.end())
            files.push_back(name);
    };
    // One state for every material file, as the program shares one.
    lua_State* state = NewScriptState();
    int exitCode = 0;
    for (const std::string& path : scene.materialFiles) {
        const MaterialFileFields fields = ReadMaterialFile(state, path.c_str());
        if (!fields.problem.empty()) {
            std::fprintf(stderr, "list_scene_files: error: %s\n", fields.problem.c_str());
            exitCode = 1;
        }
        ForEachNamedFile(fields, add);
    }
    CloseScriptState(state);
    for (const std::string& file : files)
        std::printf("%s\n", file.c_str());
    return exitCode;
}
