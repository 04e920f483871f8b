{ For-in loops over the characters of a string and the elements of an array, with
  break and continue, beside the counted loop that walks the same values. }
{ results: letters codes total odds joined }
var letters, joined, s: string;
    codes, total, odds, x: integer;
    c: char;
    a: array of integer;

begin
  s := 'pascal';
  letters := '';
  codes := 0;
  for c in s do
  begin
    letters := c + letters;
    codes := codes + Ord(c);
  end;
  SetLength(a, 6);
  a[0] := 3; a[1] := 8; a[2] := 5; a[3] := 12; a[4] := 7; a[5] := 99;
  total := 0;
  odds := 0;
  joined := '';
  for x in a do
  begin
    if x = 99 then break;
    total := total + x;
    if x mod 2 = 0 then continue;
    odds := odds + 1;
    joined := joined + IntToStr(x);
  end;
end
