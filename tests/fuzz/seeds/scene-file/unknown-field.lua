return { objects = { { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', postion = { 1, 2, 3 } } } }
