-- Loops with arithmetic: a sum of products and remainders over 300,000 steps.
r = 0
for i = 1, 1000 do
  for j = 1, 300 do
    r = (r + i * j + (i % 7) - (j // 3)) % 1000003
  end
end
