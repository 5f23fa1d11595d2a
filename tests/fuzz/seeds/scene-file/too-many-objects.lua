local o = {} for i = 1, 4097 do o[i] = { mesh = 'm', material = 'x' } end return { objects = o }
