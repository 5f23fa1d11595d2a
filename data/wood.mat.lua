-- Wood: loaded with the scene but drawn on nothing. No colour: the shader's
-- own default (white) is written, and the cat's material, loaded last,
-- decides the colour that every mesh is drawn with anyway.
return {
  vs_path = "data/MeshVertexShader.shd",
  ps_path = "data/MeshFragmentShader.shd",
  texture = "data/wood.dds",
  sampler = "g_diffuse_sampler",
}
