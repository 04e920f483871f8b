{ Counts to n, given on the command line, then divides by zero: the run raises. }
begin
  i := 0;
  repeat i := i + 1 until i = n;
  x := 1 div 0;
end
