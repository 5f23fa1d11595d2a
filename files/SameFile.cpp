#include "files/SameFile.h"

#include "files/PathKey.h"

#ifdef _WIN32

#include <windows.h>

#include <vector>

namespace {

// The program's paths are in the ANSI code page, as its A-suffixed calls take them.
std::wstring Widened(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &text[0], length, nullptr, nullptr);
    return text;
}

// Calls `call(buffer, size)` until the buffer holds its whole answer; empty
// when the call fails.
template <typename Call>
std::wstring Answer(Call call)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::wstring();
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

}  // namespace

std::string SameFileKey(const std::string& path)
{
    const std::wstring wide = Widened(path);
    std::wstring full = wide.empty() ? std::wstring() : Answer([&wide](wchar_t* out, DWORD size) {
        return GetFullPathNameW(wide.c_str(), size, out, nullptr);
    });
    if (full.empty())
        return FoldedPathKey(path);
    // Short names that the system made for long ones hold a '~'; only then is
    // the disk asked, folder by folder, for the long ones.
    if (full.find(L'~') != std::wstring::npos) {
        const std::wstring longer = Answer([&full](wchar_t* out, DWORD size) {
            return GetLongPathNameW(full.c_str(), out, size);
        });
        if (!longer.empty())
            full = longer;
    }
    // The file systems compare names by the system's upper-case table,
    // which the invariant locale's upper case is.
    const int size = static_cast<int>(full.size());
    std::wstring folded(full.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(), size, &folded[0], size,
                      nullptr, nullptr, 0) == size)
        full = folded;
    return Utf8(full);
}

#else

std::string SameFileKey(const std::string& path)
{
    return FoldedPathKey(path);
}

#endif
