/*
 * Unpacks compressed bufferViews inside the model's own buffers, so that later readers see plain
 * data. Fallback buffers are sized first, because the views are checked against and decoded into
 * them. Each view then goes through range checks, the decoder for its mode and, if it names one, a
 * filter over the decoded bytes. The first problem ends the work with a message, and views decoded
 * before it stay decoded.
 */
#include "tools/meshbuild/MeshoptViews.h"

#include <meshoptimizer.h>

bool RangeFits(uint64_t offset, uint64_t length, uint64_t size)
{
    // The first test keeps the subtraction from wrapping. Offset 10 and length 5 do not fit in 12
    // bytes, since only 2 remain; an empty range at the very end does.
    return offset <= size && length <= size - offset;
}

namespace {

// Needs view.view to be a valid index, which DecodeMeshoptViews checks before the call.
std::string DecodeView(const MeshoptView& view, tinygltf::Model& model)
{
    const std::string name = "bufferView " + std::to_string(view.view) + " ";
    if (view.buffer >= model.buffers.size())
        return name + "is compressed in buffer " + std::to_string(view.buffer) +
               ", which the file does not have";
    const std::vector<unsigned char>& source = model.buffers[size_t(view.buffer)].data;
    if (!RangeFits(view.byteOffset, view.byteLength, source.size()))
        return name + "has compressed bytes that run past the end of buffer " +
               std::to_string(view.buffer);
    tinygltf::BufferView& target = model.bufferViews[view.view];
    // The index is signed, so a negative one must be caught before the cast makes it huge.
    if (target.buffer < 0 || size_t(target.buffer) >= model.buffers.size())
        return name + "is in a buffer that the file does not have";
    std::vector<unsigned char>& data = model.buffers[size_t(target.buffer)].data;
    if (!RangeFits(target.byteOffset, target.byteLength, data.size()))
        return name + "runs past the end of its buffer";
    const uint64_t stride = view.byteStride;
    // Dividing avoids a product that could wrap, and the zero test has to come before it. A view
    // of 100 bytes with stride 12 holds at most 8 elements; 9 are refused.
    if (stride == 0 || view.count > target.byteLength / stride)
        return name + "decodes to " + std::to_string(view.count) + " elements of " +
               std::to_string(stride) + " bytes, more than its " +
               std::to_string(target.byteLength) + " bytes";
    if (view.count == 0)
        return std::string();
    // These pointers stay valid because no buffer is resized while views are being decoded.
    void* destination = data.data() + target.byteOffset;
    const unsigned char* bytes = source.data() + view.byteOffset;
    const size_t count = size_t(view.count), size = size_t(view.byteLength);
    int result = 0;
    if (view.mode == "ATTRIBUTES") {
        if (stride % 4 != 0 || stride > 256)
            return name + "has a stride of " + std::to_string(stride) +
                   " for attributes (a multiple of 4 up to 256)";
        result = meshopt_decodeVertexBuffer(destination, count, size_t(stride), bytes, size);
    } else if (view.mode == "TRIANGLES" || view.mode == "INDICES") {
        if (stride != 2 && stride != 4)
            return name + "has a stride of " + std::to_string(stride) + " for indices (2 or 4)";
        if (view.mode == "TRIANGLES" && count % 3 != 0)
            return name + "has " + std::to_string(count) + " indices, not whole triangles";
        result = view.mode == "TRIANGLES"
                     ? meshopt_decodeIndexBuffer(destination, count, size_t(stride), bytes, size)
                     : meshopt_decodeIndexSequence(destination, count, size_t(stride), bytes, size);
    } else {
        return name + "has the compression mode '" + view.mode + "', which is not a known one";
    }
    // Checked before the filters, which would otherwise work on incomplete output.
    if (result != 0)
        return name + "cannot be decoded: its compressed bytes are damaged (meshoptimizer gives " +
               std::to_string(result) + ")";
    const bool attributes = view.mode == "ATTRIBUTES";
    if (view.filter == "NONE")
        return std::string();
    // Filters rewrite the decoded elements in place, and each is accepted only for attributes. The
    // stride limits belong to the filter's element layout; the exponential one needs just the
    // multiple of 4 checked above.
    if (attributes && view.filter == "OCTAHEDRAL" && (stride == 4 || stride == 8))
        meshopt_decodeFilterOct(destination, count, size_t(stride));
    else if (attributes && view.filter == "QUATERNION" && stride == 8)
        meshopt_decodeFilterQuat(destination, count, size_t(stride));
    else if (attributes && view.filter == "EXPONENTIAL")
        meshopt_decodeFilterExp(destination, count, size_t(stride));
    else
        return name + "has the filter '" + view.filter + "', which does not go with mode " +
               view.mode + " and stride " + std::to_string(stride);
    return std::string();
}

}  // namespace

std::string DecodeMeshoptViews(const GltfExtras& extras, tinygltf::Model& model)
{
    // All fallback buffers come before any view, as a view's target range is tested against the
    // buffer's actual size.
    for (const FallbackBuffer& fallback : extras.fallbackBuffers) {
        if (fallback.buffer >= model.buffers.size())
            return "the fallback buffer " + std::to_string(fallback.buffer) + " is not in the file";
        // The length was counted against the model's limit when it was read.
        model.buffers[fallback.buffer].data.assign(size_t(fallback.byteLength), 0);
    }
    for (const MeshoptView& view : extras.meshoptViews) {
        if (view.view >= model.bufferViews.size())
            return "bufferView " + std::to_string(view.view) + " is not in the file";
        const std::string problem = DecodeView(view, model);
        if (!problem.empty())
            return problem;
    }
    return std::string();
}
