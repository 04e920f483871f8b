{ The sieve of Eratosthenes to 1,000,000: how many primes there are. }
var composite: array of boolean; r, i, j: integer;

begin
  SetLength(composite, 1000001);
  r := 0;
  for i := 2 to 1000000 do
    if not composite[i] then
    begin
      r := r + 1;
      j := i + i;
      while j <= 1000000 do
      begin
        composite[j] := true;
        j := j + i;
      end;
    end;
end
