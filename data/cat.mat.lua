-- The cat. Loaded last, so its colour is the one that every mesh is drawn
-- with: white, which leaves the textures and vertex colours as they are.
return {
  vs_path = "data/MeshVertexShader.shd",
  ps_path = "data/MeshFragmentShader.shd",
  texture = "data/fur.dds",
  sampler = "g_diffuse_sampler",
  color = {255, 255, 255},
}
