return { objects = { { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', scale = 0/0 } } }
