/*
 * Translates between type codes and names through two separate tables, and sorts codes into
 * numeric and string groups. The tables are not inverses: several script names share a code, so
 * "pointer" becomes 20, which reads back as "Int64". An array is a flag bit over its element's
 * code, which the naming function strips before the lookup.
 */
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk {

namespace {

// Different codes may share a name, as 72, 74, 256 and 258 all read "String", so a code cannot be
// recovered from the text.
const char16_t* PlainName(int32_t Code) {
  switch (Code) {
    case 0:
      return u"Empty";
    case 1:
      return u"Null";
    case 2:
      return u"SmallInt";
    case 3:
      return u"Integer";
    case 4:
      return u"Single";
    case 5:
      return u"Double";
    case 6:
      return u"Currency";
    case 7:
      return u"Date";
    case 8:
      return u"OLE String";
    case 9:
      return u"Dispatch";
    case 10:
      return u"Extended";
    case 11:
      return u"Boolean";
    case 12:
      return u"Variant";
    case 13:
      return u"Unknown";
    // Scripts have always seen this name for the 8-bit signed kind.
    case 16:
      return u"ShotInt";
    case 17:
      return u"Byte";
    case 18:
      return u"Word";
    case 19:
      return u"LongWord";
    case 20:
      return u"Int64";
    case 21:
      return u"UInt64";
    case kScriptObjectType:
      return u"Object";
    case kScriptRangeType:
      return u"Range";
    case kScriptRecordType:
      return u"Record";
    case 72:
      return u"String";
    case 73:
      return u"Object";
    case 74:
      return u"String";
    case 256:
      return u"String";
    case 257:
      return u"Any";
    case 258:
      return u"String";
    default:
      return u"";
  }
}

struct TTypeName {
  std::u16string_view Name;
  int32_t Code;
};

// Entries must be lower case, since the lookup compares exactly and callers pass lower-case names.
// A name left out here is taken for a class.
constexpr TTypeName kTypeNames[] = {
    {u"integer", 3},      {u"longint", 3},        {u"set", 3},         {u"int64", 20},       {u"pointer", 20},
    {u"cardinal", 19},    {u"smallint", 2},       {u"word", 2},        {u"byte", 17},        {u"char", 18},
    {u"boolean", 11},     {u"single", 4},         {u"double", 5},      {u"extended", 10},    {u"currency", 6},
    {u"tdatetime", 7},    {u"string", 258},       {u"hstring", 258},   {u"json", 258},       {u"ansistring", 256},
    {u"rawbytestring", 256}, {u"widestring", 8},  {u"pchar", 8},       {u"variant", 12},     {u"array", kScriptArrayFlag},
    {u"tbytes", kScriptArrayFlag | 17},
};

}  // namespace

int32_t TypeCodeOfName(std::u16string_view Name) {
  if (Name.empty()) return 13;
  for (const TTypeName& t : kTypeNames)
    if (t.Name == Name) return t.Code;
  return kScriptObjectType;
}

String DataTypeName(int32_t Code) {
  // For tbytes, 0x2000 | 17, clearing the flag leaves 17 and the result is "array of Byte".
  if (Code & kScriptArrayFlag) return String(u"array of ") + PlainName(Code & ~kScriptArrayFlag);
  return PlainName(Code);
}

// The first range stops at 6 to leave out Date (7); Boolean (11) and Variant (12) fall between the
// ranges. A code with the array flag is above them all, so no array counts as numeric.
bool IsNumericTypeCode(int32_t Code) { return (Code >= 2 && Code <= 6) || Code == 10 || (Code >= 16 && Code <= 21); }

bool IsStringTypeCode(int32_t Code) { return Code == 8 || Code == 72 || Code == 74 || Code == 256 || Code == 258; }

}  // namespace vyk
