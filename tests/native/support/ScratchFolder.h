#pragma once
// A fresh, empty folder for one test under the system's temporary folder,
// named after `prefix`, the running test and this process, and removed with
// everything in it when the object goes.
#include <filesystem>
#include <string>

struct ScratchFolder {
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // A file or folder inside it.
    std::string Path(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};
