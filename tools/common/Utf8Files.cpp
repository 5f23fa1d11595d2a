/*
 * Lets callers name files in UTF-8 on every system. The Windows half converts each name to UTF-16
 * for the wide system calls, and the other half passes the bytes on unchanged. KindOfPath sorts a
 * name without opening it, so that a caller can turn down a pipe or device before an open that
 * might wait; IdentifyFile tells whether two names lead to one file. To replace a file, a caller
 * writes it under TemporaryNameBeside and then moves it into place with RenameUtf8.
 */
#include "tools/common/Utf8Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <process.h>
#include <shellapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

std::wstring Widen(const std::string& text)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    // The first call only measures. Given an explicit length, it counts no terminating zero, so
    // the result needs no trimming.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const wchar_t* text)
{
    // A length of -1 means up to the terminating zero, which is then counted: "abc" measures 4 and
    // is cut back to 3 below. So 1 is an empty text and 0 a failure.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], length, nullptr, nullptr);
    narrow.resize(size_t(length - 1));  // the terminating zero
    return narrow;
}

int ProcessId()
{
    return _getpid();
}

UINT consoleCodePage = 0;

void RestoreConsoleCodePage()
{
    SetConsoleOutputCP(consoleCodePage);
}

}  // namespace

std::FILE* OpenUtf8(const std::string& path, const char* mode)
{
    return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

bool RemoveUtf8(const std::string& path)
{
    return _wremove(Widen(path).c_str()) == 0;
}

std::string RenameUtf8(const std::string& from, const std::string& to)
{
    // _wrename refuses to replace a file; MoveFileExW replaces it in one step.
    if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return std::string();
    wchar_t* reason = nullptr;
    // The system allocates the message, so reason is passed as the address of the pointer and
    // freed with LocalFree. GetLastError is read as an argument, before FormatMessageW can change
    // it.
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&reason), 0, nullptr);
    std::string text = reason ? Narrow(reason) : "error " + std::to_string(GetLastError());
    LocalFree(reason);
    // System messages end in a full stop and a line break; "Access is denied." is cut to "Access
    // is denied" so that it fits inside a one-line error.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

bool IsDeviceOrPipe(const std::string& path)
{
    // Access 0 asks for facts about the file without reading or writing it, and the backup flag is
    // what lets a folder be opened. A name that cannot be opened, such as a missing one, counts as
    // no device.
    HANDLE file =
        CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type != FILE_TYPE_DISK;
}

namespace {

bool IsDeviceNamespace(const std::wstring& fullPath)
{
    return fullPath.size() >= 4 && fullPath[0] == L'\\' && fullPath[1] == L'\\' &&
           (fullPath[2] == L'.' || fullPath[2] == L'?') && fullPath[3] == L'\\';
}

// The full path, which is pure string work: a reserved device name in any
// folder, with any extension, comes back as \\.\NAME by the system's own
// list. Empty when it cannot be made.
std::wstring FullPath(const std::string& path)
{
    const std::wstring wide = Widen(path);
    if (wide.empty())
        return std::wstring();
    // Asked with no buffer, the call returns the size including the terminating zero; when it
    // fills one, it returns the length without it. C:\a.txt gives 9 and then 8, so a second result
    // not below the first means that the path did not fit.
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return std::wstring();
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
    if (written == 0 || written >= length)
        return std::wstring();
    full.resize(written);
    return full;
}

}  // namespace

PathKind KindOfPath(const std::string& path)
{
    const std::wstring full = FullPath(path);
    // Asking a device-namespace path for its attributes can already connect
    // to a pipe.
    if (full.empty() || IsDeviceNamespace(full))
        return PathKind::kOther;
    // From the directory entry, without opening the file; under Wine a Unix
    // FIFO or device node fails here (ERROR_INVALID_PARAMETER).
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        // Only these two errors prove that nothing is there. Any other, such as denied access,
        // gives kOther, so that the name is not taken for a free one.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::kMissing
                                                                              : PathKind::kOther;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return PathKind::kFolder;
    return data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE ? PathKind::kOther : PathKind::kFile;
}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    // Comes before the open below, so that a pipe or a device is never opened just to be compared.
    if (KindOfPath(path) != PathKind::kFile)
        return false;
    // Opened for no access at all: the file's index needs a handle.
    HANDLE file = CreateFileW(FullPath(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION facts = {};
    const bool known = GetFileInformationByHandle(file, &facts) != 0;
    CloseHandle(file);
    if (!known)
        return false;
    identity.volume = facts.dwVolumeSerialNumber;
    // The two 32-bit halves make one number: high 1 and low 2 give 4294967298. An index is unique
    // only within its volume, so both fields are needed to compare files.
    identity.index = uint64_t(facts.nFileIndexHigh) << 32 | facts.nFileIndexLow;
    return true;
}

std::vector<std::string> Utf8Arguments(int, char**)
{
    // Without a console (output to a file or a pipe) this changes nothing.
    consoleCodePage = GetConsoleOutputCP();
    // Zero means no console, and a page that is already UTF-8 needs no change; in both cases no
    // exit handler is registered.
    if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreConsoleCodePage);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return args;
}

#else

namespace {

int ProcessId()
{
    return int(getpid());
}

}  // namespace

std::FILE* OpenUtf8(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

bool RemoveUtf8(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}

std::string RenameUtf8(const std::string& from, const std::string& to)
{
    // POSIX rename replaces an existing file in one step, as the Windows half does through its
    // flag.
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::string() : std::strerror(errno);
}

bool IsDeviceOrPipe(const std::string& path)
{
    struct stat facts;
    // stat follows links, so a link to a device counts as the device. A name that leads nowhere
    // gives false.
    return stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode) && !S_ISDIR(facts.st_mode);
}

PathKind KindOfPath(const std::string& path)
{
    struct stat facts;
    // ENOTDIR comes from a name below a plain file, such as a.txt/b, where nothing can exist.
    // Other failures, such as a folder that may not be searched, give kOther.
    if (stat(path.c_str(), &facts) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kOther;
    if (S_ISDIR(facts.st_mode))
        return PathKind::kFolder;
    return S_ISREG(facts.st_mode) ? PathKind::kFile : PathKind::kOther;
}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    struct stat facts;
    if (stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return false;
    // Inode numbers repeat from one file system to another, so the device number goes with them.
    // Hard links to one file share both and compare equal.
    identity.volume = uint64_t(facts.st_dev);
    identity.index = uint64_t(facts.st_ino);
    return true;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

#endif

std::string TemporaryNameBeside(const std::string& path)
{
    // For out.mesh in process 42 this gives out.mesh.42.part. Staying in the same folder keeps the
    // later rename within one file system. The name depends only on the path and the process, so
    // asking twice gives the same one, and whether it is already taken is not checked.
    return path + "." + std::to_string(ProcessId()) + ".part";
}
