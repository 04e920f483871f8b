{ A unit the host supplies from the units folder: its constant, its variable kept across
  calls and its routines. }
program units;
uses mathutil;
{ results: a b c count }
var a, b, c, count: integer;
begin
  a := Twice(21);
  b := Digits(12345) + Base;
  c := Twice(Digits(7));
  count := Calls;
end
