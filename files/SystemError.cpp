/*
 * Turns a Win32 error code into UTF-8 text from the system's message table.
 */
#include "files/SystemError.h"

#include "files/Utf8Files.h"

#include <windows.h>

std::string SystemErrorText(unsigned long error)
{
    wchar_t* words = nullptr;
    // The system allocates the buffer and puts its address in words, which stays null on failure;
    // LocalFree accepts null.
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    std::string text = words ? Utf8FromWide(words) : std::string();
    LocalFree(words);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}
