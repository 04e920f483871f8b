{ The sieve of Eratosthenes over an array of booleans, prime counting, the largest
  prime gap below the bound, and digit sums of the primes found. }
{ results: count largest gap digits list }
var composite: array of boolean;
    count, largest, gap, prev, digits, i, j, n, limit: integer;
    list: string;

begin
  limit := 1000;
  SetLength(composite, limit + 1);
  for i := 0 to limit do composite[i] := false;
  i := 2;
  while i * i <= limit do
  begin
    if not composite[i] then
    begin
      j := i * i;
      while j <= limit do
      begin
        composite[j] := true;
        j := j + i;
      end;
    end;
    i := i + 1;
  end;
  count := 0;
  largest := 0;
  gap := 0;
  prev := 2;
  digits := 0;
  list := '';
  for i := 2 to limit do
    if not composite[i] then
    begin
      count := count + 1;
      if i - prev > gap then gap := i - prev;
      prev := i;
      largest := i;
      n := i;
      while n > 0 do
      begin
        digits := digits + n mod 10;
        n := n div 10;
      end;
      if count <= 10 then list := list + IntToStr(i) + ';';
    end;
end
