{ Functions and procedures: recursion, var parameters, defaults, locals kept per level. }
{ results: f10 fib15 g a b s1 d1 d2 txt depth }
var f10, fib15, g, a, b, s1, d1, d2, depth: integer;
    txt: string;

function fact(n: integer): integer;
begin
  if n <= 1 then result := 1 else result := n * fact(n - 1);
end;

function fib(n: integer): integer;
begin
  if n < 2 then result := n else result := fib(n - 1) + fib(n - 2);
end;

function gcd(a: integer; b: integer): integer;
begin
  if b = 0 then result := a else result := gcd(b, a mod b);
end;

procedure exchange(var x: integer; var y: integer);
var t: integer;
begin
  t := x;
  x := y;
  y := t;
end;

procedure bump(var x: integer; n: integer);
begin
  if n > 0 then bump(x, n - 1);
  x := x + 1;
end;

function addup(a: integer; b: integer = 10; c: integer = 100): integer;
begin
  result := a + b + c;
end;

function rep(s: string; n: integer): string;
var i: integer;
begin
  result := '';
  for i := 1 to n do result := result + s;
end;

function levels(n: integer): integer;
var mine: integer;
begin
  mine := n * 3;
  if n > 0 then levels(n - 1);
  result := mine;
end;

begin
  f10 := fact(10);
  fib15 := fib(15);
  g := gcd(1071, 462);
  a := 1;
  b := 2;
  exchange(a, b);
  s1 := 0;
  bump(s1, 5);
  d1 := addup(1);
  d2 := addup(1, 2);
  txt := rep('ab', 3);
  depth := levels(20);
end
