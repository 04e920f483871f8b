{ Recursion: the naive Fibonacci number of 32. }
var r: integer;

function Fib(n: integer): integer;
begin
  if n < 2 then
    Result := n
  else
    Result := Fib(n - 1) + Fib(n - 2);
end;

begin
  r := Fib(32);
end
