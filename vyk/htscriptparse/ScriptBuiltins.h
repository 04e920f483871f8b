// The routines of the built-in library that scripts call by their declaration texts,
// as C++ functions the registration groups wrap and tests and fuzz targets call directly.
// Numbers and dates read and write under fixed invariant settings (a point as decimal
// separator, "," for thousands, the short date "M/d/yyyy", the long time "hh:nn:ss"), so
// that a script gives the same text on every machine whatever its locale.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtScriptParser;
class THtScriptGlobal;
class THtNode;
class THtNodeList;
struct THtNativeClass;
struct THtTypeInfo;
class TObject;

// What the built-in routines keep per parser. Random draws from a 32-bit Mersenne
// Twister seeded 0 until Randomize seeds it from the clock.
struct THtBuiltinState {
  THtBuiltinState() = default;
  THtBuiltinState(const THtBuiltinState&) = delete;
  THtBuiltinState& operator=(const THtBuiltinState&) = delete;
  // Closes the files the script left open.
  ~THtBuiltinState();

  std::mt19937 Random{0};
  // FileOpen's handles (1, 2 ...) and the descriptors behind them.
  std::map<int32_t, int> Files;
  int32_t NextFile = 1;
};
THtBuiltinState& HtBuiltinStateOf(THtScriptParser& Parser);

// RoundTo with a digit outside -20 to 20.
class EHtRoundingError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The silent abort a script raises with Abort; it unwinds like any exception.
class EAbort : public platform::Exception {
 public:
  EAbort() : platform::Exception(std::string_view("Operation aborted")) {}
};

inline constexpr char16_t kHtScriptShortDate[] = u"m/d/yyyy";
inline constexpr char16_t kHtScriptLongDate[] = u"dddd, mmmm d, yyyy";
inline constexpr char16_t kHtScriptShortTime[] = u"hh:nn";
inline constexpr char16_t kHtScriptLongTime[] = u"hh:nn:ss";

// The library group's routines, registered into P in their order.
void HtRegisterLibraryFuncs(THtScriptParser& P);
// The class Exception: the exception a handler handles, and one a script makes to raise.
void HtRegisterExceptionClass(THtScriptParser& P);
// The class ECustomException, below Exception (which it registers without a constructor
// when Exception is not there yet).
void HtRegisterCustomExceptionClass(THtScriptParser& P);
// The helper types of strings, Integers, Singles and Doubles, stored in G and
// registered as the helper classes "string", "single", "double" and "integer".
void HtRegisterTypeHelpers(THtScriptGlobal& G);
// A record RegisterHelperClass takes: a name and the helper's reflected type. It lives
// as long as the process (script classes keep pointers to it).
const THtNativeClass* HtHelperRecord(const String& Name, const String& UnitName, const THtTypeInfo* Type);
// The common group's classes in order: TBits, TCollection, the string lists (TStrings,
// TStringList), the lists (TList) and TComponent.
void HtRegisterListClasses(THtScriptParser& P);
// TCollection and the class of its items, TCollectionItem.
void HtRegisterCollectionClass(THtScriptParser& P);
// TComponent, whose owner frees it.
void HtRegisterComponentClass(THtScriptParser& P);
// The container group's TObjectList, TObjectStack and TObjectQueue.
void HtRegisterObjectListClasses(THtScriptParser& P);
// TIniFile, whose file name resolves inside the granted roots when it is made.
void HtRegisterIniFileClass(THtScriptParser& P);
// TZipFile: archives read and extracted inside the granted roots.
void HtRegisterZipFileClass(THtScriptParser& P);
// The library group's THtNode and THtNodeList, then (after the HTTP client) THtXMLNode
// and THtmlNode.
void HtRegisterNodeClasses(THtScriptParser& P);
void HtRegisterMarkupNodeClasses(THtScriptParser& P);
// THtScriptParser: parsers host scripts make, within their creator's roots and budgets.
void HtRegisterScriptParserClass(THtScriptParser& P);

// --- nodes handed to scripts ---
// Item Index of List as a script reads it: "List index out of bounds (%d)" outside the
// items; an item of a selection (a list owning nothing) whose node was freed is nil.
THtNode* HtScriptNodeListItem(const THtNodeList& List, int32_t Index);
// Gives every node of a selection its handle, so that HtScriptNodeListItem knows when
// one is freed; answers List.
THtNodeList* HtScriptSelection(THtNodeList* List);
// An XML node read from XML (EHtXML on text it refuses), and its native class.
TObject* HtScriptMakeXMLNode(const String& XML);
const THtNativeClass* HtScriptXMLNodeClass();
bool HtScriptIsXMLNode(const TObject* O);
// The largest file a script loads as a whole (THtmlNode.LoadFromFile).
inline constexpr uintmax_t kHtScriptMaxLoadBytes = 64u << 20;
// The most bytes one TZipFile extraction writes.
inline constexpr uint64_t kHtScriptMaxExtractBytes = 256u << 20;

