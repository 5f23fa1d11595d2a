/*
 * Reads a whole file with one ReadFile call into a malloc block. Once the file is open there is a
 * single way out, so the handle is closed after success and failure alike.
 */
#include "files/ReadFileIntoMallocBlock.h"

#include "files/Utf8Files.h"

#include <windows.h>

#include <cstdlib>

bool ReadFileIntoMallocBlock(const char* path, uint8_t** bytes, size_t* byteCount)
{
    *bytes = nullptr;
    if (byteCount)
        *byteCount = 0;

    const std::wstring wide = WidePathFromUtf8(path);
    if (wide.empty())
        return false;
    // Sharing reads alone makes the open fail while another handle has the file open for writing,
    // and keeps new writers out until the close, so the size asked for next still holds at the
    // read.
    HANDLE file = CreateFileW(wide.c_str(), FILE_GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;

    bool succeeded = false;
    LARGE_INTEGER size = {};
    // One ReadFile call moves at most 4 GiB - 1 bytes.
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= 0xFFFFFFFFll) {
        const DWORD count = static_cast<DWORD>(size.QuadPart);
        // At least one byte, so that an empty file also yields a block.
        *bytes = static_cast<uint8_t*>(std::malloc(count ? count : 1));
        DWORD countRead = 0;
        if (*bytes && ReadFile(file, *bytes, count, &countRead, nullptr) && countRead == count) {
            succeeded = true;
            if (byteCount)
                *byteCount = count;
        } else {
            std::free(*bytes);
            *bytes = nullptr;
        }
    }
    if (!CloseHandle(file))
        succeeded = false;
    return succeeded;
}
