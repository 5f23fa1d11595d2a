#pragma once
// The text of a material file that names all four of its text fields, for
// the material tests on both sides. Portable: the Windows tests include it too.
#include <string>

// `extra` goes inside the returned table, after the four fields.
inline std::string MaterialSource(const std::string& extra = "")
{
    return "return {\n"
           "  vs_path = 'data/MeshVertexShader.shd',\n"
           "  ps_path = 'data/Test.ps.shd',\n"
           "  texture = 'data/test.dds',\n"
           "  sampler = 'g_diffuse_sampler',\n" +
           extra + "}\n";
}
