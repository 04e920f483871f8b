{ Strings: concatenation, Length, Copy, Pos, Delete, Insert, case conversion, Trim,
  IntToStr and StrToInt, StringReplace-free replacing by hand, indexing characters. }
{ results: s1 n1 c1 c2 c3 p1 p2 d1 i1 u1 l1 t1 n2 rev rep first }
var s1, c1, c2, c3, d1, i1, u1, l1, t1, rev, rep, first: string;
    n1, p1, p2, n2, i, k: integer;

begin
  s1 := 'Hello' + ', ' + 'world';
  n1 := Length(s1);
  c1 := Copy(s1, 1, 5);
  c2 := Copy(s1, 8, 100);
  c3 := Copy(s1, 20, 2);
  p1 := Pos('world', s1);
  p2 := Pos('xyz', s1);
  d1 := s1;
  Delete(d1, 6, 7);
  i1 := 'abef';
  Insert('cd', i1, 3);
  u1 := UpperCase('mixed Case 42');
  l1 := LowerCase('MIXED Case 42');
  t1 := '[' + Trim('   padded  ') + ']';
  n2 := StrToInt('123') + StrToInt('-23');
  rev := '';
  for i := Length(s1) downto 1 do rev := rev + s1[i];
  rep := 'a-b-c-d';
  k := Pos('-', rep);
  while k > 0 do
  begin
    Delete(rep, k, 1);
    Insert('+', rep, k);
    k := Pos('-', rep);
  end;
  first := s1[1] + s1[Length(s1)] + IntToStr(n1);
end
