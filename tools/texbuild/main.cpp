// texbuild: makes the program's DDS textures, procedurally or from images.
#include "tools/common/FileBytes.h"
#include "tools/common/OptionValues.h"
#include "tools/common/ToolShell.h"
#include "tools/image/DdsFile.h"
#include "tools/image/ImageFile.h"
#include "tools/image/PictureTexture.h"
#include "tools/texbuild/ProceduralTextures.h"

#include <string>
#include <utility>
#include <vector>

namespace {

const char kTool[] = "texbuild";

// Hands back ToolError's result, so a command can report a problem and leave with its exit code in
// one `return Fail(...)`.
int Fail(const std::string& message)
{
    return ToolError(kTool, message);
}

const ValueOption kFormatOption{"--format", "--format needs a8r8g8b8, dxt1 or dxt5"};

// Checks the options first, then looks the name up in ShippedTextures and writes the result. Size
// and seed fall back to the table's values separately, so "make wood out.dds --size 512" still
// uses seed 11.
int Make(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Fail("make needs a texture name and an output file (see --help)");
    // The 2 skips the two positional arguments, the name and the output file, which the test above
    // has made sure are there.
    const CommandOptions options = ParseOptions(args, 2,
                                                {kFormatOption,
                                                 {"--seed", "option --seed needs a whole number"},
                                                 {"--size", "option --size needs a whole number"}});
    if (!options.error.empty())
        return Fail(options.error);
    const std::string& name = args[0];
    // Held in 64 bits so that the range checks below see the number as typed, before it is
    // narrowed to 32 bits.
    uint64_t seed = 0, size = 0;  // a size of 0 keeps the texture's own
    bool seedGiven = false;
    DdsFormat format = DdsFormat::kA8R8G8B8;
    for (const auto& [option, value] : options.named) {
        if (option == "--format") {
            const std::string error = ParseTextureFormat(value, format);
            if (!error.empty())
                return Fail(error);
            continue;
        }
        uint64_t number = 0;
        if (!ParseWholeNumber(value, number))
            return Fail("option " + option + " needs a whole number");
        if (option == "--seed") {
            // Without this test the cast below would wrap, and 4294967296 would quietly act as
            // seed 0.
            if (number > 0xFFFFFFFFu)
                return Fail("--seed must fit in 32 bits");
            seed = number;
            // A flag is needed because 0 is a seed one may ask for: "--seed 0" must not fall back
            // to the table's seed.
            seedGiven = true;
        } else {
            // The lower limit keeps the digits at least one texel high (8 / 8 = 1). It also
            // refuses a typed 0, which would otherwise be taken for "no size given".
            if (number < 8 || number > 8192)
                return Fail("--size must be between 8 and 8192");
            size = number;
        }
    }
    // Stays empty unless a name matches, and the width test after the loop uses that to detect an
    // unknown name.
    Image image;
    for (const NamedTexture& texture : ShippedTextures())
        if (texture.name == name)
            image = texture.make(size ? uint32_t(size) : texture.size,
                                 seedGiven ? uint32_t(seed) : texture.seed);
    if (image.width == 0)
        return Fail("no texture is called " + name + " (wood, stone, fur, logo, numbers)");
    const std::string error = WritePictureTexture(args[1], image, format, name);
    return error.empty() ? 0 : Fail(error);
}

// Writes the textures in table order with their own sizes and seeds, and stops at the first
// failure; files written before it stay in the folder.
int All(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail("all needs one folder (see --help)");
    for (const NamedTexture& texture : ShippedTextures()) {
        const std::string error =
            WritePictureTexture(args[0] + "/" + texture.name + ".dds", texture.Make(),
                                DdsFormat::kA8R8G8B8, texture.name);
        if (!error.empty())
            return Fail(error);
    }
    return 0;
}

// Runs in a fixed order: options, output check, read, decode, warnings, write. The output is not
// touched until the input has been decoded.
int Convert(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Fail("convert needs an input image and an output file (see --help)");
    const CommandOptions options = ParseOptions(args, 2, {kFormatOption, {"--max-size"}});
    if (!options.error.empty())
        return Fail(options.error);
    DdsFormat format = DdsFormat::kA8R8G8B8;
    uint32_t mostSide = kDefaultMostPictureSide;
    for (const auto& [name, value] : options.named) {
        // Any option other than "--max-size" is taken as the format, so a new option in the list
        // above needs its own branch here.
        const std::string error = name == "--max-size" ? ParseMostPictureSide(value, mostSide)
                                                       : ParseTextureFormat(value, format);
        if (!error.empty())
            return Fail(error);
    }
    // Compared before anything is read or written, since writing over the input would destroy the
    // user's picture.
    std::string error = RefuseOutputThatIsAnInput(args[1], {args[0]});
    if (!error.empty())
        return Fail(error);
    std::vector<uint8_t> bytes;
    error = ReadWholeFile(args[0], bytes);
    Image image;
    // Decoding is skipped when the read failed, so the one test below reports either error. The
    // size limit is passed in because a picture that is too large is refused before its texels are
    // decoded.
    if (error.empty())
        error = DecodeImageBytes(bytes.data(), bytes.size(), args[0], image, mostSide);
    if (!error.empty())
        return Fail(error);
    // These only warn, and the conversion goes on. They need both the file's bytes and the decoded
    // image, so they must come before the bytes are released and the image is moved away.
    for (const std::string& warning : {ExifOrientationWarning(bytes.data(), bytes.size(), args[0]),
                                       PowerOfTwoWarning(image, args[0])})
        if (!warning.empty())
            ToolWarning(kTool, warning);
    // Assigning a new vector gives the file's memory back before the mip chain is built; clear()
    // would keep the capacity.
    bytes = std::vector<uint8_t>();
    // Taken by the mip chain, not copied: a picture's memory is held about
    // three times at most (the chain, then the chain and the file).
    error = WritePictureTexture(args[1], std::move(image), format, args[0]);
    return error.empty() ? 0 : Fail(error);
}

// Decodes the whole mip chain and saves one level of it, the largest when no "--level" is given.
int ToPng(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Fail("topng needs a DDS file and an output file (see --help)");
    const CommandOptions options =
        ParseOptions(args, 2, {{"--level", "--level needs a whole number"}});
    if (!options.error.empty())
        return Fail(options.error);
    uint64_t level = 0;
    // The option's name is not looked at because "--level" is the only one accepted; a second
    // option would need telling apart here.
    for (const auto& option : options.named)
        if (!ParseWholeNumber(option.second, level))
            return Fail("--level needs a whole number");
    std::string error = RefuseOutputThatIsAnInput(args[1], {args[0]});
    if (!error.empty())
        return Fail(error);
    std::vector<Image> levels;
    error = LoadDdsFile(args[0], levels);
    if (!error.empty())
        return Fail(error);
    // Levels count from 0, so a full chain from 256 by 256 has nine, 0 to 8, and "--level 9" is
    // refused. Compared in 64 bits, before the value is used as an index.
    if (level >= levels.size())
        return Fail(args[0] + " has " + std::to_string(levels.size()) + " levels");
    error = SavePng(args[1], levels[level]);
    return error.empty() ? 0 : Fail(error);
}

int Shipped(const std::vector<std::string>& args)
{
    return args.empty() ? PrintShippedTextures() : Fail("shipped takes no arguments");
}

// Ties each command word to its function and help text. The functions get the arguments after the
// command word, so args[0] is the first operand. The texture names in this help and in Make's
// error message are typed by hand: a row added to ShippedTextures works in `all` and `make` at
// once, but these texts must be extended too.
const ToolShell kShell{
    kTool,
    "texbuild: makes DDS textures (32-bit A8R8G8B8, DXT1 or DXT5, with a full mip chain)\n",
    {
        {"all", All,
         "  texbuild all FOLDER\n"
         "      every texture that data/ ships, into FOLDER: wood.dds, stone.dds,\n"
         "      fur.dds, logo.dds, numbers.dds (A8R8G8B8)\n"},
        {"make", Make,
         "  texbuild make NAME OUT.dds [--seed N] [--size N] [--format F]\n"
         "      one procedural texture; NAME is wood, stone, fur, logo or numbers\n"
         "      (numbers is N by N/8)\n"},
        {"convert", Convert,
         "  texbuild convert IN.png OUT.dds [--format F] [--max-size N]\n"
         "      an image of your own (PNG, or JPEG, BMP, TGA...), alpha kept; Apple's\n"
         "      CgBI PNGs (iPhone, BGRA, premultiplied) are read as plain RGBA\n"
         "      --max-size N  the longest side allowed (default 8192, at most 16384,\n"
         "                    the largest texture that Direct3D 9 devices take); a\n"
         "                    larger picture is refused before it is decoded\n"},
        {"topng", ToPng,
         "  texbuild topng IN.dds OUT.png [--level N]\n"
         "      one level of a DDS written by this tool, decoded, to look at\n"},
        {"shipped", Shipped,
         "  texbuild shipped\n"
         "      the command that makes each texture data/ ships, one a line\n"},
    },
    "--format F: a8r8g8b8 (the default: 4 bytes a texel, exact), dxt1 (half a\n"
    "byte a texel, no alpha: for opaque textures) or dxt5 (1 byte a texel, with\n"
    "alpha). The DXT formats need sides that are multiples of 4; dxt1 refuses\n"
    "an image with texels that are not opaque. Blocks are made by stb_dxt.\n"
    "\n"
    "Mip levels are box-filtered with the colours weighted by alpha.\n"
    "Sizes that are not powers of two are accepted but D3DX may rescale them.\n"};

}  // namespace

int main(int argc, char** argv)
{
    return RunToolShell(kShell, argc, argv);
}
