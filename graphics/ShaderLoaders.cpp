#include "graphics/ShaderLoaders.h"

#include "files/DiskFile.h"
#include "files/ReadFileIntoMallocBlock.h"
#include "formats/ShaderBytecode.h"
#include "graphics/GraphicsContext.h"
#include "report/ReportProblem.h"
#include "report/ShownValue.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using ByteBlock = std::unique_ptr<uint8_t, FreeBytes>;

struct ShaderNames {
    const char* inMessages;  // what the messages call the program
    const char* caption;
    ShaderKind kind;
};
constexpr ShaderNames kPixelNames = {"fragment shader", "No Fragment Shader", ShaderKind::Pixel};
constexpr ShaderNames kVertexNames = {"vertex shader", "No Vertex Shader", ShaderKind::Vertex};

void Report(const ShaderNames& names, const std::string& text)
{
    ReportProblem(names.caption, text.c_str(), g_graphics.mainWindow);
}

// The file's bytes once they are known to hold a whole program of the
// loader's kind; otherwise null, with the message shown. The length never
// reaches D3DX or the device, which find the end from the tokens, so the check
// makes sure that they find it inside the block.
ByteBlock ReadProgram(const ShaderNames& names, const char* path)
{
    uint8_t* read = nullptr;
    size_t size = 0;
    const bool readWhole = IsDiskFile(path) && ReadFileIntoMallocBlock(path, &read, &size);
    ByteBlock bytes(read);  // also what a failed close left behind
    if (!readWhole) {
        Report(names, std::string("DirectX failed to compiled the ") + names.inMessages +
                          " from the file " + ShownValue(path));
        return nullptr;
    }
    const std::string problem = CheckShaderBytecode(bytes.get(), size, names.kind);
    if (!problem.empty()) {
        Report(names, std::string("The ") + names.inMessages + " file " + ShownValue(path) + " " +
                          problem);
        return nullptr;
    }
    return bytes;
}

const DWORD* Tokens(const ByteBlock& bytes)
{
    // malloc's alignment suits the 32-bit tokens.
    return reinterpret_cast<const DWORD*>(bytes.get());
}

}  // namespace

void WritePixelShaderLoadConstants(ID3DXConstantTable* constants, const int32_t* color)
{
    if (color) {
        const float rgb[3] = {static_cast<float>(color[0]) / 255.0f,
                              static_cast<float>(color[1]) / 255.0f,
                              static_cast<float>(color[2]) / 255.0f};
        constants->SetFloatArray(g_graphics.device, "g_color_perMaterial", rgb, 3);
    } else {
        constants->SetDefaults(g_graphics.device);
    }
}

bool LoadPixelShaderFile(const char* path, const int32_t* color, IDirect3DPixelShader9** shader,
                         ID3DXConstantTable** constants)
{
    *shader = nullptr;
    *constants = nullptr;
    const ByteBlock bytes = ReadProgram(kPixelNames, path ? path : "");
    if (!bytes)
        return false;

    // A program without a table still loads; the table then stays null.
    if (FAILED(D3DXGetShaderConstantTable(Tokens(bytes), constants)))
        *constants = nullptr;
    if (*constants)
        WritePixelShaderLoadConstants(*constants, color);

    if (FAILED(g_graphics.device->CreatePixelShader(Tokens(bytes), shader))) {
        *shader = nullptr;
        Report(kPixelNames, "DirectX failed to create the fragment shader");
        return false;
    }
    return true;
}

bool LoadVertexShaderFile(const char* path, IDirect3DVertexShader9** shader,
                          ID3DXConstantTable** constants)
{
    *shader = nullptr;
    *constants = nullptr;
    const ByteBlock bytes = ReadProgram(kVertexNames, path ? path : "");
    if (!bytes)
        return false;

    if (FAILED(D3DXGetShaderConstantTable(Tokens(bytes), constants)))
        *constants = nullptr;

    if (FAILED(g_graphics.device->CreateVertexShader(Tokens(bytes), shader))) {
        *shader = nullptr;
        Report(kVertexNames, "DirectX failed to create the vertex shader");
        return false;
    }
    return true;
}
