return 'first', { vs_path = 12, ps_path = 'data/a.shd', texture = 1e100, sampler = 's', color = {300, -5, 2.5, 9} }
