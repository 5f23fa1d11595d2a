-- An example scene: copy it to data/scene.lua to see it, change it to make
-- your own, delete data/scene.lua to have the program's own scene back.
-- The package's README.txt ("Making your own scene") has the rules in short,
-- docs/scenes.md in the sources has them whole.
return {
  camera = { eye = { 0, 2, -12 }, look_at = { 0, 0, 0 } },
  lights = {
    ambient = { 0.2, 0.2, 0.2 },
    color = { 0.8, 0.8, 0.8 },
    direction = { 1, -1, 1 },
  },
  objects = {
    { mesh = "data/plane.mesh", material = "data/stone.mat.lua" },
    -- Three cats, the one behind turned round.
    { mesh = "data/cat.mesh", material = "data/cat.mat.lua", position = { -3, 0, 0 } },
    { mesh = "data/cat.mesh", material = "data/cat.mat.lua", position = { 3, 0, 0 } },
    { mesh = "data/cat.mesh", material = "data/cat.mat.lua", position = { 0, 0, 3 },
      rotation = { 0, 180, 0 } },
    -- A wooden crate beside them, and a plank.
    { mesh = "data/cube.mesh", material = "data/wood.mat.lua", position = { 1.5, -0.5, -1 },
      scale = 1 },
    { mesh = "data/cube.mesh", material = "data/wood.mat.lua", position = { -1.5, -0.75, -1 },
      rotation = { 0, 30, 0 }, scale = { 2, 0.5, 0.5 } },
  },
}
