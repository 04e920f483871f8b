#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk {

namespace {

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

}  // namespace

String DataTypeName(int32_t Code) {
  if (Code & kScriptArrayFlag) return String(u"array of ") + PlainName(Code & ~kScriptArrayFlag);
  return PlainName(Code);
}

bool IsNumericTypeCode(int32_t Code) { return (Code >= 2 && Code <= 6) || Code == 10 || (Code >= 16 && Code <= 21); }

bool IsStringTypeCode(int32_t Code) { return Code == 8 || Code == 72 || Code == 74 || Code == 256 || Code == 258; }

}  // namespace vyk
