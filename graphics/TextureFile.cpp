#include "graphics/TextureFile.h"

#include "files/DiskFile.h"
#include "files/Utf8Files.h"
#include "formats/DdsHeader.h"
#include "graphics/GraphicsContext.h"
#include "report/ReportProblem.h"
#include "report/ShownValue.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <string>

bool LoadTextureFile(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture)
{
    *texture = nullptr;
    // D3DX opens the path too, so it gets only a disk file as well.
    if (!IsDiskFile(path))
        return false;
    uint8_t header[kDdsHeaderBytes] = {};
    size_t headerSize = 0;
    int64_t fileBytes = 0;
    if (FILE* file = OpenUtf8(path, "rb")) {
        headerSize = std::fread(header, 1, sizeof header, file);
        // In 64 bits: a long is 32 bits here.
        if (_fseeki64(file, 0, SEEK_END) == 0)
            fileBytes = _ftelli64(file);
        std::fclose(file);
    }
    // A file that cannot be opened here is left to D3DX, which fails on it too.
    if (!CheckDdsHeader(header, headerSize, static_cast<uint64_t>(std::max<int64_t>(fileBytes, 0)))
             .empty())
        return false;
    if (FAILED(D3DXCreateTextureFromFileW(device, WidePathFromUtf8(path).c_str(), texture))) {
        *texture = nullptr;
        return false;
    }
    return true;
}

void ReportTextureFile(const char* path)
{
    const std::string text =
        "DirectX failed to load the texture from the file " + ShownValue(path ? path : "");
    ReportProblem("No Texture", text.c_str(), g_graphics.mainWindow);
}
