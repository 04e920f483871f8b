{ Case, try with except and finally, and exceptions through nested calls. }
{ results: kinds r1 r2 r3 fin caught n }
var r1, r2, r3, fin, caught, n, z, i: integer;
    kinds: string;

function classify(x: integer): string;
begin
  case x of
    0: result := 'zero';
    1, 2, 3: result := 'small';
    10: result := 'ten';
  else
    result := 'other';
  end;
end;

function safediv(a: integer; b: integer): integer;
begin
  try
    result := a div b;
  except
    result := -1;
  end;
end;

function withfinally(a: integer): integer;
begin
  result := 0;
  try
    if a > 0 then exit;
    result := 5;
  finally
    fin := fin + 1;
  end;
end;

procedure deepfail(n: integer);
var k: integer;
begin
  if n = 0 then k := 1 div z else deepfail(n - 1);
end;

begin
  z := 0;
  fin := 0;
  caught := 0;
  kinds := classify(0) + classify(2) + classify(10) + classify(7);
  r1 := safediv(10, 2);
  r2 := safediv(1, z);
  r3 := withfinally(1) + withfinally(0);
  try
    deepfail(5);
  except
    on E: Exception do caught := caught + 1;
  end;
  n := 0;
  for i := 1 to 10 do
    try
      n := n + 1;
      if i = 4 then n := n div z;
    except
      break;
    end;
end
