/*
 * Gives both platforms one set of file calls that take names in UTF-8. On Windows a name is
 * widened and handed to a W call; elsewhere its bytes go to the C library or POSIX call unchanged.
 * The two WidePathFromUtf8 forms test a name with IsUtf8 before they convert it, while
 * WideFromUtf8, on which the other Windows calls rest, converts without that test. Files and
 * folders are told apart by FileIdentity, not by the text of their paths.
 */
#include "files/Utf8Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include "files/SystemError.h"

#include <windows.h>

#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

bool IsUtf8(const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; at < length;) {
        const unsigned char lead = bytes[at];
        size_t count = 0;
        // The smallest code that needs this many bytes; a lower result is an overlong form.
        uint32_t code = 0, least = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            count = 1, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            count = 2, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            count = 3, code = lead & 0x07, least = 0x10000;
        } else {
            // Reached by a stray continuation byte (80 to BF), by C0 and C1, which could only
            // begin overlong forms, and by F5 and up, which would pass U+10FFFF.
            return false;
        }
        // The lead and its count bytes must all lie in the text: with a lead of count 2 and two
        // bytes left, 2 <= 2 refuses it. The subtraction cannot wrap, as at is below length.
        if (length - at <= count)
            return false;
        for (size_t k = 1; k <= count; ++k) {
            if ((bytes[at + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
            code = code << 6 | (bytes[at + k] & 0x3F);
        }
        // E0 80 AF has the right shape but comes to 0x2F, below 0x800, and is refused here.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += count + 1;
    }
    return true;
}

#ifdef _WIN32

std::wstring WidePathFromUtf8(const char* path)
{
    if (!path || !*path)
        return std::wstring();
    const size_t length = std::strlen(path);
    return IsUtf8(path, length) ? WideFromUtf8(std::string(path, length)) : std::wstring();
}

bool WidePathFromUtf8(const char* path, wchar_t* wide, size_t capacity)
{
    if (!path || !*path || capacity == 0)
        return false;
    const size_t length = std::strlen(path);
    if (length >= capacity || !IsUtf8(path, length))
        return false;  // a character takes at least one byte
    const int count = MultiByteToWideChar(CP_UTF8, 0, path, int(length), wide, int(capacity - 1));
    if (count <= 0)
        return false;
    // Given a length without the zero, the call writes none; the capacity - 1 above kept room for
    // it.
    wide[count] = L'\0';
    return true;
}

std::wstring WideFromUtf8(const std::string& text)
{
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // With -1 the length counts the ending zero: 0 is a failure and 1 an empty text.
    if (length <= 1)
        return std::string();
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], length, nullptr, nullptr);
    narrow.resize(size_t(length - 1));  // the terminating zero
    return narrow;
}

