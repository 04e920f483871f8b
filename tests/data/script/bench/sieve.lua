-- The sieve of Eratosthenes to 1,000,000: how many primes there are.
local composite = {}
for i = 1, 1000000 do composite[i] = false end
local count = 0
for i = 2, 1000000 do
  if not composite[i] then
    count = count + 1
    local j = i + i
    while j <= 1000000 do
      composite[j] = true
      j = j + i
    end
  end
end
r = count
