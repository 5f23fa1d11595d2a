/*
 * Wraps file calls and the command line so that callers hold names in UTF-8 only. The Windows half
 * converts with Widen and Narrow around the wide calls, while the other half passes names on
 * unchanged; TemporaryNameBeside is shared and needs only ProcessId from either half.
 * Utf8Arguments also switches the console's output code page on Windows, so it belongs at the
 * start of a tool, before any output.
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
    // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const wchar_t* text)
{
    // A length of -1 means up to and including the terminating zero: "ab" measures 3, an empty
    // text 1, and a failure 0.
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

// Global because an atexit handler takes no arguments.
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
    // With ALLOCATE_BUFFER the call stores a pointer to its own buffer in `reason`, hence the cast
    // and the LocalFree below. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are
    // given for them.
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&reason), 0, nullptr);
    std::string text = reason ? Narrow(reason) : "error " + std::to_string(GetLastError());
    LocalFree(reason);
    // System messages usually end in a full stop and a line break, which would split the one-line
    // error this text goes into.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

bool IsDeviceOrPipe(const std::string& path)
{
    // Access 0 asks for the file's facts without reading or writing, and OPEN_EXISTING creates
    // nothing. BACKUP_SEMANTICS lets a folder be opened too, which then counts as disk. A path
    // that cannot be opened gives false.
    HANDLE file =
        CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type != FILE_TYPE_DISK;
}

std::vector<std::string> Utf8Arguments(int, char**)
{
    // Without a console (output to a file or a pipe) this changes nothing.
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreConsoleCodePage);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name. If the command line could not be split, `wide`
    // is null and the list stays empty.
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
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::string() : std::strerror(errno);
}

bool IsDeviceOrPipe(const std::string& path)
{
    struct stat facts;
    // stat follows links, so a link to a device counts as the device. A missing path gives false.
    return stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode) && !S_ISDIR(facts.st_mode);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

#endif

std::string TemporaryNameBeside(const std::string& path)
{
    // Staying in the same folder keeps the later rename within one file system. Process 412
    // writing out.mesh gets out.mesh.412.part; a second call for that path in the same process
    // gets the same name.
    return path + "." + std::to_string(ProcessId()) + ".part";
}
