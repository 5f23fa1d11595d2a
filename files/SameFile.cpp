#include "files/SameFile.h"

#include "files/PathKey.h"
#include "files/Utf8Files.h"

#ifdef _WIN32

#include <windows.h>

#include <vector>

namespace {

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
    // Content paths are UTF-8, as the W calls that open them take them.
    const std::wstring wide = WidePathFromUtf8(path.c_str());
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
    return Utf8FromWide(full.c_str());
}

#else

std::string SameFileKey(const std::string& path)
{
    return FoldedPathKey(path);
}

#endif
