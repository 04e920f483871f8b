// The word table of the script language: 85 words with their reserved kind and token
// type, spread into buckets by their first two characters so that a word is found by one
// bucket and an exact comparison with its few entries.
#include "vyk/htscriptparse/ScriptReservedWords.h"

#include <array>
#include <vector>

namespace vyk {

namespace {

constexpr TReservedWord kWords[] = {
    {u"abstract", rtAbstract, ttReserved},
    {u"begin", rtBegin, ttReserved},
    {u"break", rtBreak, ttReserved},
    {u"case", rtCase, ttReserved},
    {u"class", rtClass, ttReserved},
    {u"const", rtConst, ttReserved},
    {u"constructor", rtConstructor, ttReserved},
    {u"continue", rtContinue, ttReserved},
    {u"destructor", rtDestructor, ttReserved},
    {u"do", rtDo, ttReserved},
    {u"downto", rtDownto, ttReserved},
    {u"else", rtElse, ttReserved},
    {u"end", rtEnd, ttReserved},
    {u"except", rtExcept, ttReserved},
    {u"exit", rtExit, ttReserved},
    {u"external", rtExternal, ttReserved},
    {u"finally", rtFinally, ttReserved},
    {u"for", rtFor, ttReserved},
    {u"if", rtIf, ttReserved},
    {u"implementation", rtImplementation, ttReserved},
    {u"initialization", rtInitialization, ttReserved},
    {u"interface", rtInterface, ttReserved},
    {u"object", rtObject, ttReserved},
    {u"of", rtOf, ttReserved},
    {u"on", rtOn, ttReserved},
    {u"overload", rtOverload, ttReserved},
    {u"override", rtOverride, ttReserved},
    {u"packed", rtPacked, ttReserved},
    {u"parallel", rtParallel, ttReserved},
    {u"private", rtPrivate, ttReserved},
    {u"program", rtProgram, ttReserved},
    {u"property", rtProperty, ttReserved},
    {u"protected", rtProtected, ttReserved},
    {u"public", rtPublic, ttReserved},
    {u"published", rtPublished, ttReserved},
    {u"raise", rtRaise, ttReserved},
    {u"record", rtRecord, ttReserved},
    {u"repeat", rtRepeat, ttReserved},
    {u"static", rtStatic, ttReserved},
    {u"then", rtThen, ttReserved},
    {u"to", rtTo, ttReserved},
    {u"try", rtTry, ttReserved},
    {u"type", rtType, ttReserved},
    {u"unit", rtUnit, ttReserved},
    {u"until", rtUntil, ttReserved},
    {u"uses", rtUses, ttReserved},
    {u"var", rtVar, ttReserved},
    {u"virtual", rtVirtual, ttReserved},
    {u"while", rtWhile, ttReserved},
    {u"function", rtFunc, ttReserved},
    {u"operator", rtFunc, ttReserved},
    {u"procedure", rtProc, ttReserved},
    {u"inline", rtNone, ttReserved},
    {u"array", rtNone, ttVarType},
    {u"integer", rtNone, ttVarType},
    {u"int64", rtNone, ttVarType},
    {u"cardinal", rtNone, ttVarType},
    {u"string", rtNone, ttVarType},
    {u"json", rtNone, ttVarType},
    {u"widestring", rtNone, ttVarType},
    {u"ansistring", rtNone, ttVarType},
    {u"rawbytestring", rtNone, ttVarType},
    {u"tbytes", rtNone, ttVarType},
    {u"word", rtNone, ttVarType},
    {u"char", rtNone, ttVarType},
    {u"pchar", rtNone, ttVarType},
    {u"boolean", rtNone, ttVarType},
    {u"byte", rtNone, ttVarType},
    {u"tdatetime", rtNone, ttVarType},
    {u"double", rtNone, ttVarType},
    {u"extended", rtNone, ttVarType},
    {u"set", rtNone, ttVarType},
    {u"longint", rtNone, ttVarType},
    {u"true", rtNone, ttBoolValue},
    {u"false", rtNone, ttBoolValue},
    {u"and", rtNone, ttBoolOp},
    {u"or", rtNone, ttBoolOp},
    {u"not", rtNone, ttBoolOp},
    {u"div", rtNone, ttOperation},
    {u"mod", rtNone, ttOperation},
    {u"shl", rtNone, ttOperation},
    {u"shr", rtNone, ttOperation},
    {u"xor", rtNone, ttOperation},
    {u"is", rtNone, ttOperation},
    {u"in", rtNone, ttOperation},
};
static_assert(std::size(kWords) == 85);

// Characters "0" (48) to "z" (122) index the buckets.
constexpr char16_t kFirstKey = u'0';
constexpr char16_t kLastKey = u'z';
constexpr size_t kKeys = kLastKey - kFirstKey + 1;

std::array<std::vector<const TReservedWord*>, kKeys * kKeys> gBuckets;

bool IsKey(char16_t c) { return c >= kFirstKey && c <= kLastKey; }

size_t BucketOf(char16_t First, char16_t Second) {
  return static_cast<size_t>(First - kFirstKey) * kKeys + static_cast<size_t>(Second - kFirstKey);
}

}  // namespace

void BuildReservedTable() {
  for (auto& bucket : gBuckets) bucket.clear();
  for (const TReservedWord& w : kWords) gBuckets[BucketOf(w.Word[0], w.Word[1])].push_back(&w);
}

const TReservedWord* FindReservedWord(std::u16string_view Name) {
  if (Name.size() < 2 || !IsKey(Name[0]) || !IsKey(Name[1])) return nullptr;
  for (const TReservedWord* w : gBuckets[BucketOf(Name[0], Name[1])])
    if (Name == w->Word) return w;
  return nullptr;
}

std::span<const TReservedWord> ReservedWords() { return kWords; }

}  // namespace vyk
