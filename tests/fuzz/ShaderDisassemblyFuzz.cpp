// The disassembler on any bytes. What it prints must assemble, to the same
// bytes when the program carries this assembler's constant table, and in any
// case to a program that prints the same again, less the note on the table.
// Anything else is refused with a reason.
#include "tools/shaderasm/Disassembler.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kNote[] = "// The ";

std::string WithoutNotes(const std::string& text)
{
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start + 1);
        if (line.compare(0, sizeof kNote - 1, kNote) != 0)
            kept += line;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string text;
    if (!DisassembleShader(bytes, size, text).empty()) {
        if (!text.empty())
            std::abort();
        return 0;
    }
    const AssemblyResult again = AssembleShader(text);
    if (again.bytes.empty())
        std::abort();
    const std::string plain = WithoutNotes(text);
    if (plain == text &&
        (again.bytes.size() != size || std::memcmp(again.bytes.data(), bytes, size) != 0))
        std::abort();
    std::string second;
    if (!DisassembleShader(again.bytes.data(), again.bytes.size(), second).empty() ||
        second != plain)
        std::abort();
    return 0;
}
