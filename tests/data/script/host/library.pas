{ The host library at work in one script: text routines, a list split from a text and
  walked with for-in, dates computed and formatted, and the HTML helpers (the text of a
  parsed fragment, entities). }
{ results: upper found replaced parts count joined starts ends days weekday next
  lastday month dayname encoded plain bytes }
var s, upper, replaced, joined, next, lastday, month, dayname, encoded, plain, part: string;
    found, parts, count, days, weekday, bytes: integer;
    starts, ends: boolean;
    list: array of string;
    d: TDateTime;

begin
  s := 'alpha,beta,,gamma';
  upper := UpperCase(Copy(s, 1, 5));
  found := Pos('beta', s);
  replaced := ReplaceStr(s, ',', '; ');
  list := SplitString(s, ',');
  parts := Length(list);
  count := 0;
  joined := '';
  for part in list do
  begin
    if part = '' then continue;
    count := count + 1;
    joined := joined + '[' + part + ']';
  end;
  starts := StartsWith(s, 'ALPHA');
  ends := EndsWith(s, 'gamma');
  d := EncodeDate(2024, 2, 28);
  days := DaysInMonth(d);
  weekday := DayOfWeek(d);
  next := FormatDateTime('yyyy-mm-dd', IncMonth(d, 1));
  lastday := FormatDateTime('dd.mm.yyyy', EndOfTheMonth(d));
  month := MonthNameEn(MonthOf(d));
  dayname := DayNameEn(3);
  encoded := HTMLEncode('a < b & c');
  plain := HTMLtoText('<p>Hello <b>world</b></p>');
  bytes := Length(StringtoBytes('abc'));
end
