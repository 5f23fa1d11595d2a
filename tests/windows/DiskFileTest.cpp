// IsDiskFile on the paths that name no file on disk, under the system's own
// rules for device names, and on the files and folders of a working folder.
// Any of these that is opened instead of refused can wait for ever on a
// device, which ctest's time-out then shows.
#include "files/DiskFile.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DiskFile, TakesOnlyRegularFilesAndNeverOpensADevice)
{
    WorkingFolder folder;
    folder.Write("texture.dds", "DDS ");
    folder.Write("empty.shd", "");
    folder.MakeFolder("data");
    folder.Write("data/cat.mesh", "12345678");
    constexpr int64_t kRefused = -1;  // DiskFileKind::Other
    constexpr int64_t kMissing = -2;
    constexpr int64_t kFolder = -3;
    struct Case {
        std::string path;
        int64_t bytes;  // a file's length, or kRefused or kMissing
    } cases[] = {
        {"texture.dds", 4},
        {"empty.shd", 0},
        {"data/cat.mesh", 8},
        {"data\\cat.mesh", 8},
        {folder.Path() + "\\texture.dds", 4},
        {"data", kFolder},
        {"data\\", kFolder},
        {"missing.dds", kMissing},
        {"", kMissing},
        {"missing/texture.dds", kMissing},
        // Reserved device names, in any folder and with any extension.
        {"AUX", kRefused},
        {"aux", kRefused},
        {"COM1", kRefused},
        {"COM9", kRefused},
        {"LPT1", kRefused},
        {"PRN", kRefused},
        {"NUL", kRefused},
        {"CON", kRefused},
        {"CONIN$", kRefused},
        {"CONOUT$", kRefused},
        {"AUX:", kRefused},
        {"aux.dds", kRefused},
        {"data/COM1.mat.lua", kRefused},
        {"data/nul", kRefused},
        // The device namespace.
        {"\\\\.\\COM1", kRefused},
        {"\\\\.\\pipe\\content", kRefused},
        {"\\\\?\\GLOBALROOT\\Device\\Null", kRefused},
        // A FIFO on the Unix side of Wine, made by the build.
        {MYGAME_FIFO_PATH, kRefused},
    };
    for (const Case& c : cases) {
        uint64_t bytes = 99;
        const DiskFileKind kind = CheckDiskFile(c.path.c_str(), &bytes);
        EXPECT_EQ(IsDiskFile(c.path.c_str()), kind == DiskFileKind::File) << c.path;
        EXPECT_EQ(kind == DiskFileKind::File      ? int64_t(bytes)
                  : kind == DiskFileKind::Missing ? kMissing
                  : kind == DiskFileKind::Folder  ? kFolder
                                                  : kRefused,
                  c.bytes)
            << c.path;
    }
    EXPECT_FALSE(IsDiskFile(nullptr));
}

}  // namespace
