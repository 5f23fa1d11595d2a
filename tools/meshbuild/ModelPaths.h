#pragma once
// The files that a model names, found from the model's own path: a glTF's
// buffers and pictures, an OBJ's .mtl files and their pictures. Portable.
#include <string>

// The folder that a model's uris (and an OBJ's .mtl names) are relative to: the part of `path`
// before its last separator, or an empty string for a file in the working folder.
std::string ModelFolder(const std::string& path);

// The file that `uri` (already checked) names in `folder`, as a message shows
// it and a read opens it. On Windows a folder given with backslashes gets
// backslashes between the uri's names too, so that no name mixes the two.
std::string ModelFilePath(const std::string& folder, const std::string& uri);
