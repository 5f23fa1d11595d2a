-- The cat. In the program's own scene it is loaded last, so its colour is the one
-- that every mesh is drawn with; in a scene file it colours the cat's meshes. White
-- leaves the textures and vertex colours as they are.
return {
  vs_path = "data/MeshVertexShader.shd",
  ps_path = "data/MeshFragmentShader.shd",
  texture = "data/fur.dds",
  sampler = "g_diffuse_sampler",
  color = {255, 255, 255},
}
