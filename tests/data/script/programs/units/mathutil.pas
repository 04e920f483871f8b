unit mathutil;
interface
const Base = 10;
var Calls: integer = 0;
function Twice(x: integer): integer;
function Digits(n: integer): integer;
implementation
function Twice(x: integer): integer;
begin
  Calls := Calls + 1;
  result := 2 * x;
end;
function Digits(n: integer): integer;
begin
  Calls := Calls + 1;
  result := 1;
  while n >= Base do begin n := n div Base; result := result + 1 end;
end;
end.
