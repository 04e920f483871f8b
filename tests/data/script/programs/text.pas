{ Text processing: counting words and vowels, a Caesar shift through Ord and Chr-like
  conversion, a palindrome test, and building a line of numbers with padding. }
{ results: words vowels shifted pal1 pal2 padded caps }
var words, vowels, pal1, pal2, i, k: integer;
    shifted, padded, caps, s, t: string;
    inword: boolean;

function ispal(s: string): integer;
var i, n: integer;
begin
  result := 1;
  n := Length(s);
  for i := 1 to n div 2 do
    if s[i] <> s[n + 1 - i] then
    begin
      result := 0;
      break;
    end;
end;

function pad(n: integer; width: integer): string;
begin
  result := IntToStr(n);
  while Length(result) < width do result := '0' + result;
end;

begin
  s := '  the quick  brown fox jumps over   the lazy dog ';
  words := 0;
  vowels := 0;
  inword := false;
  for i := 1 to Length(s) do
  begin
    if s[i] = ' ' then
      inword := false
    else
    begin
      if not inword then words := words + 1;
      inword := true;
    end;
    if Pos(s[i], 'aeiou') > 0 then vowels := vowels + 1;
  end;
  t := 'Hello Zebra';
  shifted := '';
  for i := 1 to Length(t) do
  begin
    k := Ord(t[i]);
    if (k >= Ord('a')) and (k <= Ord('z')) then
      k := (k - Ord('a') + 3) mod 26 + Ord('a')
    else if (k >= Ord('A')) and (k <= Ord('Z')) then
      k := (k - Ord('A') + 3) mod 26 + Ord('A');
    shifted := shifted + char(k);
  end;
  pal1 := ispal('racecar');
  pal2 := ispal('rocket');
  padded := pad(7, 3) + '|' + pad(42, 3) + '|' + pad(1234, 3);
  caps := '';
  for i := 1 to Length(t) do
    if (t[i] >= 'A') and (t[i] <= 'Z') then caps := caps + t[i];
end
