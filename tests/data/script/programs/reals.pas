{ Real arithmetic and its conversions: division, Round (halves to even), Trunc, Frac,
  Sqrt, Int-like rounding, and FloatToStr and FormatFloat of the results. }
{ results: r1 r2 r3 r4 t1 t2 rd1 rd2 rd3 rd4 f1 f2 f3 f4 f5 sq }
var r1, r2, r3, r4, f1, f2, f3, f4, f5, sq: string;
    t1, t2, rd1, rd2, rd3, rd4: integer;
    x, y: double;

begin
  x := 7 / 2;
  r1 := FloatToStr(x);
  y := 1 / 3;
  r2 := FloatToStr(y);
  r3 := FloatToStr(0.1 + 0.2);
  r4 := FloatToStr(x * 1000000 + 0.25);
  t1 := Trunc(-2.7);
  t2 := Trunc(9.99);
  rd1 := Round(2.5);
  rd2 := Round(3.5);
  rd3 := Round(-2.5);
  rd4 := Round(2.4999);
  f1 := FormatFloat('0.00', 3.14159);
  f2 := FormatFloat('#,##0.0', 1234567.891);
  f3 := FormatFloat('0.###', 2.5);
  f4 := FormatFloat('000', 7);
  f5 := FloatToStr(Frac(5.75));
  sq := FloatToStr(Sqrt(2) * Sqrt(2));
end
