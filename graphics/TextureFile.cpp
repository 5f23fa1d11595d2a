#include "graphics/TextureFile.h"

#include "graphics/DdsHeader.h"

#include <d3dx9.h>

#include <cstdio>

bool LoadTextureFile(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture)
{
    *texture = nullptr;
    uint8_t header[kDdsHeaderBytes] = {};
    size_t headerSize = 0;
    FILE* file = nullptr;
    if (fopen_s(&file, path, "rb") == 0 && file) {
        headerSize = std::fread(header, 1, sizeof header, file);
        std::fclose(file);
    }
    // A file that cannot be opened here is left to D3DX, which fails on it too.
    if (!CheckDdsHeader(header, headerSize).empty())
        return false;
    if (FAILED(D3DXCreateTextureFromFileA(device, path, texture))) {
        *texture = nullptr;
        return false;
    }
    return true;
}
