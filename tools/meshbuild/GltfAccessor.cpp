/*
 * Turns a glTF accessor of a parsed tinygltf model into a flat vector of floats or vertex indices,
 * or returns a sentence saying why it cannot. The two functions at the end check the index and the
 * element type, then hand over to ReadAccessor, which finds the bytes through ViewBytes, tests the
 * range with ElementsFit and converts through Component<T>. The range checks must come before the
 * reads they cover, because the converters take bare pointers without a length. An empty string
 * means success; after a failure the output vector may still hold zeros or unsubstituted elements.
 */
#include "tools/meshbuild/GltfAccessor.h"

#include "tools/meshbuild/MeshoptViews.h"

#include <algorithm>
#include <cstring>

namespace {

// ReadAccessor refuses a type that gives 0 here before it uses the size. That keeps elementBytes
// above 0, and with it the stride that ElementsFit divides by.
size_t ComponentBytes(int type)
{
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;  // not a glTF 2.0 type
    }
}

// The elements of `count`, `stride` bytes apart, each `elementBytes` long,
// start at `offset` and end within `length`: checked without a sum or a
// product that could wrap.
bool ElementsFit(uint64_t offset, uint64_t count, uint64_t stride, uint64_t elementBytes,
                 uint64_t length)
{
    // Without elements there is no last one to test, and count - 1 below would wrap to the largest
    // uint64_t. An offset right at the end is still accepted.
    if (count == 0)
        return offset <= length;
    // The first element has to fit before the subtraction below, which would otherwise wrap.
    if (!RangeFits(offset, elementBytes, length))
        return false;
    // What is left after the first element, in whole strides, bounds the elements that follow it.
    // With offset 4, stride 16, elements of 12 bytes and length 48, (48 - 4 - 12) / 16 = 2, so a
    // count of 3 fits (the last ends at byte 48) and 4 does not.
    return count - 1 <= (length - offset - elementBytes) / stride;
}

// Declared without a body, so a T other than the two specialized below does not link.
template <typename T>
T Component(const uint8_t* bytes, int type, bool normalized);

template <>
float Component<float>(const uint8_t* bytes, int type, bool normalized)
{
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const int8_t c = int8_t(bytes[0]);
        // The signed range has one more negative value than positive ones: -128 / 127 is about
        // -1.008 and is clamped to -1, while 127 gives exactly 1.
        return normalized ? std::max(c / 127.0f, -1.0f) : float(c);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? bytes[0] / 255.0f : float(bytes[0]);
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t c;
        // Copied rather than read through a cast pointer, since nothing here requires the offset
        // or the stride to align the component.
        std::memcpy(&c, bytes, 2);
        return normalized ? std::max(c / 32767.0f, -1.0f) : float(c);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t c;
        std::memcpy(&c, bytes, 2);
        return normalized ? c / 65535.0f : float(c);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t c;
        std::memcpy(&c, bytes, 4);
        // A float holds whole numbers exactly up to 2^24, so larger values may be rounded.
        // `normalized` has no case here because ReadAccessor refuses it for this type.
        return float(c);
    }
    // Only floats get here: ReadAccessor has refused the types that ComponentBytes does not know.
    default: {
        float c;
        std::memcpy(&c, bytes, 4);
        return c;
    }
    }
}

// Takes unsigned types only. Whatever is not a byte or a short is read as 4 bytes, so a caller
// that let a signed byte through would read past the element it checked. `normalized` is ignored.
template <>
uint32_t Component<uint32_t>(const uint8_t* bytes, int type, bool)
{
    if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
        return bytes[0];
    if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
        uint16_t c;
        std::memcpy(&c, bytes, 2);
        return c;
    }
    uint32_t c;
    std::memcpy(&c, bytes, 4);
    return c;
}

