// texbuild: makes the program's DDS textures, procedurally or from images.
#include "tools/texbuild/DdsFile.h"
#include "tools/texbuild/ImageFile.h"
#include "tools/texbuild/MipChain.h"
#include "tools/texbuild/ProceduralTextures.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "texbuild: makes DDS textures (32-bit A8R8G8B8, DXT1 or DXT5, with a full mip chain)\n"
    "\n"
    "usage:\n"
    "  texbuild all FOLDER\n"
    "      every texture that data/ ships, into FOLDER: wood.dds, stone.dds,\n"
    "      fur.dds, logo.dds, numbers.dds (A8R8G8B8)\n"
    "  texbuild make NAME OUT.dds [--seed N] [--size N] [--format F]\n"
    "      one procedural texture; NAME is wood, stone, fur, logo or numbers\n"
    "      (numbers is N by N/8)\n"
    "  texbuild convert IN.png OUT.dds [--format F]\n"
    "      an image of your own (PNG, or JPEG, BMP, TGA...), alpha kept; Apple's\n"
    "      CgBI PNGs (iPhone, BGRA, premultiplied) are read as plain RGBA\n"
    "  texbuild topng IN.dds OUT.png [--level N]\n"
    "      one level of a DDS written by this tool, decoded, to look at\n"
    "  texbuild shipped\n"
    "      the command that makes each texture data/ ships, one a line\n"
    "  texbuild --help\n"
    "\n"
    "--format F: a8r8g8b8 (the default: 4 bytes a texel, exact), dxt1 (half a\n"
    "byte a texel, no alpha: for opaque textures) or dxt5 (1 byte a texel, with\n"
    "alpha). The DXT formats need sides that are multiples of 4; dxt1 refuses\n"
    "an image with texels that are not opaque. Blocks are made by stb_dxt.\n"
    "\n"
    "Mip levels are box-filtered with the colours weighted by alpha.\n"
    "Sizes that are not powers of two are accepted but D3DX may rescale them.\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "texbuild: error: %s\n", message.c_str());
    return 1;
}

bool IsPowerOfTwo(uint32_t value)
{
    return value && (value & (value - 1)) == 0;
}

// Writes the texture unless its image does not suit the format; `name` is
// how the error names the image.
std::string WriteTexture(const std::string& path, const Image& image, DdsFormat format,
                         const std::string& name)
{
    const std::string problem = CheckEncodable(image, format);
    if (!problem.empty())
        return name + " " + problem;
    return WriteBytes(path, EncodeDds(BuildMipChain(image), format));
}

// The value of the --format at args[i]. Returns an empty string or the error.
std::string ReadFormatOption(const std::vector<std::string>& args, size_t i, DdsFormat& format)
{
    if (i + 1 >= args.size())
        return "--format needs a8r8g8b8, dxt1 or dxt5";
    if (!ParseDdsFormat(args[i + 1], format))
        return "--format must be a8r8g8b8, dxt1 or dxt5, not " + args[i + 1];
    return std::string();
}

bool ParseNumber(const std::string& text, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && *end == 0;
}

int Make(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Fail("make needs a texture name and an output file (see --help)");
    const std::string& name = args[0];
    unsigned long seed = 0, size = 0;  // a size of 0 keeps the texture's own
    bool seedGiven = false;
    DdsFormat format = DdsFormat::kA8R8G8B8;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (args[i] == "--format") {
            const std::string error = ReadFormatOption(args, i, format);
            if (!error.empty())
                return Fail(error);
            continue;
        }
        unsigned long value = 0;
        if (i + 1 >= args.size() || !ParseNumber(args[i + 1], value))
            return Fail("option " + args[i] + " needs a whole number");
        if (args[i] == "--seed") {
            if (value > 0xFFFFFFFFul)
                return Fail("--seed must fit in 32 bits");
            seed = value;
            seedGiven = true;
        } else if (args[i] == "--size") {
            if (value < 8 || value > 8192)
                return Fail("--size must be between 8 and 8192");
            size = value;
        } else {
            return Fail("unknown option " + args[i]);
        }
    }
    Image image;
    for (const NamedTexture& texture : ShippedTextures())
        if (texture.name == name)
            image = texture.make(size ? uint32_t(size) : texture.size, seedGiven ? uint32_t(seed) : texture.seed);
    if (image.width == 0)
        return Fail("no texture is called " + name + " (wood, stone, fur, logo, numbers)");
    const std::string error = WriteTexture(args[1], image, format, name);
    return error.empty() ? 0 : Fail(error);
}

int All(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail("all needs one folder (see --help)");
    for (const NamedTexture& texture : ShippedTextures()) {
        const std::string error = WriteTexture(args[0] + "/" + texture.name + ".dds", texture.Make(),
                                               DdsFormat::kA8R8G8B8, texture.name);
        if (!error.empty())
            return Fail(error);
    }
    return 0;
}

int Convert(const std::vector<std::string>& args)
{
    if (args.size() < 2 || (args.size() > 2 && (args[2] != "--format" || args.size() > 4)))
        return Fail("convert needs an input image and an output file (see --help)");
    DdsFormat format = DdsFormat::kA8R8G8B8;
    std::string error = args.size() > 2 ? ReadFormatOption(args, 2, format) : std::string();
    if (!error.empty())
        return Fail(error);
    Image image;
    error = LoadImageFile(args[0], image);
    if (!error.empty())
        return Fail(error);
    if (!IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height))
        std::fprintf(stderr, "texbuild: warning: %s is %u by %u, not a power of two on each side\n",
                     args[0].c_str(), image.width, image.height);
    error = WriteTexture(args[1], image, format, args[0]);
    return error.empty() ? 0 : Fail(error);
}

int ToPng(const std::vector<std::string>& args)
{
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--level"))
        return Fail("topng needs a DDS file and an output file (see --help)");
    unsigned long level = 0;
    if (args.size() == 4 && !ParseNumber(args[3], level))
        return Fail("--level needs a whole number");
    std::vector<uint8_t> bytes;
    std::string error = ReadBytes(args[0], bytes);
    if (!error.empty())
        return Fail(error);
    std::vector<Image> levels;
    error = DecodeDds(bytes.data(), bytes.size(), levels);
    if (!error.empty())
        return Fail(args[0] + " " + error);
    if (level >= levels.size())
        return Fail(args[0] + " has " + std::to_string(levels.size()) + " levels");
    error = SavePng(args[1], levels[level]);
    return error.empty() ? 0 : Fail(error);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "all")
        return All(args);
    if (command == "make")
        return Make(args);
    if (command == "convert")
        return Convert(args);
    if (command == "topng")
        return ToPng(args);
    if (command == "shipped")
        return args.empty() ? PrintShippedTextures() : Fail("shipped takes no arguments");
    return Fail("unknown command " + command + " (see --help)");
}
