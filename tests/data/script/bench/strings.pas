{ String building: 20,000 numbers joined with commas, then its length. }
var s: string; r, i: integer;

begin
  s := '';
  for i := 1 to 20000 do
    s := s + IntToStr(i) + ',';
  r := Length(s);
end
