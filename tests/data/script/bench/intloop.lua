-- A plain integer loop: 10,000,000 additions and remainders.
local s = 0
for i = 1, 10000000 do
  s = (s + i) % 1000003
end
r = s
