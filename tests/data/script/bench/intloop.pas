{ A plain integer loop: 10,000,000 additions and remainders. }
var r, i: integer;

begin
  r := 0;
  for i := 1 to 10000000 do
    r := (r + i) mod 1000003;
end
