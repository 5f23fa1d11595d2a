-- An example scene: copy it to data/scene.lua to see it, change it to make
-- your own, delete data/scene.lua to have the program's own scene back. With
-- reload = true in settings.ini a saved change shows while the game runs.
-- Paths are relative to the game's folder; each file is loaded once, however
-- many objects name it.
return {
  camera = { eye = { 0, 2, -12 }, look_at = { 0, 0, 0 } },  -- optional
  lights = {                                                -- optional
    ambient = { 0.2, 0.2, 0.2 },  -- red, green, blue from 0 to 1
    color = { 0.8, 0.8, 0.8 },
    direction = { 1, -1, 1 },     -- the way the light travels
  },
  objects = {  -- 1 to 4096 of them, drawn with their own material's colour
    { mesh = "data/plane.mesh", material = "data/stone.mat.lua" },
    -- Three cats, the one behind turned round (degrees about x, y and z).
    { mesh = "data/cat.mesh", material = "data/cat.mat.lua", position = { -3, 0, 0 } },
    { mesh = "data/cat.mesh", material = "data/cat.mat.lua", position = { 3, 0, 0 } },
    { mesh = "data/cat.mesh", material = "data/cat.mat.lua", position = { 0, 0, 3 },
      rotation = { 0, 180, 0 } },
    -- A wooden crate beside them: a number scales evenly, three numbers per axis.
    { mesh = "data/cube.mesh", material = "data/wood.mat.lua", position = { 1.5, -0.5, -1 },
      scale = 1 },
    { mesh = "data/cube.mesh", material = "data/wood.mat.lua", position = { -1.5, -0.75, -1 },
      rotation = { 0, 30, 0 }, scale = { 2, 0.5, 0.5 } },
  },
}
