return { camera = { eye = { 1, 1, 0 } }, objects = { { mesh = 'a', material = 'b' } } }
