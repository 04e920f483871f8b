{ Raise: a raised exception caught by an on handler, raised again by a bare raise to an
  outer handler, finally parts run on the way out, and a loop ended by an exception. }
{ results: caught reraised fin steps order }
var caught, reraised, fin, steps, i: integer;
    order: string;

procedure check(n: integer);
begin
  if n > 3 then raise Exception.Create('too big');
  order := order + IntToStr(n);
end;

procedure guarded(n: integer);
begin
  try
    check(n);
  finally
    fin := fin + 1;
  end;
end;

begin
  caught := 0;
  reraised := 0;
  fin := 0;
  order := '';
  for i := 1 to 5 do
    try
      guarded(i);
    except
      on E: Exception do caught := caught + 1;
    end;
  try
    try
      raise Exception.Create('inner');
    except
      on E: Exception do
      begin
        order := order + 'i';
        raise;
      end;
    end;
  except
    reraised := reraised + 1;
    order := order + 'o';
  end;
  steps := 0;
  try
    while true do
    begin
      steps := steps + 1;
      if steps = 6 then raise Exception.Create('stop');
    end;
  except
    order := order + 's';
  end;
end
