-- String building: 20,000 numbers joined with commas, then its length.
local s = ''
for i = 1, 20000 do
  s = s .. tostring(i) .. ','
end
r = #s
