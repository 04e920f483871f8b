{ Array reads and writes: a[i] := a[i] + i over 200,000 elements, 50 passes. }
var a: array of integer; r, i, k: integer;

begin
  SetLength(a, 200001);
  for k := 1 to 50 do
    for i := 1 to 200000 do
      a[i] := a[i] + i;
  r := a[200000];
end
