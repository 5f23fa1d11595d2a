#pragma once
// How an imported model (OBJ or glTF) is brought into the program's space:
// the options of `meshbuild obj` and `meshbuild gltf`, and the steps that
// both imports share, so that a model exported both ways lands in the same
// place. Portable.
#include "tools/meshbuild/BuiltMesh.h"

#include <string>
#include <vector>

enum class UpAxis { kY, kZ };

struct ImportOptions {
    bool uniformColor = false;  // otherwise the file's colours, white when it has none
    Vec3 color{1, 1, 1};
    UpAxis up = UpAxis::kY;    // the file's up axis; a Z-up file is stood up
    float rotateYDegrees = 0;  // about the vertical axis; positive turns +z towards +x
    float scale = 1;           // applied before the offset; must be positive
    // When positive, the scale is ignored: the model is scaled and moved to
    // be this tall, its lowest point on y = -1 and its bounds centred on
    // x = 0 and z = 0; the offset then moves it from there.
    float fitHeight = 0;
    Vec3 offset;
    // For --texture: the model's picture is read (its bytes, whether a file,
    // a data URI or a part of a .glb), and a model without one is refused.
    bool readsPicture = false;
    // For --material: the model's materials are read for their colour (an
    // OBJ's .mtl is read only then).
    bool readsMaterials = false;
};

// What an import has to say besides its mesh: warnings, notes, one line each
// without the tool's name, the files it read, and the model's picture and
// colour for --texture and --material.
struct ImportReport {
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    // Every file that the model names, read in this run or not (its .mtl,
    // the pictures of its materials, its buffers), the model first.
    std::vector<std::string> files;
    // The picture of the material that covers the most triangles among those
    // that have one: how messages name it, and its bytes when the options
    // read it. Empty names mean that no material has a picture.
    std::string pictureName;
    std::string pictureMaterial;  // "material 'Fur'"
    std::string pictureTie;       // another that covers as many, or empty
    std::vector<uint8_t> picture;
    size_t materialsWithPictures = 0;
    // The colour of the material that covers the most triangles, in display
    // values, when it is not already in the vertex colours.
    bool colorGiven = false;
    Vec3 color{1, 1, 1};
};

// The material that covers the most triangles, from the triangles counted
// for each (ties go to the first); -1 when none has any. `eligible` says
// which may be chosen.
int MostCoveringMaterial(const std::vector<size_t>& triangles, const std::vector<bool>& eligible);
// The first eligible material other than `chosen` that covers as many
// triangles as it, or -1.
int TiedMaterial(const std::vector<size_t>& triangles, const std::vector<bool>& eligible,
                 int chosen);

// Where the program's space comes from the file's: a 3 by 3 matrix applied
// to column vectors, for positions and normals alike (it only turns and
// mirrors).
struct Orientation {
    float m[3][3];

    Vec3 operator()(const float* p) const
    {
        return {m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2],
                m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2],
                m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2]};
    }
    // A mirroring one turns every winding round.
    bool Mirrors() const;
};

// The right-handed file (Y-up, or Z-up when the options say so) into the
// left-handed program: stood up, z negated, then turned about y. It always
// mirrors, so every triangle's winding is to be reversed.
Orientation OrientationFor(const ImportOptions& options);

// Where an imported vertex goes, the step that both imports place their
// vertices by: through the node's transform (a glTF node's, column by
// column; none for OBJ), then the orientation. Normals go through the
// cofactors of the node's matrix (its inverse transpose scaled by its
// determinant, whose sign is taken out) and come out of unit length.
class VertexPlacement {
public:
    explicit VertexPlacement(const Orientation& orientation, const double* nodeMatrix = nullptr);

    Vec3 Position(const float* p) const;
    // The normal of unit length, or +y for one without a direction.
    Vec3 Normal(const float* n) const;
    // Whether a triangle's winding is to be reversed: the file's windings
    // turn round when exactly one of the node and the orientation mirrors.
    bool ReversesWindings() const { return reverses_; }
    // Whether the node flattens what it places (a scale of 0).
    bool Flattens() const { return determinant_ == 0; }

private:
    Orientation orientation_;
    double matrix_[3][4];
    double cofactor_[3][3];
    double determinant_;
    bool reverses_;
};

// A normal of unit length, or +y for one without a direction.
Vec3 UnitNormal(Vec3 normal);

// Reverses the winding of every triangle (three indices each).
void ReverseWindings(std::vector<uint32_t>& triangles);

// The options that no model can satisfy: an empty string, or the error.
std::string CheckImportOptions(const ImportOptions& options);

// Scales and moves the mesh as the options say. False when it is to be
// fitted but has no height.
bool PlaceModel(BuiltMesh& mesh, const ImportOptions& options);

// Smooth normals for corners that have none: for each position, the sum of
// the unit normals of the triangles (`corners`, three indices into
// `positions` a triangle, wound clockwise in the program's space) that use
// it, each weighted by its angle there, so that how a polygon was split
// into triangles does not tilt the normal. Not normalised; a position that
// no triangle uses keeps a zero vector.
std::vector<Vec3> SmoothNormals(const std::vector<Vec3>& positions,
                                const std::vector<uint32_t>& corners);
