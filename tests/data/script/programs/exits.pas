{ Exit from functions and procedures: early exit keeping the result set so far, exit
  with a value, exit inside loops, and exit from nested calls. }
{ results: f1 f2 f3 idx miss steps sgn }
var f1, f2, f3, idx, miss, steps, sgn: integer;
    data: array of integer;

function firstdiv(n: integer): integer;
var d: integer;
begin
  result := n;
  for d := 2 to n - 1 do
    if n mod d = 0 then
    begin
      result := d;
      exit;
    end;
end;

function find(x: integer): integer;
var i: integer;
begin
  for i := 0 to High(data) do
    if data[i] = x then exit(i);
  result := -1;
end;

procedure count(limit: integer);
begin
  while true do
  begin
    steps := steps + 1;
    if steps >= limit then exit;
  end;
end;

function signof(x: integer): integer;
begin
  if x > 0 then exit(1);
  if x < 0 then exit(-1);
  exit(0);
end;

begin
  f1 := firstdiv(91);
  f2 := firstdiv(97);
  f3 := firstdiv(1024);
  SetLength(data, 5);
  data[0] := 9; data[1] := 4; data[2] := 16; data[3] := 25; data[4] := 4;
  idx := find(16) * 10 + find(4);
  miss := find(5);
  steps := 0;
  count(7);
  sgn := signof(-5) * 100 + signof(0) * 10 + signof(8);
end
