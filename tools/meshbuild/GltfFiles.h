#pragma once
// The files of a glTF model: the .gltf or .glb itself and the buffers that
// it names by uri, all read through tools/common's whole-file read, so that
// every path goes the same way on every platform.
//
// A uri comes from a downloaded file, so it may only name a file in the
// model's folder or below it: a relative path of names separated by "/",
// without "..", a ":" (a scheme such as http: or file:, a drive letter, a
// Windows stream), a backslash, a control character, an empty name or a
// Windows device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, with
// or without an extension). Data URIs are decoded by tinygltf.
#include "tools/meshbuild/ModelPaths.h"
#include "tools/meshbuild/TinyGltf.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the model's files may hold together: 1 GiB. Far more than any model
// the program draws (a million triangles make a .mesh under 40 MB), and little
// enough that the copies the import makes (tinygltf keeps its own copy of
// every buffer) fit in memory; tinygltf also takes lengths in 32 bits.
constexpr uint64_t kMostModelBytes = uint64_t(1) << 30;

// What is wrong with a buffer's uri, after its percent-escapes are decoded,
// in words that follow "the uri 'X' ", or an empty string.
std::string CheckModelUri(const std::string& uri);

// A uri as a message quotes it: each control character (a zero byte, which
// would end the line early, included) as \xNN.
std::string Printable(const std::string& uri);

// The file access that tinygltf is given: uris checked, reads through
// tools/common within what is left of kMostModelBytes. The first problem is
// kept in `error`, in words that follow the model's name.
struct ModelFileAccess {
    std::string folder;
    bool readsFiles = true;  // false: a uri that names a file is refused
    uint64_t bytesLeft = kMostModelBytes;
    std::string error;
    std::vector<std::string> files;  // every file read, as it was opened
    // Buffers already in memory (a .glb's BIN chunk, long data URIs taken
    // out of the text), served to tinygltf under their names (DataUris.h)
    // and handed over without a copy, counted already as the model's file.
    std::map<std::string, std::vector<unsigned char>> served;

    // Counts `bytes` against the limit; false, with the error set, past it.
    bool Take(uint64_t bytes, const std::string& what);
    // Reads the file that the checked `uri` names, counted against the
    // limit. Returns an empty string or the error, which is also kept.
    std::string ReadUri(const std::string& uri, std::vector<uint8_t>& bytes);
    tinygltf::FsCallbacks Callbacks();
};
