// TakeOutDataUris on any text, with data URIs taken from 24 characters on
// so that short inputs reach it: the text must be JSON afterwards exactly
// when it was before, no longer than it was, and name every buffer taken
// where its data URI stood.
#include "tools/meshbuild/DataUris.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    std::map<std::string, std::vector<unsigned char>> served;
    TakeOutDataUris(text, served, 24);
    if (nlohmann::json::accept(data, data + size) !=
        nlohmann::json::accept(text.begin(), text.end()))
        __builtin_trap();
    if (text.size() > size)
        __builtin_trap();
    for (const auto& entry : served) {
        const std::string quoted = "\"" + entry.first + "\"";
        if (std::search(text.begin(), text.end(), quoted.begin(), quoted.end()) == text.end())
            __builtin_trap();
    }
    return 0;
}
