-- The paved ground. No colour, for the reason given in wood.mat.lua.
return {
  vs_path = "data/MeshVertexShader.shd",
  ps_path = "data/MeshFragmentShader.shd",
  texture = "data/stone.dds",
  sampler = "g_diffuse_sampler",
}
