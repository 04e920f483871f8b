// The word table of the script language: 85 words with their reserved kind and token
// type, ordered at compile time by their first two characters so that a word is compared
// only with the few entries of its first character.
#include "vyk/htscriptparse/ScriptReservedWords.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Only words whose first two characters are "0" to "z" are looked up.
constexpr char16_t kFirstKey = u'0';
constexpr char16_t kLastKey = u'z';

constexpr bool IsKey(char16_t c) { return c >= kFirstKey && c <= kLastKey; }

constexpr uint32_t KeyOf(char16_t First, char16_t Second) { return (uint32_t{First} << 16) | Second; }
constexpr uint32_t KeyOf(const TReservedWord& W) { return KeyOf(W.Word[0], W.Word[1]); }

// The words' indexes ordered by their first two characters, made by the compiler so that
// start-up builds nothing.
constexpr auto kByKey = [] {
  std::array<uint8_t, std::size(kWords)> order{};
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint8_t>(i);
  std::sort(order.begin(), order.end(),
            [](uint8_t A, uint8_t B) { return KeyOf(kWords[A]) < KeyOf(kWords[B]); });
  return order;
}();
// The keys in that order, and where the words of each first character begin in it.
constexpr auto kSortedKeys = [] {
  std::array<uint32_t, std::size(kWords)> keys{};
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = KeyOf(kWords[kByKey[i]]);
  return keys;
}();
constexpr size_t kKeys = kLastKey - kFirstKey + 1;
constexpr auto kFirstStart = [] {
  std::array<uint8_t, kKeys + 1> start{};
  size_t i = 0;
  for (size_t c = 0; c <= kKeys; ++c) {
    while (i < kSortedKeys.size() && (kSortedKeys[i] >> 16) < kFirstKey + c) ++i;
    start[c] = static_cast<uint8_t>(i);
  }
  return start;
}();

constexpr bool AllWordsAreKeyed() {
  for (const TReservedWord& w : kWords)
    if (!IsKey(w.Word[0]) || !IsKey(w.Word[1])) return false;
  return true;
}
static_assert(AllWordsAreKeyed());

}  // namespace

namespace {

// Whether the word is Name, its length never measured: every name looked up is compared
// with the few words of its first two characters.
bool IsWord(std::u16string_view Name, const char16_t* Word) {
  for (size_t i = 0; i < Name.size(); ++i)
    if (Word[i] == u'\0' || Word[i] != Name[i]) return false;
  return Word[Name.size()] == u'\0';
}

}  // namespace

const TReservedWord* FindReservedWord(std::u16string_view Name) {
  if (Name.size() < 2 || !IsKey(Name[0]) || !IsKey(Name[1])) return nullptr;
  const uint32_t key = KeyOf(Name[0], Name[1]);
  const size_t first = static_cast<size_t>(Name[0] - kFirstKey);
  for (size_t i = kFirstStart[first]; i < kFirstStart[first + 1] && kSortedKeys[i] <= key; ++i)
    if (kSortedKeys[i] == key && IsWord(Name, kWords[kByKey[i]].Word)) return &kWords[kByKey[i]];
  return nullptr;
}

std::span<const TReservedWord> ReservedWords() { return kWords; }

}  // namespace vyk
