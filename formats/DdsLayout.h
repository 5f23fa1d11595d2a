#pragma once
// The DDS texture file (.dds), read by the program through D3DX after a look
// at its header, and written and read by the texture builder. Little-endian:
//
//   DdsFileHeader          the magic "DDS ", then the 124-byte header
//   the levels, largest first, mipMapCount of them when the flags mark the
//   count (else one); each next level half the one before, at least 1:
//     uncompressed: height rows of width texels, bitCount bits a texel, in
//       the pixel format's masks
//     FourCC DXT1, DXT5: blocks of 4 by 4 texels, 8 or 16 bytes a block, row
//       of blocks by row of blocks; a level under 4 on a side is whole blocks
//
// Portable: no platform headers; the host and the target are both
// little-endian, so the records are read and written with memcpy.
#include <cstddef>
#include <cstdint>

struct DdsPixelFormat {
    uint32_t size;  // kDdsPixelFormatBytes
    uint32_t flags;
    uint32_t fourCc;
    uint32_t bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};

struct DdsFileHeader {
    uint32_t magic;  // kDdsMagic
    uint32_t size;   // kDdsHeaderFieldBytes: the header without the magic
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;  // a row's bytes, or the top level's bytes
    uint32_t depth;
    uint32_t mipMapCount;  // valid only with kDdsMipMapCountFlag
    uint32_t reserved1[11];
    DdsPixelFormat pixelFormat;
    uint32_t caps;
    uint32_t caps2;  // not 0 for cube maps and volumes
    uint32_t caps3;
    uint32_t caps4;
    uint32_t reserved2;
};

constexpr uint32_t kDdsHeaderFieldBytes = 124;
constexpr size_t kDdsHeaderBytes = 4 + kDdsHeaderFieldBytes;  // "DDS " and the header
constexpr uint32_t kDdsPixelFormatBytes = 32;
static_assert(sizeof(DdsPixelFormat) == kDdsPixelFormatBytes, "eight words");
static_assert(sizeof(DdsFileHeader) == kDdsHeaderBytes, "the magic and 31 words");
static_assert(offsetof(DdsFileHeader, flags) == 8, "the flags follow the size");
static_assert(offsetof(DdsFileHeader, mipMapCount) == 28, "the mip count is the seventh word");
static_assert(offsetof(DdsFileHeader, pixelFormat) == 76, "after the 11 reserved words");
static_assert(offsetof(DdsFileHeader, caps) == 108, "the caps follow the pixel format");

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS " in file order

// DdsFileHeader::flags: which fields are valid.
constexpr uint32_t kDdsCapsFlag = 0x1;
constexpr uint32_t kDdsHeightFlag = 0x2;
constexpr uint32_t kDdsWidthFlag = 0x4;
constexpr uint32_t kDdsPitchFlag = 0x8;
constexpr uint32_t kDdsPixelFormatFlag = 0x1000;
constexpr uint32_t kDdsMipMapCountFlag = 0x20000;
constexpr uint32_t kDdsLinearSizeFlag = 0x80000;
constexpr uint32_t kDdsDepthFlag = 0x800000;

// DdsPixelFormat::flags.
constexpr uint32_t kDdsFormatAlphaPixels = 0x1;
constexpr uint32_t kDdsFormatAlpha = 0x2;  // alpha only
constexpr uint32_t kDdsFormatFourCc = 0x4;
constexpr uint32_t kDdsFormatPaletteIndexed8 = 0x20;
constexpr uint32_t kDdsFormatRgb = 0x40;
constexpr uint32_t kDdsFormatYuv = 0x200;
constexpr uint32_t kDdsFormatLuminance = 0x20000;
constexpr uint32_t kDdsFormatBumpDuDv = 0x80000;

constexpr uint32_t kDdsFourCcDxt1 = 0x31545844;  // "DXT1" in file order
constexpr uint32_t kDdsFourCcDxt2 = 0x32545844;  // "DXT2" in file order
constexpr uint32_t kDdsFourCcDxt3 = 0x33545844;  // "DXT3" in file order
constexpr uint32_t kDdsFourCcDxt4 = 0x34545844;  // "DXT4" in file order
constexpr uint32_t kDdsFourCcDxt5 = 0x35545844;  // "DXT5" in file order
// Packed formats of two texels in four bytes.
constexpr uint32_t kDdsFourCcUyvy = 0x59565955;  // "UYVY" in file order
constexpr uint32_t kDdsFourCcYuy2 = 0x32595559;  // "YUY2" in file order
constexpr uint32_t kDdsFourCcRgbg = 0x47424752;  // "RGBG" in file order
constexpr uint32_t kDdsFourCcGrgb = 0x42475247;  // "GRGB" in file order

// DdsFileHeader::caps.
constexpr uint32_t kDdsCapsComplex = 0x8;
constexpr uint32_t kDdsCapsTexture = 0x1000;
constexpr uint32_t kDdsCapsMipMap = 0x400000;

// DdsFileHeader::caps2.
constexpr uint32_t kDdsCaps2CubeMap = 0x200;    // six faces, each a full mip chain
constexpr uint32_t kDdsCaps2Volume = 0x200000;  // depth slices in each level

// Uncompressed 32-bit A8R8G8B8: a texel is the little-endian word 0xAARRGGBB
// (bytes blue, green, red, alpha).
constexpr DdsPixelFormat kDdsA8R8G8B8 = {kDdsPixelFormatBytes,
                                         kDdsFormatRgb | kDdsFormatAlphaPixels,
                                         0,  // no FourCC
                                         32,
                                         0x00FF0000,
                                         0x0000FF00,
                                         0x000000FF,
                                         0xFF000000};