namespace {

int ProcessId()
{
    return _getpid();
}

// The identity of what the handle names.
bool IdentifyHandle(HANDLE file, FileIdentity& identity)
{
    // Takes over the handle and closes it on every path. The invalid handle is accepted, so that
    // the result of OpenForFacts can be passed straight in.
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION facts = {};
    const bool known = GetFileInformationByHandle(file, &facts) != 0;
    CloseHandle(file);
    if (!known)
        return false;
    identity.volume = facts.dwVolumeSerialNumber;
    identity.index = uint64_t(facts.nFileIndexHigh) << 32 | facts.nFileIndexLow;
    return true;
}

// Opened for no access at all: the index needs a handle, and a folder one
// opened with backup semantics.
HANDLE OpenForFacts(const std::wstring& fullPath)
{
    return CreateFileW(fullPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::FILE* OpenUtf8(const std::string& path, const char* mode)
{
    return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

bool RemoveUtf8(const std::string& path)
{
    return _wremove(WideFromUtf8(path).c_str()) == 0;
}

std::string RenameUtf8(const std::string& from, const std::string& to)
{
    // _wrename refuses to replace a file; MoveFileExW replaces it in one step.
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return std::string();
    return SystemErrorText(GetLastError());
}

bool LinkUtf8(const std::string& from, const std::string& to)
{
    // CreateHardLinkW takes the new name first, hence the swapped order.
    return CreateHardLinkW(WideFromUtf8(to).c_str(), WideFromUtf8(from).c_str(), nullptr) != 0;
}

bool IsDeviceOrPipe(const std::string& path)
{
    // kOther also covers paths that could not be asked about, so it is not proof of a device; the
    // handle's type below settles it.
    if (KindOfPath(path) != PathKind::kOther)
        return false;
    HANDLE file = OpenForFacts(WideFromUtf8(path));
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type != FILE_TYPE_DISK;
}

PathKind KindOfPath(const std::string& path)
{
    return KindOfWidePath(WideFromUtf8(path), nullptr);
}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    // The kind is asked first, and && stops there for anything but a plain file, so a device or
    // pipe is not opened for its identity.
    return KindOfPath(path) == PathKind::kFile &&
           IdentifyHandle(OpenForFacts(FullWidePath(WideFromUtf8(path))), identity);
}

bool NameOneFile(const std::string& a, const std::string& b)
{
    std::wstring full[2] = {FullWidePath(WideFromUtf8(a)), FullWidePath(WideFromUtf8(b))};
    if (full[0].empty() || full[1].empty())
        return a == b;
    std::wstring folder[2], name[2];
    for (int i = 0; i < 2; ++i) {
        // Stops at three characters to keep the separator of "C:\", since "C:" alone means the
        // current folder of that drive.
        while (full[i].size() > 3 && (full[i].back() == L'\\' || full[i].back() == L'/'))
            full[i].pop_back();
        const size_t cut = full[i].find_last_of(L"\\/");
        // The folder keeps its last separator: "C:\a\b.txt" splits into "C:\a\" and "b.txt".
        folder[i] = full[i].substr(0, cut == std::wstring::npos ? 0 : cut + 1);
        name[i] = full[i].substr(cut == std::wstring::npos ? 0 : cut + 1);
    }
    const auto same = [](const std::wstring& x, const std::wstring& y) {
        return CompareStringOrdinal(x.c_str(), int(x.size()), y.c_str(), int(y.size()), TRUE) ==
               CSTR_EQUAL;
    };
    // Two hard links with different names in one folder count as different here, although
    // IdentifyFile finds the same file behind both.
    if (!same(name[0], name[1]))
        return false;
    FileIdentity one, other;
    if (IdentifyHandle(OpenForFacts(folder[0]), one) &&
        IdentifyHandle(OpenForFacts(folder[1]), other))
        return one == other;
    // Reached when either folder could not be identified, for instance because it is not there
    // yet.
    return same(folder[0], folder[1]);
}

#else

namespace {

int ProcessId()
{
    return int(getpid());
}

bool Identify(const std::string& path, FileIdentity& identity, bool folder)
{
    // stat follows links, so a link to a folder gets the identity of the folder it leads to.
    struct stat facts;
    if (stat(path.c_str(), &facts) != 0 ||
        !(folder ? S_ISDIR(facts.st_mode) : S_ISREG(facts.st_mode)))
        return false;
    identity.volume = uint64_t(facts.st_dev);
    identity.index = uint64_t(facts.st_ino);
    return true;
}

// The folder part (with its last '/', or empty for the working folder) and
// the name, ".." and "." resolved against the folder they stand in.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    std::string whole = path;
    // Keeps a lone "/", which then splits into the folder "/" and an empty name.
    while (whole.size() > 1 && whole.back() == '/')
        whole.pop_back();
    const size_t cut = whole.rfind('/');
    folder = cut == std::string::npos ? std::string() : whole.substr(0, cut + 1);
    name = cut == std::string::npos ? whole : whole.substr(cut + 1);
    // These name a folder by its place, not by its own name, so the parent is reached through the
    // path itself: "a/.." gives the folder "a/../.." and an empty name.
    if (name == "." || name == "..") {
        folder += name + "/..";
        name.clear();
    }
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

bool LinkUtf8(const std::string& from, const std::string& to)
{
    return link(from.c_str(), to.c_str()) == 0;
}

bool IsDeviceOrPipe(const std::string& path)
{
    struct stat facts;
    return stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode) && !S_ISDIR(facts.st_mode);
}

PathKind KindOfPath(const std::string& path)
{
    return KindOfNativePath(path.c_str(), nullptr);
}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    return Identify(path, identity, false);
}

bool NameOneFile(const std::string& a, const std::string& b)
{
    std::string folder[2], name[2];
    SplitPath(a, folder[0], name[0]);
    SplitPath(b, folder[1], name[1]);
    if (name[0] != name[1])
        return false;
    FileIdentity one, other;
    // stat fails on an empty path, so "." stands in for the working folder.
    if (Identify(folder[0].empty() ? "." : folder[0], one, true) &&
        Identify(folder[1].empty() ? "." : folder[1], other, true))
        return one == other;
    return folder[0] == folder[1];
}

#endif

std::string TemporaryNameBeside(const std::string& path)
{
    // For "a.txt" in process 42 this is "a.txt.42.part". The same process gets the same name again
    // for the same path. Staying in the folder keeps a later RenameUtf8 on one volume, which
    // MoveFileExW needs here, as it is not allowed to copy.
    return path + "." + std::to_string(ProcessId()) + ".part";
}
