local objects = {}
for i = 1, 64 do
  objects[i] = { mesh = 'data/cat.mesh', material = i % 2 == 0 and 'data/cat.mat.lua' or 'data/stone.mat.lua',
                 position = { i % 8, (i - i % 8) / 8, 5 }, rotation = { 0, i * 10, 0 }, scale = { 1, 2, 0.5 } }
end
return { camera = { eye = { 0, 0, -20 } }, objects = objects }