// --- files, for the parser whose script calls (the granted roots and base folder) ---
// Each resolves its path against the base folder and refuses one outside every root:
// the Boolean ones answer false, FileOpen and DiskFree -1, the others raise
// platform::EInOutError.
bool HtScriptFileExists(THtScriptParser& P, const String& Path);
bool HtScriptDirectoryExists(THtScriptParser& P, const String& Path);
bool HtScriptDeleteFile(THtScriptParser& P, const String& Path);
bool HtScriptRenameFile(THtScriptParser& P, const String& OldName, const String& NewName);
void HtScriptMkDir(THtScriptParser& P, const String& Path);
void HtScriptRmDir(THtScriptParser& P, const String& Path);
void HtScriptForceDirectories(THtScriptParser& P, const String& Path);
bool HtScriptSetCurrentDir(THtScriptParser& P, const String& Path);
int32_t HtScriptFileOpen(THtScriptParser& P, const String& Path, int32_t Mode);
void HtScriptFileClose(THtScriptParser& P, int32_t Handle);
// Free bytes of the base folder's file system for drive 0; -1 for any other drive.
int64_t HtScriptDiskFree(THtScriptParser& P, int32_t Drive);
// The parser whose script calls the routine running now; EHtScriptException outside a
// script.
THtScriptParser& HtScriptCaller();
// The resolved path (UTF-8) Path names for P; platform::EInOutError when it lies outside
// every granted root.
std::string HtScriptGrantedPath(THtScriptParser& P, const String& Path);

// --- strings ---
String HtScriptCopy(std::u16string_view S, int32_t Index, int32_t Count);
int32_t HtScriptPosEx(std::u16string_view Substr, std::u16string_view Str, int32_t Offset);

// The inner text of S parsed as HTML (meta encodings read).
String HtScriptHTMLtoText(const String& S);

// --- numbers ---
// The whole number nearest X (halves to even), toward zero, up and down; platform::Exception
// "Invalid floating point operation" for a NaN, an infinity or a value beyond Int64.
int64_t HtScriptRound(double X);
int64_t HtScriptTrunc(double X);
int64_t HtScriptCeil(double X);
int64_t HtScriptFloor(double X);
double HtScriptRoundTo(double Value, int32_t Digit);
double HtScriptSimpleRoundTo(double Value, int32_t Digit);
// The general format with Precision significant digits (15 for FloatToStr).
String HtScriptFloatToStr(double Value, int32_t Precision = 15);
String HtScriptFloatToStrF(double Value, int32_t Format, int32_t Precision, int32_t Digits);
String HtScriptIntToHex(int32_t Value, int32_t Digits);

// --- text to numbers and dates; each raises platform::EConvertError on text it refuses ---
// Blanks around, a sign, decimal digits or "$" / "0x" and hexadecimal digits.
int32_t HtScriptStrToInt(std::u16string_view S);
// Blanks around, a sign, digits with "." as decimal separator, an exponent.
double HtScriptStrToFloat(std::u16string_view S);
bool HtScriptStrToBool(std::u16string_view S);
double HtScriptStrToDate(std::u16string_view S);
double HtScriptStrToTime(std::u16string_view S);
double HtScriptStrToDateTime(std::u16string_view S);

// --- dates ---
void HtScriptDecodeDate(double Value, int32_t& Year, int32_t& Month, int32_t& Day);
// Hour, minute, second and millisecond of the time of day, rounded to the millisecond.
void HtScriptDecodeTime(double Value, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec);
double HtScriptEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec);
// Value moved by Months calendar months, the day cut to the new month's last, the time kept.
double HtScriptIncMonth(double Value, int32_t Months);
// 1 for Sunday to 7 for Saturday.
int32_t HtScriptDayOfWeek(double Value);
// FormatDateTime's pattern language under the invariant settings: d .. dddddd, m .. mmmm
// (minutes right after an hour), y/yy, yyy/yyyy, h/hh (12-hour when an am/pm, a/p or
// ampm follows before the next hour), n/nn, s/ss, z/zzz, c, t, tt, am/pm, a/p, ampm,
// "/" and ":" as the separators, text in quotes as it is. The value is rounded to the
// millisecond first, the carry going into the date. An empty Format is "c".
String HtScriptFormatDateTime(std::u16string_view Format, double Value);
int32_t HtScriptCurrentYear();

}  // namespace vyk
