#pragma once
// A fresh, empty working folder for one test, made the current directory
// while it lives and removed afterwards.
#include <string>

class WorkingFolder {
public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Names are UTF-8, relative to the folder.
    // Writes `contents` to a file, relative to the folder.
    void Write(const std::string& name, const std::string& contents) const;
    void MakeFolder(const std::string& name) const;
    // Copies the repository's data/ into the folder, as data/.
    void CopyShippedData() const;
    // Copies one file of the repository (relative to its root) to `name`.
    void CopyFromRepository(const std::string& source, const std::string& name) const;
    // Writes `contents` and then extends the file to `size` bytes with a hole,
    // which takes no room on the disk: files of gigabytes for a test of sizes.
    bool WriteSparse(const std::string& name, const std::string& contents,
                     unsigned long long size) const;

private:
    std::string path_;
    std::string previous_;
};

// A path inside the repository, for reading.
std::string RepositoryPath(const std::string& relative);

// The whole file at `path`, as bytes in a string; empty when it cannot be
// opened, and then *opened (when asked for) is false.
std::string ReadFileBytes(const std::string& path, bool* opened = nullptr);
// ReadFileBytes of a file of the repository, relative to its root.
std::string ReadRepositoryFile(const std::string& relative, bool* opened = nullptr);
