// The disassembler on any bytes. What it prints for a program must assemble
// back to exactly those bytes; anything else is refused with a reason.
#include "tools/shaderasm/Disassembler.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string text;
    const std::string reason = DisassembleShader(bytes, size, text);
    if (!reason.empty()) {
        if (!text.empty())
            std::abort();
        return 0;
    }
    const AssemblyResult again = AssembleShader(text);
    if (again.bytes.size() != size || std::memcmp(again.bytes.data(), bytes, size) != 0)
        std::abort();
    return 0;
}