// Where a view's bytes are, once the view and its buffer are checked.
std::string ViewBytes(const tinygltf::Model& model, int viewIndex, const std::string& user,
                      const uint8_t*& bytes, uint64_t& length, uint64_t& stride)
{
    // The sign is tested first, since a negative index cast to size_t would become a huge one.
    if (viewIndex < 0 || size_t(viewIndex) >= model.bufferViews.size())
        return user + " refers to bufferView " + std::to_string(viewIndex) +
               ", which the file does not have";
    const tinygltf::BufferView& view = model.bufferViews[size_t(viewIndex)];
    const std::string name = "bufferView " + std::to_string(viewIndex);
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size())
        return name + " refers to buffer " + std::to_string(view.buffer) +
               ", which the file does not have";
    const std::vector<unsigned char>& data = model.buffers[size_t(view.buffer)].data;
    // Measured against the bytes the buffer really holds, not against a length the file declares.
    if (!RangeFits(view.byteOffset, view.byteLength, data.size()))
        return name + " (" + std::to_string(view.byteLength) + " bytes at " +
               std::to_string(view.byteOffset) + ") runs past the end of buffer " +
               std::to_string(view.buffer) + " (" + std::to_string(data.size()) + " bytes)";
    // Points into the model's buffer, so it is valid only while that buffer stays unchanged.
    bytes = data.data() + view.byteOffset;
    length = view.byteLength;
    // May be 0, which stands for tightly packed; ReadAccessor puts the element size in its place.
    stride = view.byteStride;
    return std::string();
}

// The accessor read into T, `components` values an element, or the problem.
template <typename T>
std::string ReadAccessor(const tinygltf::Model& model, int index, int components,
                         std::vector<T>& values)
{
    values.clear();
    const std::string name = "accessor " + std::to_string(index);
    // The index is not checked here; both callers run CheckIndex first.
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    const size_t componentBytes = ComponentBytes(accessor.componentType);
    if (componentBytes == 0)
        return name + " has the component type " + std::to_string(accessor.componentType) +
               ", which glTF 2.0 does not have";
    if (accessor.normalized && (accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                                accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        return name + " is normalized, which only bytes and shorts can be";
    // Tested before the allocation below. At the limit, four components of 4 bytes make 2^24 * 16
    // bytes, or 256 MiB.
    if (accessor.count > kMostAccessorElements)
        return name + " has " + std::to_string(accessor.count) + " elements, more than the " +
               std::to_string(kMostAccessorElements) + " that meshbuild converts";
    const uint64_t elementBytes = uint64_t(components) * componentBytes;
    const size_t count = accessor.count;
    // The zeros are the result for an accessor without a bufferView, and the base that sparse
    // values are written over.
    values.assign(count * size_t(components), T(0));
    // Serves both passes: without `targets` element e goes to place e, with them to place
    // targets[e]. It checks nothing itself, so the source range and the targets must be verified
    // before the call.
    const auto readElements = [&](const uint8_t* bytes, uint64_t stride, size_t elements,
                                  const uint32_t* targets) {
        for (size_t e = 0; e < elements; ++e) {
            const uint8_t* element = bytes + e * stride;
            T* out = &values[size_t(targets ? targets[e] : e) * size_t(components)];
            for (int k = 0; k < components; ++k)
                out[k] = Component<T>(element + size_t(k) * componentBytes, accessor.componentType,
                                      accessor.normalized);
        }
    };
    if (accessor.bufferView >= 0) {
        const uint8_t* bytes = nullptr;
        uint64_t length = 0, stride = 0;
        const std::string problem =
            ViewBytes(model, accessor.bufferView, name, bytes, length, stride);
        if (!problem.empty())
            return problem;
        // A packed VEC3 of floats has a stride of 12.
        stride = stride == 0 ? elementBytes : stride;
        if (stride < elementBytes)
            return name + " has elements of " + std::to_string(elementBytes) +
                   " bytes, longer than the stride of bufferView " +
                   std::to_string(accessor.bufferView) + " (" + std::to_string(stride) + ")";
        if (!ElementsFit(accessor.byteOffset, count, stride, elementBytes, length))
            return name + " (" + std::to_string(count) + " elements, " + std::to_string(stride) +
                   " bytes apart, from byte " + std::to_string(accessor.byteOffset) +
                   ") runs past the end of bufferView " + std::to_string(accessor.bufferView) +
                   " (" + std::to_string(length) + " bytes)";
        readElements(bytes + accessor.byteOffset, stride, count, nullptr);
    }
    if (!accessor.sparse.isSparse)
        return std::string();
    // Sparse: `sparse.count` of the elements replaced, the indices and the
    // values each tightly packed in a view of their own.
    const auto& sparse = accessor.sparse;
    const std::string sparseName = name + "'s sparse ";
    // The test for less than 1 comes before the cast, so a negative count cannot pass as a huge
    // one.
    if (sparse.count < 1 || uint64_t(sparse.count) > count)
        return sparseName + "count " + std::to_string(sparse.count) + " is not from 1 to " +
               std::to_string(count);
    const size_t indexBytes = ComponentBytes(sparse.indices.componentType);
    if (sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
        sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_SHORT ||
        sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT || indexBytes == 0)
        return sparseName + "indices are not unsigned bytes, shorts or ints";
    const size_t sparseCount = size_t(sparse.count);
    const uint8_t* indexBytesAt = nullptr;
    const uint8_t* valueBytesAt = nullptr;
    // Both sparse views are read as tightly packed, so their byteStride is fetched but not used.
    uint64_t indexLength = 0, valueLength = 0, unusedStride = 0;
    std::string problem = ViewBytes(model, sparse.indices.bufferView, sparseName + "indices",
                                    indexBytesAt, indexLength, unusedStride);
    if (problem.empty())
        problem = ViewBytes(model, sparse.values.bufferView, sparseName + "values", valueBytesAt,
                            valueLength, unusedStride);
    if (!problem.empty())
        return problem;
    if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0 ||
        !ElementsFit(uint64_t(sparse.indices.byteOffset), sparseCount, indexBytes, indexBytes,
                     indexLength) ||
        !ElementsFit(uint64_t(sparse.values.byteOffset), sparseCount, elementBytes, elementBytes,
                     valueLength))
        return sparseName + "indices or values run past the end of their bufferViews";
    // The targets are collected and checked before any value is written, because readElements uses
    // them as places in `values` without a test. Their order is not checked, and of two equal
    // targets the later one wins.
    std::vector<uint32_t> targets(sparseCount);
    for (size_t i = 0; i < sparseCount; ++i) {
        targets[i] = Component<uint32_t>(indexBytesAt + sparse.indices.byteOffset + i * indexBytes,
                                         sparse.indices.componentType, false);
        if (targets[i] >= count)
            return sparseName + "index " + std::to_string(targets[i]) +
                   " is at or past the accessor's count, " + std::to_string(count);
    }
    // The replacements have the accessor's own component type and component count, so they convert
    // as the dense elements do.
    readElements(valueBytesAt + sparse.values.byteOffset, elementBytes, sparseCount,
                 targets.data());
    return std::string();
}

// Matrix types give 0, which matches none of the counts from 1 to 4 that a caller can ask for.
int ComponentsOf(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0;
    }
}

