local t = { vs_path = {}, ps_path = true, color = {'64', ' 0x20 ', 0/0} }
t.sampler = t.ps_path and 'g' or nil
return t
