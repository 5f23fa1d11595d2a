/*
 * Cuts a model's path at its last separator, then joins that folder to the names found in the
 * model; an empty folder leaves a name unchanged.
 */
#include "tools/meshbuild/ModelPaths.h"

std::string ModelFolder(const std::string& path)
{
#ifdef _WIN32
    const size_t slash = path.find_last_of("/\\");
#else
    const size_t slash = path.find_last_of('/');
#endif
    if (slash == std::string::npos)
        return std::string();
    // A separator at position 0 is kept, so "/a.obj" gives "/": an empty result would mean the
    // working folder.
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string ModelFilePath(const std::string& folder, const std::string& uri)
{
    if (folder.empty())
        return uri;
#ifdef _WIN32
    if (folder.find('\\') != std::string::npos) {
        std::string path = folder.back() == '\\' ? folder : folder + '\\';
        for (char c : uri)
            path += c == '/' ? '\\' : c;
        return path;
    }
#endif
    // A folder of "/" gets no second separator: "a.mtl" becomes "/a.mtl".
    return folder + (folder.back() == '/' ? "" : "/") + uri;
}
