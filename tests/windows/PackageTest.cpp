// The release package as a player gets it, unzipped (by the ctest fixture
// that builds it): the executable's version resource and manifest, and the
// program started from the package's folder on a system without D3DX. This
// test program imports nothing from D3DX, so that it starts without it.
#include "testsupport/ProgramRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kPackageFolder = MYGAME_PACKAGE_DIR;
// Built from kPackageFolder and so must stay below it: objects at namespace scope in one file are
// initialized from top to bottom.
const std::string kPackagedProgram = kPackageFolder + "/MyGame.exe";

// Reads one string from the version table for US English (0409) in Unicode (04B0). A missing or
// empty entry comes back as "(none)", so that a failed comparison shows a readable value instead
// of crashing on a null pointer.
std::string VersionString(const std::vector<char>& info, const char* name)
{
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0)
        return "(none)";
    // The length counts the terminating null, which must not enter the string. Zero has already
    // been turned away, so the subtraction cannot wrap round.
    return std::string(value, length - 1);
}

}  // namespace

TEST(Package, TheExecutableNamesItsProductAndVersion)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(kPackagedProgram.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << kPackagedProgram;
    // The pointers that VerQueryValueA gives out lead into this buffer, so it has to outlive them.
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(kPackagedProgram.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The major number fills the high word and the minor one the low word: version 1.2.3 gives
    // 0x00010002 here and 0x00030000 below, where the fourth part has to be zero.
    EXPECT_EQ(fixed->dwFileVersionMS, (MYGAME_VERSION_MAJOR << 16u) | MYGAME_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, MYGAME_VERSION_PATCH << 16u);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(VersionString(info, "ProductName"), "My Game Window");
    EXPECT_EQ(VersionString(info, "ProductVersion"), MYGAME_VERSION);
    EXPECT_EQ(VersionString(info, "FileVersion"), MYGAME_VERSION);
    EXPECT_EQ(VersionString(info, "OriginalFilename"), "MyGame.exe");
    EXPECT_NE(VersionString(info, "FileDescription"), "(none)");
}

TEST(Package, TheManifestDeclaresWindowsVistaTo11AndNoElevation)
{
    // Mapped as data, the image runs no code and has no imports resolved, so it opens here
    // although D3DX is disabled.
    HMODULE image = LoadLibraryExA(kPackagedProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    HRSRC resource = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(resource, nullptr) << "no manifest as resource 1 of type RT_MANIFEST";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, resource)));
    // A resource has no terminating null, so its size is passed along. The copy must come before
    // FreeLibrary, which takes the mapped bytes away.
    const std::string manifest(bytes, SizeofResource(image, resource));
    FreeLibrary(image);

    const struct {
        const char* windows;
        const char* id;
    } systems[] = {
        {"Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"},
        {"7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
        {"8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
        {"8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
        {"10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
    };
    // The search is for exact text: a space before the closing slash or single quotes in the
    // manifest would fail it, although the XML would mean the same.
    for (const auto& system : systems)
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + system.id + "\"/>"),
                  std::string::npos)
            << "Windows " << system.windows << " is not declared";
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

// ctest runs these tests with D3DX disabled through WINEDLLOVERRIDES
// ("d3dx9_43=", Wine's, read from the Unix environment that a program started
// here inherits): as on a Windows machine without the DirectX End-User Runtime.
TEST(Package, WithoutD3dxTheProgramSaysWhatIsMissingAndEnds)
{
    // If the library loaded here, the program would find it too and the rest of the test would
    // prove nothing.
    ASSERT_EQ(LoadLibraryA("d3dx9_43.dll"), nullptr) << "D3DX is not disabled for this test";

    ProgramRun program(kPackageFolder, kPackagedProgram);
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitForExit(60000), static_cast<long>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(program.Window(), nullptr) << "the main window opened";
    // Fatal on a mismatch, because the next line indexes the first box.
    ASSERT_EQ(program.Boxes().size(), 1u);
    const RecordedMessageBox& box = program.Boxes()[0];
    EXPECT_EQ(box.caption, "No D3DX Runtime");
    EXPECT_EQ(box.text,
              "d3dx9_43.dll could not be loaded.\n\n"
              "The game needs the D3DX 9 library that the DirectX End-User Runtime "
              "provides. Install the DirectX End-User Runtime from Microsoft, then "
              "start the game again.");
    EXPECT_EQ(box.owner, nullptr);
}