std::string CheckIndex(const tinygltf::Model& model, int index)
{
    if (index < 0 || size_t(index) >= model.accessors.size())
        return "accessor " + std::to_string(index) + " is not in the file";
    return std::string();
}

}  // namespace

std::string ReadAccessorFloats(const tinygltf::Model& model, int index, int components,
                               std::vector<float>& values, int* read)
{
    // Cleared here as well as in ReadAccessor, so that the early returns do not leave the elements
    // of an earlier call.
    values.clear();
    std::string problem = CheckIndex(model, index);
    if (!problem.empty())
        return problem;
    const int has = ComponentsOf(model.accessors[size_t(index)].type);
    // With `components` 0 a VEC2 (has = 2) is refused and a VEC3 or VEC4 passes; otherwise the
    // count must match exactly.
    if (components == 0 ? has != 3 && has != 4 : has != components)
        return "accessor " + std::to_string(index) + " has " + std::to_string(has) +
               " components an element, not " +
               (components == 0 ? std::string("3 or 4") : std::to_string(components));
    // Set once the type is accepted, so it is written even if ReadAccessor then fails, and left
    // alone if the type is refused.
    if (read)
        *read = has;
    return ReadAccessor(model, index, has, values);
}

std::string ReadAccessorIndices(const tinygltf::Model& model, int index,
                                std::vector<uint32_t>& values)
{
    values.clear();
    std::string problem = CheckIndex(model, index);
    if (!problem.empty())
        return problem;
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    const int type = accessor.componentType;
    // This keeps to the three types that Component<uint32_t> can read. Signed and float components
    // have to stop here, because ReadAccessor itself would accept them.
    if (ComponentsOf(accessor.type) != 1 || accessor.normalized ||
        (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
         type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
         type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        return "accessor " + std::to_string(index) +
               " holds indices that are not unsigned bytes, shorts or ints";
    return ReadAccessor(model, index, 1, values);
}
