return { color = 'red' }
