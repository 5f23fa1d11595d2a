/*
 * Gives a test a private folder to run in and helpers that fill it with files. The constructor
 * remembers the current directory, makes the folder under the build tree and moves the process
 * into it, so relative paths resolve there until the destructor goes back and deletes it.
 */
#include "testsupport/WorkingFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

std::string RepositoryPath(const std::string& relative)
{
    return std::string(MYGAME_SOURCE_DIR) + "/" + relative;
}

std::string ReadFileBytes(const std::string& path, bool* opened)
{
    std::ifstream in(path, std::ios::binary);
    // Taken before the read, so an empty file gives an empty string with true, and a failed open
    // the same string with false.
    if (opened)
        *opened = in.good();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadRepositoryFile(const std::string& relative, bool* opened)
{
    return ReadFileBytes(RepositoryPath(relative), opened);
}

WorkingFolder::WorkingFolder()
{
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    previous_ = current;

    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
    // Parameterized tests have slashes in their names: Sizes/Big.Reads/0 becomes
    // Sizes_Big.Reads_0, one folder instead of three levels.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':')
            c = '_';
    const fs::path base = fs::path(MYGAME_BINARY_DIR) / "test-folders";
    fs::create_directories(base);
    // The process id keeps test programs running side by side apart. Ids come round again, so a
    // folder left under the same name is cleared next.
    fs::path folder = base / (name + "." + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    path_ = folder.string();
    SetCurrentDirectoryA(path_.c_str());
}

WorkingFolder::~WorkingFolder()
{
    // Left first, as Windows does not delete a process's current directory. The error code below
    // keeps a failed removal from throwing out of the destructor.
    SetCurrentDirectoryA(previous_.c_str());
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void WorkingFolder::Write(const std::string& name, const std::string& contents) const
{
    const fs::path file = fs::path(path_) / fs::u8path(name);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

void WorkingFolder::MakeFolder(const std::string& name) const
{
    fs::create_directories(fs::path(path_) / fs::u8path(name));
}

void WorkingFolder::CopyShippedData() const
{
    if (!fs::exists(RepositoryPath("data")))
        return;
    fs::copy(RepositoryPath("data"), fs::path(path_) / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void WorkingFolder::CopyFromRepository(const std::string& source, const std::string& name) const
{
    const fs::path target = fs::path(path_) / fs::u8path(name);
    fs::create_directories(target.parent_path());
    fs::remove(target);  // mingw's copy_file refuses to overwrite, overwrite_existing or not
    fs::copy_file(RepositoryPath(source), target, fs::copy_options::overwrite_existing);
}

bool WorkingFolder::WriteSparse(const std::string& name, const std::string& contents,
                                unsigned long long size) const
{
    Write(name, contents);
    HANDLE file = CreateFileA((fs::path(path_) / name).string().c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // The end goes where the pointer stands, so a size below that of the contents would cut them
    // short.
    const bool extended = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    // CloseHandle stands first so that the handle is closed even when extending failed.
    return CloseHandle(file) && extended;
}
