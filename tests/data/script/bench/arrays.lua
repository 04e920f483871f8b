-- Array reads and writes: a[i] = a[i] + i over 200,000 elements, 50 passes.
local a = {}
for i = 1, 200000 do a[i] = 0 end
for k = 1, 50 do
  for i = 1, 200000 do
    a[i] = a[i] + i
  end
end
r = a[200000]
