{ Texts beyond ASCII, through the routines the runner serves with ICU opened on first
  use: case mapping (whole texts and unit by unit), comparison without case, the ANSI
  code page both ways, and a list's search without case. }
var lower, upper, ansi, roundtrip: string;
    same, other: boolean;
    found: integer;
    list: TStringList;

begin
  lower := AnsiLowerCase('ÉCOLE İSTANBUL Σ');
  upper := AnsiUpperCase('straße ïý ǆ');
  same := AnsiSameText('Ärger straße', 'äRGER STRASSE');
  other := AnsiSameText('Kelvin', 'kelvin!');
  ansi := UTF8Encode('café €');
  roundtrip := UTF8Decode(ansi);
  list := TStringList.Create;
  list.Add('été');
  list.Add('ÉTÉ ŒUF');
  found := list.IndexOf('été œuf');
  list.Free;
end
