/*
 * Examines the JSON text of a glTF file ahead of tinygltf, refuses what that would misread, and
 * gathers meshopt views, image sources and texture mappings into GltfExtras. ReadGltfExtras runs
 * the steps: a depth pass, the parse, the checks that leave the tree alone, then the readers that
 * fill the extras. Some of those also edit the tree in place and set a shared `patched` flag,
 * which decides whether the resulting JSON is written out from the tree or is the text as given.
 * The steps report a problem as words that follow the file name, and an empty string means none.
 */
#include "tools/meshbuild/GltfExtensions.h"

#include "tools/meshbuild/DataUris.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>

using Json = nlohmann::json;

namespace {

// tinygltf reads extras and extensions recursively; deeper text is refused
// rather than left to run the stack out.
constexpr int kMostDepth = 64;

// Serves both the test and the list in the message. Only extensionsRequired is held against it, so
// a file may use other extensions as long as it does not require them.
const char* const kHandledExtensions[] = {"EXT_meshopt_compression", "KHR_mesh_quantization",
                                          "KHR_texture_transform"};
constexpr size_t kHandledCount = sizeof kHandledExtensions / sizeof kHandledExtensions[0];

// Returns null for a value that is not an object as well as for a missing member, so lookups can
// be chained through malformed JSON. A member written as null is still found. The pointer leads
// into the tree and ends with the member it points to.
const Json* Member(const Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A whole number that is not negative, as glTF writes sizes and offsets.
bool WholeNumber(const Json& object, const char* name, uint64_t& value)
{
    const Json* member = Member(object, name);
    // The parser stores a whole number without a sign as unsigned, so -1 and 4.0 both fail here.
    // On failure `value` keeps what it had, and callers rely on that for their defaults.
    if (!member || !member->is_number_unsigned())
        return false;
    value = member->get<uint64_t>();
    return true;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names)
{
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return list;
}

std::string RequiredExtensions(const Json& root)
{
    const Json* required = Member(root, "extensionsRequired");
    if (!required || !required->is_array())
        return std::string();
    // Gathered to the end, so that the message names all unhandled extensions together.
    std::vector<std::string> refused;
    for (const Json& name : *required) {
        if (!name.is_string())
            return "has an extensionsRequired entry that is not a name";
        bool handled = false;
        for (const char* extension : kHandledExtensions)
            handled = handled || name.get<std::string>() == extension;
        if (!handled)
            refused.push_back(name.get<std::string>());
    }
    if (refused.empty())
        return std::string();
    const std::vector<std::string> handled(kHandledExtensions, kHandledExtensions + kHandledCount);
    return "requires the extension" + std::string(refused.size() > 1 ? "s " : " ") +
           Listed(refused) + ", which meshbuild does not handle (it reads " + Listed(handled) + ")";
}

// The sizes and offsets that tinygltf would take in an int or as 0 when
// they are negative or past 32 bits, checked here as the file writes them:
// whole numbers of 0 or more, a byteStride from 4 to 252 in steps of 4, a
// sparse count from 1 to the accessor's count.
std::string CheckSizes(const Json& root)
{
    // A missing member passes, since this tests the form of what is written and not its presence.
    const auto whole = [](const Json& object, const char* name, const std::string& what) {
        const Json* member = Member(object, name);
        if (!member || member->is_number_unsigned())
            return std::string();
        return "has " + what + " whose " + name + ", " + member->dump() +
               ", is not a whole number of 0 or more";
    };
    std::string problem;
    if (const Json* views = Member(root, "bufferViews"); views && views->is_array()) {
        for (size_t i = 0; i < views->size() && problem.empty(); ++i) {
            const Json& view = (*views)[i];
            const std::string what = "a bufferView " + std::to_string(i);
            for (const char* name : {"byteOffset", "byteLength", "byteStride"})
                if (problem.empty())
                    problem = whole(view, name, what);
            // Stays 0 when the view has no byteStride, and 0 passes the multiple-of-4 test below.
            // A byteStride written as 0 is refused by the range test, and 6 is in range but fails
            // as 6 % 4 = 2.
            uint64_t stride = 0;
            if (problem.empty() && WholeNumber(view, "byteStride", stride) &&
                (stride < 4 || stride > 252))
                problem = "has " + what + " whose byteStride, " + std::to_string(stride) +
                          ", is not from 4 to 252";
            else if (problem.empty() && stride % 4 != 0)
                problem = "has " + what + " whose byteStride, " + std::to_string(stride) +
                          ", is not a multiple of 4";
        }
    }
    if (const Json* accessors = Member(root, "accessors"); accessors && accessors->is_array()) {
        for (size_t i = 0; i < accessors->size() && problem.empty(); ++i) {
            const Json& accessor = (*accessors)[i];
            const std::string what = "an accessor " + std::to_string(i);
            for (const char* name : {"byteOffset", "count"})
                if (problem.empty())
                    problem = whole(accessor, name, what);
            const Json* sparse = Member(accessor, "sparse");
            if (!problem.empty() || !sparse)
                continue;
            // An accessor without a count leaves this at 0, so whatever sparse count it has is
            // refused.
            uint64_t count = 0, sparseCount = 0;
            WholeNumber(accessor, "count", count);
            // Fetched for the message alone, to show the value as the file has it or that it is
            // missing.
            const Json* given = Member(*sparse, "count");
            if (!WholeNumber(*sparse, "count", sparseCount) || sparseCount < 1 ||
                sparseCount > count)
                problem = "has " + what + " whose sparse count, " +
                          (given ? given->dump() : std::string("missing")) +
                          ", is not from 1 to its count, " + std::to_string(count);
            for (const char* part : {"indices", "values"})
                if (const Json* p = Member(*sparse, part); problem.empty() && p)
                    problem = whole(*p, "byteOffset", what + "'s sparse " + part);
        }
    }
    return problem;
}

// A buffer's data URI must be base64 of exactly its byteLength: tinygltf
// decodes what it can and would name the whole URI in its message.
std::string CheckDataUris(const Json& root, const std::map<std::string, uint64_t>& served)
{
    const Json* buffers = Member(root, "buffers");
    if (!buffers || !buffers->is_array())
        return std::string();
    for (size_t i = 0; i < buffers->size(); ++i) {
        const Json* uri = Member((*buffers)[i], "uri");
        // The map already knows how many bytes such a uri stands for, so only the length is
        // compared and no base64 is looked at.
        if (uri && uri->is_string() && served.count(uri->get<std::string>())) {
            // A missing byteLength counts as 0, and so fails unless the data is empty too.
            uint64_t length = 0;
            WholeNumber((*buffers)[i], "byteLength", length);
            const uint64_t decoded = served.at(uri->get<std::string>());
            if (decoded != length)
                return "has a buffer " + std::to_string(i) + " whose data URI holds " +
                       std::to_string(decoded) + " bytes, not its byteLength, " +
                       std::to_string(length);
            continue;
        }
        // Buffers without a uri and those that name a file are not judged here.
        if (!uri || !uri->is_string() || uri->get<std::string>().compare(0, 5, "data:") != 0)
            continue;
        const std::string& text = uri->get_ref<const std::string&>();
        const std::string name = "has a buffer " + std::to_string(i) + " whose data URI ";
        const size_t comma = text.find(',');
        // ";base64" is 7 characters and has to stand right before the comma. Testing comma < 7
        // first keeps comma - 7 from wrapping.
        if (comma == std::string::npos || comma < 7 || text.compare(comma - 7, 7, ";base64") != 0)
            return name + "is not base64";
        // `digits` starts as everything after the comma, so text[comma + digits] is the last
        // character; up to two '=' are taken off the end. A further '=' is then refused by the
        // loop below.
        size_t digits = text.size() - comma - 1, padding = 0;
        while (padding < 2 && digits > 0 && text[comma + digits] == '=')
            --digits, ++padding;
        for (size_t k = comma + 1; k < comma + 1 + digits; ++k) {
            const char c = text[k];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/')
                return name + "is not base64: it has '" + std::string(1, c) + "' at " +
                       std::to_string(k - comma - 1);
        }
        uint64_t length = 0;
        WholeNumber((*buffers)[i], "byteLength", length);
        // Four digits hold 3 bytes, and a rest of 2 or 3 digits holds 1 or 2 more. "AAAAAA==" has
        // 6 digits after the padding is taken off: 6 / 4 * 3 + (6 % 4 - 1) = 4 bytes.
        const uint64_t decoded = digits / 4 * 3 + (digits % 4 == 0 ? 0 : digits % 4 - 1);
        if (decoded != length)
            return name + "holds " + std::to_string(decoded) + " bytes, not its byteLength, " +
                   std::to_string(length);
    }
    return std::string();
}

std::string ReadMeshopt(Json& root, GltfExtras& extras, bool& patched)
{
    // Looked up with contains() first, because operator[] on a tree that can be changed would add
    // a missing "buffers".
    if (Json* buffers = root.is_object() && root.contains("buffers") ? &root["buffers"] : nullptr;
        buffers && buffers->is_array()) {
        for (size_t i = 0; i < buffers->size(); ++i) {
            Json& buffer = (*buffers)[i];
            const Json* extensions = Member(buffer, "extensions");
            const Json* meshopt =
                extensions ? Member(*extensions, "EXT_meshopt_compression") : nullptr;
            const Json* fallback = meshopt ? Member(*meshopt, "fallback") : nullptr;
            // Only a buffer marked `fallback: true` that has no uri is replaced; one with a uri
            // keeps its own data.
            if (!fallback || !fallback->is_boolean() || !fallback->get<bool>() ||
                Member(buffer, "uri"))
                continue;
            // Has to be read before byteLength is overwritten below, as the extras are then the
            // only place that keeps the real size.
            uint64_t length = 0;
            if (!WholeNumber(buffer, "byteLength", length))
                return "has a fallback buffer " + std::to_string(i) + " without a byteLength";
            extras.fallbackBuffers.push_back({i, length});
            // One byte stands in for it until it is decoded into.
            buffer["byteLength"] = 1;
            // Two digits and two padding characters make one byte, in agreement with the
            // byteLength of 1 set above.
            buffer["uri"] = "data:application/octet-stream;base64,AA==";
            patched = true;
        }
    }
    const Json* views = Member(root, "bufferViews");
    if (!views || !views->is_array())
        return std::string();
    for (size_t i = 0; i < views->size(); ++i) {
        const Json* extensions = Member((*views)[i], "extensions");
        const Json* meshopt = extensions ? Member(*extensions, "EXT_meshopt_compression") : nullptr;
        if (!meshopt)
            continue;
        MeshoptView view;
        // Views without the extension are skipped, so the place in meshoptViews is not the
        // bufferView's index, and that is stored here.
        view.view = i;
        const std::string where =
            "has a bufferView " + std::to_string(i) + " whose EXT_meshopt_compression ";
        // The result is ignored because byteOffset may be left out; the field then keeps its
        // default. The four members below are required.
        WholeNumber(*meshopt, "byteOffset", view.byteOffset);
        if (!WholeNumber(*meshopt, "buffer", view.buffer) ||
            !WholeNumber(*meshopt, "byteLength", view.byteLength) ||
            !WholeNumber(*meshopt, "byteStride", view.byteStride) ||
            !WholeNumber(*meshopt, "count", view.count))
            return where + "lacks its buffer, byteLength, byteStride or count";
        const Json* mode = Member(*meshopt, "mode");
        const Json* filter = Member(*meshopt, "filter");
        // The mode is required and the filter is optional, but a filter that is present must be a
        // string.
        if (!mode || !mode->is_string() || (filter && !filter->is_string()))
            return where + "has no mode, or a mode or filter that is not a name";
        view.mode = mode->get<std::string>();
        if (filter)
            view.filter = filter->get<std::string>();
        extras.meshoptViews.push_back(view);
    }
    return std::string();
}

// "%20" as a space, as a uri writes it; a stray '%' stays as it is.
std::string DecodePercents(const std::string& uri)
{
    std::string text;
    for (size_t i = 0; i < uri.size(); ++i) {
        // Both digits must exist, so a "%2" at the end is copied as it is. The casts are needed
        // because isxdigit is undefined for a negative char.
        if (uri[i] == '%' && i + 2 < uri.size() &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            text += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            // Together with the loop's own step this passes the three characters. Decoded text is
            // not looked at again: "%2520" becomes "%20", not a space.
            i += 2;
        } else {
            text += uri[i];
        }
    }
    return text;
}

// Two numbers, as the transform writes an offset or a scale.
bool TwoNumbers(const Json& member, double (&values)[2])
{
    // Nothing is written to `values` until both entries are known to be numbers.
    if (!member.is_array() || member.size() != 2 || !member[0].is_number() ||
        !member[1].is_number())
        return false;
    values[0] = member[0].get<double>();
    values[1] = member[1].get<double>();
    return true;
}

// Reads the index of a texture coordinate set. A negative or fractional number is refused and
// leaves `set` unchanged.
bool SetNumber(const Json& member, uint64_t& set)
{
    if (!member.is_number_unsigned())
        return false;
    set = member.get<uint64_t>();
    return true;
}

// Adds one mapping for each material, with or without a texture, so that baseColorUvs can be
// indexed by material. Without a materials array it stays empty.
std::string ReadBaseColorUvs(const Json& root, GltfExtras& extras)
{
    const Json* materials = Member(root, "materials");
    if (!materials || !materials->is_array())
        return std::string();
    for (size_t i = 0; i < materials->size(); ++i) {
        UvMapping mapping;
        const Json* pbr = Member((*materials)[i], "pbrMetallicRoughness");
        const Json* info = pbr ? Member(*pbr, "baseColorTexture") : nullptr;
        const Json* extensions = info ? Member(*info, "extensions") : nullptr;
        const Json* transform = extensions ? Member(*extensions, "KHR_texture_transform") : nullptr;
        const std::string name =
            "has a material " + std::to_string(i) + " whose base colour texture";
        // Read before the transform, whose own texCoord, when there is one, replaces this one.
        const Json* set = info ? Member(*info, "texCoord") : nullptr;
        if (set && !SetNumber(*set, mapping.set))
            return name + "'s texCoord is not a whole number";
        if (transform) {
            const std::string field = name + "'s KHR_texture_transform ";
            // The defaults for members left out: no offset, a scale of 1 and no rotation.
            double offset[2] = {0, 0}, scale[2] = {1, 1}, rotation = 0;
            if (const Json* m = Member(*transform, "offset"); m && !TwoNumbers(*m, offset))
                return field + "offset is not two numbers";
            if (const Json* m = Member(*transform, "scale"); m && !TwoNumbers(*m, scale))
                return field + "scale is not two numbers";
            if (const Json* m = Member(*transform, "rotation")) {
                if (!m->is_number())
                    return field + "rotation is not a number";
                rotation = m->get<double>();
            }
            if (const Json* m = Member(*transform, "texCoord"); m && !SetNumber(*m, mapping.set))
                return field + "texCoord is not a whole number";
            // The rows give the new u and v from (u, v, 1): scaled first, then rotated, then moved
            // by the offset. With rotation 0, scale 2 and offset 0.5, a u of 0.25 becomes 0.25 * 2
            // + 0.5 = 1. With a quarter turn alone, (1, 0) becomes (0, -1).
            const double c = std::cos(rotation), s = std::sin(rotation);
            mapping.matrix[0][0] = c * scale[0];
            mapping.matrix[0][1] = s * scale[1];
            mapping.matrix[0][2] = offset[0];
            mapping.matrix[1][0] = -s * scale[0];
            mapping.matrix[1][1] = c * scale[1];
            mapping.matrix[1][2] = offset[1];
        }
        extras.baseColorUvs.push_back(mapping);
    }
    return std::string();
}

// Records one entry per image in file order, so that an image's index still finds it, then takes
// the images out of the JSON that is passed on.
void ReadImages(Json& root, GltfExtras& extras, bool& patched)
{
    const Json* images = Member(root, "images");
    if (!images)
        return;
    if (images->is_array()) {
        for (size_t i = 0; i < images->size(); ++i) {
            const Json* uri = Member((*images)[i], "uri");
            const Json* name = Member((*images)[i], "name");
            const Json* view = Member((*images)[i], "bufferView");
            const Json* mimeType = Member((*images)[i], "mimeType");
            ImageName image;
            const bool hasUri = uri && uri->is_string();
            // sizeof counts the terminating zero of the prefix, hence the - 1; this holds only
            // while kServedPrefix is an array and not a pointer.
            const bool served = hasUri && uri->get<std::string>().compare(
                                              0, sizeof kServedPrefix - 1, kServedPrefix) == 0;
            // A uri that is neither a served name nor a data URI is taken as a file name, with its
            // percent escapes decoded.
            if (hasUri && !served && uri->get<std::string>().compare(0, 5, "data:") != 0) {
                image.text = DecodePercents(uri->get<std::string>());
                image.file = true;
            } else {
                // An embedded image has no file name, so its text describes it by its name or,
                // failing that, by its index.
                image.text = name && name->is_string()
                                 ? "the embedded image '" + name->get<std::string>() + "'"
                                 : "the embedded image " + std::to_string(i);
                // The first source found wins, and a uri goes before a bufferView. A bufferView
                // index too large for int64_t is ignored, which keeps the cast from changing its
                // value.
                if (served)
                    image.served = uri->get<std::string>();
                else if (hasUri)
                    image.dataUri = uri->get<std::string>();
                else if (view && view->is_number_unsigned() &&
                         view->get<uint64_t>() <= uint64_t(INT64_MAX))
                    image.bufferView = int64_t(view->get<uint64_t>());
            }
            if (mimeType && mimeType->is_string())
                image.mimeType = mimeType->get<std::string>();
            extras.images.push_back(image);
        }
    }
    // `images` and the pointers taken from it end here, so this must follow the loop. An "images"
    // that is not an array is removed too.
    root.erase("images");
    patched = true;
}

// The .glb's BIN chunk as the first buffer without a uri, as the format
// has it, under the name it is served by.
void NameBinChunk(Json& root, const std::string& binServed, GltfExtras& extras, bool& patched)
{
    // root must be an object, which ReadGltfExtras has checked. An empty binServed leaves the tree
    // as it is.
    if (binServed.empty() || !root.contains("buffers") || !root["buffers"].is_array())
        return;
    // Has to run after ReadMeshopt: a fallback buffer has no uri until that gives it one, and
    // would otherwise be taken for the BIN chunk here.
    for (Json& buffer : root["buffers"])
        if (buffer.is_object() && !buffer.contains("uri")) {
            buffer["uri"] = binServed;
            extras.namesBin = true;
            // If the buffer has no valid byteLength, binByteLength keeps its default.
            WholeNumber(buffer, "byteLength", extras.binByteLength);
            patched = true;
            // The chunk stands for one buffer only; later ones without a uri are left as they are.
            return;
        }
}

// How deep the text nests, found by a pass that builds nothing, before the
// text is parsed: a value inside N arrays or objects is at depth N. (The
// parser's own callback would do it in the same pass, but with a callback
// it looks over an array's earlier elements at the end of each, which
// takes minutes on the 100k nodes of a model that places one mesh 100k
// times.) A parse error ends the pass; the parse then says what it is.
struct DepthOfJson {
    // `open` counts the arrays and objects not yet closed. `deepest` only grows, so it still tells
    // ReadGltfExtras why the pass stopped.
    int open = 0, deepest = 0;

    // Returning false stops the parser at once. A number inside 64 arrays is at depth 64 and
    // passes; inside 65 it ends the pass with `deepest` at 65.
    bool Value()
    {
        deepest = std::max(deepest, open);
        return deepest <= kMostDepth;
    }
    // The array or object is itself a value at the depth around it, so it is counted before `open`
    // goes up for its contents.
    bool Opened()
    {
        const bool shallow = Value();
        ++open;
        return shallow;
    }
    // From here on the names and parameters are those that nlohmann's SAX interface calls, so they
    // cannot be renamed. JSON text has no binary values, but the interface asks for that handler
    // as well.
    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Json::number_integer_t) { return Value(); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Value(); }
    bool string(Json::string_t&) { return Value(); }
    bool binary(Json::binary_t&) { return Value(); }
    bool start_object(size_t) { return Opened(); }
    bool key(Json::string_t&) { return Value(); }
    bool end_object() { return --open, true; }
    bool start_array(size_t) { return Opened(); }
    bool end_array() { return --open, true; }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return false;
    }
};

}  // namespace

