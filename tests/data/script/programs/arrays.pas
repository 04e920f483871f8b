{ Dynamic arrays: SetLength, Length, High, indexing, a bubble sort, a sum, an array of
  strings joined, and growing an array inside a loop. }
{ results: n hi sorted total words grown last unset }
{ differs: unset=-1 an array variable that was never given a length holds no array, and
  Length of anything but an array or a string is -1 }
var a: array of integer;
    w: array of string;
    g, u: array of integer;
    n, hi, total, grown, last, unset, i, j, t: integer;
    sorted, words: string;

begin
  SetLength(a, 8);
  a[0] := 42; a[1] := 7; a[2] := 19; a[3] := -3; a[4] := 100; a[5] := 0; a[6] := 7; a[7] := 55;
  n := Length(a);
  hi := High(a);
  for i := 0 to High(a) - 1 do
    for j := 0 to High(a) - 1 - i do
      if a[j] > a[j + 1] then
      begin
        t := a[j];
        a[j] := a[j + 1];
        a[j + 1] := t;
      end;
  sorted := '';
  total := 0;
  for i := 0 to High(a) do
  begin
    sorted := sorted + IntToStr(a[i]) + ' ';
    total := total + a[i];
  end;
  SetLength(w, 3);
  w[0] := 'one';
  w[1] := 'two';
  w[2] := 'three';
  words := w[0] + ',' + w[1] + ',' + w[2];
  SetLength(g, 0);
  for i := 1 to 6 do
  begin
    SetLength(g, Length(g) + 1);
    g[High(g)] := i * i;
  end;
  grown := Length(g);
  last := g[5] + g[0];
  unset := Length(u);
end
