return { objects = { 'data/cat.mesh' } }
