{ Integer arithmetic: precedence, div and mod of negative numbers, shifts, bitwise
  operators, Abs, Sqr, Odd, Succ, Pred, and the compound assignments. }
{ results: p1 p2 q1 q2 m1 m2 m3 sh1 sh2 b1 b2 b3 a1 s1 o1 sp c1 c2 c3 big }
var p1, p2, q1, q2, m1, m2, m3, sh1, sh2, b1, b2, b3, a1, s1, o1, sp, c1, c2, c3: integer;
    big: int64;

begin
  p1 := 2 + 3 * 4 - 10 div 3;
  p2 := (2 + 3) * (4 - 10) div 3;
  q1 := -7 div 2;
  q2 := 7 div -2;
  m1 := -7 mod 3;
  m2 := 7 mod -3;
  m3 := 100 mod 7;
  sh1 := 1 shl 10;
  sh2 := 1000 shr 3;
  b1 := 12 and 10;
  b2 := 12 or 3;
  b3 := 12 xor 10;
  a1 := Abs(-42);
  s1 := Sqr(12);
  o1 := 0;
  if Odd(7) then o1 := o1 + 1;
  if Odd(10) then o1 := o1 + 10;
  sp := Succ(5) * 10 + Pred(5);
  c1 := 10;
  c1 += 5;
  c2 := 10;
  c2 -= 25;
  c3 := 7;
  c3 *= 6;
  big := 3000000000;
  big := big * 3;
end
