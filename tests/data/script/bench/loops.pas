{ Loops with arithmetic: a sum of products and remainders over 300,000 steps. }
var r, i, j: integer;

begin
  r := 0;
  for i := 1 to 1000 do
    for j := 1 to 300 do
      r := (r + i * j + (i mod 7) - (j div 3)) mod 1000003;
end
