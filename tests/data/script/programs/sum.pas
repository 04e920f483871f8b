{ The sum of 1 .. n by a counted loop and by a while loop; a mismatch divides by zero. }
var n: integer = 10;
begin
  total := 0;
  for i := 1 to n do total += i;
  check := 0;
  k := n;
  while k > 0 do begin check := check + k; k := k - 1 end;
  if total <> check then total := 1 div 0;
  if total <> n * (n + 1) div 2 then total := 1 div 0;
end
