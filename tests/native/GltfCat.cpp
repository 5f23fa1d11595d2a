// gltf_cat: writes a .mesh (the shipped cat) as a modelling program would
// export it to glTF, for the Windows test that converts it back with
// `meshbuild gltf --fit` and shows it in the program:
//
//   gltf_cat IN.mesh OUT.gltf
//
// In glTF's own convention (right-handed, z negated from the program's,
// counter-clockwise fronts, so the cat faces +z), in centimetres, with its
// vertex colours as COLOR_0 (linear, as glTF has them), as OUT.gltf with OUT.bin next to it. The
// mesh is stored turned a quarter about y under a node that turns it back, inside a node that moves
// it, so that only an import that follows the hierarchy shows the cat facing the camera. Prints the
// --offset X,0,Z that moves the fitted cat (centred on x and z) back to where the mesh stands.
#include "tests/native/support/GltfWriter.h"
#include "tools/meshbuild/BuiltMesh.h"

#include <cmath>
#include <cstdio>

namespace {

// A display value as the linear colour that gives it: the sRGB curve undone.
float DisplayToLinear(float display)
{
    if (display <= 0.04045f)
        return display / 12.92f;
    return float(std::pow((double(display) + 0.055) / 1.055, 2.4));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gltf_cat IN.mesh OUT.gltf\n");
        return 1;
    }
    BuiltMesh mesh;
    const std::string error = ReadMeshFile(argv[1], mesh);
    if (!error.empty()) {
        std::fprintf(stderr, "gltf_cat: error: %s\n", error.c_str());
        return 1;
    }
    // Turned -90 degrees about y, which the node's +90 undoes: (x, z)
    // becomes (-z, x) in the right-handed glTF space.
    std::vector<float> positions, normals, texcoords, colors;
    for (const MeshFileVertex& v : mesh.vertices) {
        const float p[3] = {v.position[0] * 100, v.position[1] * 100, -v.position[2] * 100};
        const float n[3] = {v.normal[0], v.normal[1], -v.normal[2]};
        positions.insert(positions.end(), {-p[2], p[1], p[0]});
        normals.insert(normals.end(), {-n[2], n[1], n[0]});
        texcoords.insert(texcoords.end(), {v.texcoord[0], v.texcoord[1]});
        colors.insert(colors.end(), {DisplayToLinear(v.color[0]), DisplayToLinear(v.color[1]),
                                     DisplayToLinear(v.color[2])});
    }
    std::vector<uint32_t> indices;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        indices.insert(indices.end(),
                       {mesh.indices[3 * t], mesh.indices[3 * t + 2], mesh.indices[3 * t + 1]});
    GltfWriter gltf;
    const int p = gltf.AddFloats(positions, "VEC3");
    const int n = gltf.AddFloats(normals, "VEC3");
    const int uv = gltf.AddFloats(texcoords, "VEC2");
    const int c = gltf.AddFloats(colors, "VEC3");
    const int i = gltf.AddAccessor(gltf.AddView(indices), 5125, "SCALAR", indices.size());
    const int turned = gltf.AddNode(
        {{"rotation", {0, std::sqrt(0.5), 0, std::sqrt(0.5)}},
         {"mesh",
          gltf.AddMesh(
              {{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TEXCOORD_0", uv}, {"COLOR_0", c}}},
               {"indices", i}})}});
    gltf.AddNode({{"translation", {30, 400, -20}}, {"children", {turned}}});
    const std::string out = argv[2];
    const size_t slash = out.find_last_of('/');
    const std::string name = out.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string bin = name.substr(0, name.rfind('.')) + ".bin";
    if (!gltf.Save(out, GltfForm::kGltfWithBin, bin)) {
        std::fprintf(stderr, "gltf_cat: error: cannot write %s\n", out.c_str());
        return 1;
    }
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    for (const MeshFileVertex& v : mesh.vertices)
        for (int k = 0; k < 2; ++k) {
            low[k] = std::fmin(low[k], v.position[2 * k]);
            high[k] = std::fmax(high[k], v.position[2 * k]);
        }
    std::printf("%.6f,0,%.6f\n", (low[0] + high[0]) / 2, (low[1] + high[1]) / 2);
    return 0;
}