// Starts by resetting `extras`, so a reused object keeps nothing. extras.json is set last: after a
// failure it is empty, while the other fields may be partly filled.
std::string ReadGltfExtras(const char* text, size_t size, GltfExtras& extras,
                           const std::map<std::string, uint64_t>& served,
                           const std::string& binServed)
{
    extras = GltfExtras();
    Json root;
    try {
        DepthOfJson depth;
        // The result is ignored on purpose. If the pass stopped for depth, `deepest` shows it; if
        // it stopped at a syntax error, the parse below meets the same error and throws with its
        // message.
        Json::sax_parse(text, text + size, &depth);
        if (depth.deepest > kMostDepth)
            return "nests its JSON more than " + std::to_string(kMostDepth) + " deep";
        root = Json::parse(text, text + size);
        // Valid JSON can also be an array or a single value. The steps below count on an object,
        // as NameBinChunk and ReadImages change its members directly.
        if (!root.is_object())
            return "is not a JSON object";
        std::string problem = RequiredExtensions(root);
        if (!problem.empty())
            return problem;
        problem = CheckSizes(root);
        if (!problem.empty())
            return problem;
        problem = CheckDataUris(root, served);
        if (!problem.empty())
            return problem;
        // Shared by the steps that edit the tree. A new step that changes root has to set it, or
        // its change is lost when the text is chosen below.
        bool patched = false;
        problem = ReadMeshopt(root, extras, patched);
        if (!problem.empty())
            return problem;
        NameBinChunk(root, binServed, extras, patched);
        problem = ReadBaseColorUvs(root, extras);
        if (!problem.empty())
            return problem;
        ReadImages(root, extras, patched);
        // Untouched text is passed on byte for byte. A dump holds the same data, but with its
        // members in sorted order and without the file's spacing.
        extras.json = patched ? root.dump() : std::string(text, size);
        return std::string();
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": the
        // part after the bracket.
        std::string message = e.what();
        const size_t bracket = message.find("] ");
        return "is not JSON: " +
               (bracket == std::string::npos ? message : message.substr(bracket + 2));
    }
}
