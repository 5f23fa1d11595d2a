shared = { color = {} }
return shared, 42
