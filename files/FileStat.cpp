#include "files/FileStat.h"

#include "files/Utf8Files.h"

#include <windows.h>

FileFacts StatFile(const char* path)
{
    FileFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The UTF-8 name made wide, as the loaders open it, so that both mean the
    // same file; on the stack, as the watch looks every frame. The longest
    // path that the wide calls take.
    wchar_t wide[32768];
    if (!WidePathFromUtf8(path, wide, sizeof wide / sizeof wide[0]) ||
        !GetFileAttributesExW(wide, GetFileExInfoStandard, &data))
        return facts;
    facts.exists = true;
    facts.lastWriteTime =
        (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    facts.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return facts;
}
