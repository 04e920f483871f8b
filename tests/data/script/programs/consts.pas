{ Declarations: constants, typed constants, globals with initial values and a "+"
  chain of literals, and routines reading them. }
{ results: area greeting total limit scaled sep banner }
const Width = 12;
      Height = 5;
      Name = 'engine';
      Rate: integer = 3;
var greeting: string = 'hello ' + 'there';
    start: integer = 40;
    banner: string = 'v';
    area, total, limit, scaled: integer;
    sep: string;

function scale(x: integer): integer;
begin
  result := x * Rate;
end;

begin
  area := Width * Height;
  greeting := greeting + ' ' + Name;
  total := start + Width;
  limit := MaxInt div 1000000;
  scaled := scale(area);
  sep := '';
  if Height > 3 then sep := '>';
  banner := banner + IntToStr(Width) + sep + IntToStr(Height);
end
