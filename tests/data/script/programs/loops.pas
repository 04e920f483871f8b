{ Loops: counted up and down, nested, while, repeat, break and continue in each kind,
  an empty body, and a loop whose bounds are evaluated once. }
{ results: up afterup down afterdown nested wsum rcount skip firstbig evens bounds empty }
{ differs: afterup=11 a complete ascending loop leaves its variable one past the upper
  bound (Free Pascal leaves it undefined, in practice at the bound) }
var up, afterup, down, afterdown, nested, wsum, rcount, skip, firstbig, evens, bounds, empty, i, j, n: integer;

begin
  up := 0;
  for i := 1 to 10 do up := up * 2 + i;
  afterup := i;
  down := 0;
  for i := 5 downto 1 do down := down * 10 + i;
  afterdown := i;
  nested := 0;
  for i := 1 to 4 do
    for j := i to 4 do
      nested := nested + i * j;
  wsum := 0;
  i := 1;
  while i <= 100 do
  begin
    wsum := wsum + i;
    i := i * 3;
  end;
  rcount := 0;
  repeat
    rcount := rcount + 1;
  until rcount * rcount > 50;
  skip := 0;
  for i := 1 to 20 do
  begin
    if i mod 3 = 0 then continue;
    if i > 14 then break;
    skip := skip + i;
  end;
  firstbig := 0;
  i := 0;
  while true do
  begin
    i := i + 1;
    if i * i * i > 2000 then
    begin
      firstbig := i;
      break;
    end;
  end;
  evens := 0;
  i := 0;
  repeat
    i := i + 1;
    if Odd(i) then continue;
    evens := evens + i;
  until i >= 10;
  n := 3;
  bounds := 0;
  for i := 1 to n do
  begin
    n := n + 1;
    bounds := bounds + 1;
  end;
  empty := 0;
  for i := 1 to 5 do ;
  for i := 1 to 0 do empty := empty + 1;
end
