// The library group of the built-in library: the text, URL, HTML, colour, checksum and
// conversion routines of the library, registered by their declaration texts. Kept apart
// from the parser's headers: the markup tokenizer's names and the script tokenizer's
// reserved words share spellings.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htutils/DateFormat.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htutils/UrlUtils.h"
#include "vyk/htxml/ObjectToXML.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// The mask drops the top byte, so the text has exactly six digits: 0x80FF0000 gives "ff0000" and
// 0xFF gives "0000ff". The copy of six characters relies on that width.
String Hex6(uint32_t Color) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%06x", Color & 0xFFFFFFu);
  return String(buffer, buffer + 6);
}

// N counts from 1, as scripts count months and days. Any number outside 1..Count gives an empty
// text instead of reading past the table.
String NameOf(const char16_t* const* Names, int32_t Count, int32_t N) {
  return N >= 1 && N <= Count ? String(Names[N - 1]) : String();
}

}  // namespace

String HtScriptHTMLtoText(const String& S) {
  // The node goes with the unique pointer also when parsing fails.
  auto node = std::make_unique<THtmlNode>();
  node->Parse(S, false);
  return node->InnerText();
}

// The release gives up ownership, so the caller receives a raw pointer and becomes responsible for
// the node.
TObject* HtScriptMakeXMLNode(const String& XML) { return THtXMLNode::Create<THtXMLNode>(XML).release(); }

const THtNativeClass* HtScriptXMLNodeClass() {
  // The static local makes the registration happen once, on the first call. Later calls return the
  // same class pointer.
  static const THtNativeClass* const native = HtRegisterNativeClass<THtXMLNode, THtNode>(u"THtXMLNode", u"htxml");
  return native;
}

// A null pointer gives False, as dynamic_cast passes null through.
bool HtScriptIsXMLNode(const TObject* O) { return dynamic_cast<const THtXMLNode*>(O) != nullptr; }

// Each routine pairs a declaration text, which carries the script's name, parameter types and
// default values, with the native code behind it. The parameters of the lambda stand in the order
// of the declaration, so a change to one side has to be made on the other too. The names with and
// without the Ansi prefix share one lambda and behave alike.
void HtRegisterLibraryFuncs(THtScriptParser& p) {
  auto startsWith = [](const String& S, const String& Start) { return HtStartsWith(S, Start); };
  auto endsWith = [](const String& S, const String& End) { return HtEndsWith(S, End); };
  HtRegisterNative(p, u"AnsiStartsWith(s, start: string): boolean", startsWith);
  HtRegisterNative(p, u"StartsWith(s, start: string): boolean", startsWith);
  HtRegisterNative(p, u"AnsiEndsWith(s, start: string): boolean", endsWith);
  HtRegisterNative(p, u"EndsWith(s, start: string): boolean", endsWith);
  // A Start below 1 searches from the first character.
  HtRegisterNative(p, u"FindChar(c: char; s: string; Start: integer = 1): integer",
                   [](uint16_t C, const String& S, int32_t Start) {
                     // An empty text answers 0, not found, before any search starts.
                     return S.empty() ? 0 : HtCharPos(static_cast<char16_t>(C), S, std::max(Start, 1));
                   });
  HtRegisterNative(p, u"BlankString(s: hstring): boolean", [](const String& S) { return HtIsBlank(S); });
  HtRegisterNative(p, u"HtEncodeUrl(s: hstring): hstring", [](const String& S) { return HtUrlEncode(S); });
  // The escaping counts what it adds itself: a script's NewLength never sizes the result.
  HtRegisterNative(p, u"HTMLEncode(s: hstring; NewLength : integer = -1): string",
                   [](const String& S, int32_t) { return HtEncodeEntities(S); });
  HtRegisterNative(p, u"HTMLEncodeAttr(s: hstring; NewLength : integer = -1): string",
                   [](const String& S, int32_t) { return HtEscapeHTML(S, -1); });
  HtRegisterNative(p, u"HTMLColortoHex(Color: cardinal): string", [](uint32_t C) { return Hex6(C); });
  HtRegisterNative(p, u"HTMLColortoStr(Color: cardinal): string", [](uint32_t C) {
    const String rgb = u"#" + Hex6(C);
    // A fully opaque colour, with 0xFF in the top byte, keeps the short form: 0xFFFF0000 gives
    // "#ff0000". Any other top byte is appended as two more digits, so 0x80FF0000 gives
    // "#ff000080". A colour without a top byte therefore ends in "00".
    if ((C >> 24) == 0xFF) return rgb;
    char alpha[4];
    std::snprintf(alpha, sizeof alpha, "%02x", C >> 24);
    return rgb + String(alpha, alpha + 2);
  });
  HtRegisterNative(p, u"CalcStrCrc32(s: string): cardinal", [](const String& S) { return HtStrCRC32(S.c_str()); });
  HtRegisterNative(p, u"iStrToFloat(s: string): double", [](const String& S) { return HtStrToFloat(S); });
  HtRegisterNative(p, u"StrToDateFmt(s: string; format : string ='dd.mm.yyyy hh:nn:ss'): TDateTime",
                   [](const String& S, const String& Format) { return HtStrToDateTime(S, Format); });
  // The week starts with Monday as day 1, so 7 is "Sun" and both 0 and 8 give an empty text. The
  // table is static so that the lambda below can use it without a capture.
  static const char16_t* const kDays[] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
  HtRegisterNative(p, u"MonthNameEn(Month: integer): string;", [](int32_t M) { return NameOf(kHtEnglishMonthNames, 12, M); });
  HtRegisterNative(p, u"DayNameEn(Month: integer): string;", [](int32_t D) { return NameOf(kDays, 7, D); });
  // Each UTF-16 unit gives one byte, its low half, so the result has as many bytes as the text has
  // units. No encoding is applied: U+0041 and U+0141 both become 0x41.
  HtRegisterNative(p, u"StringtoBytes(const s: string): TBytes", [](const String& S) {
    std::vector<uint8_t> bytes;
    bytes.reserve(S.size());
    for (char16_t c : S) bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    return bytes;
  });
  HtRegisterNative(p, u"HTMLtoText(const s: string): string", [](const String& S) { return HtScriptHTMLtoText(S); });
  HtRegisterNative(p, u"Base64DecodetoBytes(const s: string): TBytes",
                   [](const String& S) { return std::vector<uint8_t>(HtBase64Decode(S)); });
  // A script that passes only the object gets the defaults of the declaration: no class property,
  // no existing node and upper case names.
  HtRegisterNative(
      p, u"ObjecttoXML(O: TObject; ClassProp: boolean = false; Node: THtXMLNode = nil; UpperCaseName: boolean = true): THtXMLNode",
      [](TObject* O, bool ClassProp, THtXMLNode* Node, bool UpperCaseName) {
        return ObjecttoXML(O, ClassProp, Node, UpperCaseName);
      },
      true);
}

}  // namespace vyk
