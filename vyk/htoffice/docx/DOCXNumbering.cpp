// Numbering levels (ECMA-376 Part 1, 17.9): w:num, its w:abstractNum and w:lvl
// definitions, the counters shared by the instances of one abstract numbering, the
// li::marker rules and the label texts.
#include "vyk/htoffice/docx/DOCXNumbering.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/SymbolFontUnicode.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htoffice/drawing/Bullets.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Letter numbers repeat their letter once per 26; beyond this many repeats the number
// is written in decimal, so that a huge counter cannot make a huge label.
constexpr int32_t kMaxLetterRepeat = 64;

String Decimal(int32_t N) { return platform::AsciiToString(std::to_string(N)); }

String ValOf(const THtXMLNode* Parent, std::u16string_view Path) {
  const THtXMLNode* node = Parent ? Parent->NodebyName(Path) : nullptr;
  return node ? node->GetAttribute(u"w:val") : String();
}

std::u16string_view CssListName(TListStyleType Format) {
  switch (Format) {
    case lstDecimal:
      return u"decimal";
    case lstLowerAlpha:
      return u"lower-alpha";
    case lstUpperAlpha:
      return u"upper-alpha";
    case lstLowerLatin:
      return u"lower-latin";
    case lstUpperLatin:
      return u"upper-latin";
    case lstLowerRoman:
      return u"lower-roman";
    case lstUpperRoman:
      return u"upper-roman";
    default:
      return {};
  }
}

THtXMLNode* RootOf(THtXMLNode* Node) {
  while (Node && Node->XMLParent()) Node = Node->XMLParent();
  return Node;
}

}  // namespace

TDOCXNumbering* TDOCXNumberingList::Find(const String& Id) const {
  const auto hit = FIndex.find(Id);
  return hit == FIndex.end() ? nullptr : FItems[hit->second].second.get();
}

TDOCXNumbering* TDOCXNumberingList::Add(const String& Id, std::unique_ptr<TDOCXNumbering> Numbering) {
  FIndex.emplace(Id, FItems.size());
  FItems.emplace_back(Id, std::move(Numbering));
  TDOCXNumbering* added = FItems.back().second.get();
  TShared& shared = FShared[added->FAbstractId];
  if (!shared.First) shared.First = added;
  added->FShared = &shared;
  return added;
}

const TDOCXNumberingList::TShared* TDOCXNumberingList::Shared(int32_t AbstractId) const {
  const auto hit = FShared.find(AbstractId);
  return hit == FShared.end() ? nullptr : &hit->second;
}

bool DocxTextNumberFormat(std::u16string_view NumFmt) {
  return NumFmt == u"ordinal" || NumFmt == u"decimalZero" || NumFmt == u"cardinalText" || NumFmt == u"ordinalText";
}

namespace {

constexpr std::u16string_view kOnes[] = {u"",        u"one",     u"two",       u"three",    u"four",
                                         u"five",    u"six",     u"seven",     u"eight",    u"nine",
                                         u"ten",     u"eleven",  u"twelve",    u"thirteen", u"fourteen",
                                         u"fifteen", u"sixteen", u"seventeen", u"eighteen", u"nineteen"};
constexpr std::u16string_view kTens[] = {u"", u"", u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy",
                                         u"eighty", u"ninety"};
constexpr std::u16string_view kOrdinalOnes[] = {
    u"",         u"first",      u"second",     u"third",       u"fourth",     u"fifth",     u"sixth",
    u"seventh",  u"eighth",     u"ninth",      u"tenth",       u"eleventh",   u"twelfth",   u"thirteenth",
    u"fourteenth", u"fifteenth", u"sixteenth", u"seventeenth", u"eighteenth", u"nineteenth"};

// N (1 to 999) in English words, the last word as an ordinal when asked.
String NumberWords(int32_t N, bool Ordinal) {
  String out;
  const int32_t hundreds = N / 100, rest = N % 100;
  if (hundreds > 0) {
    out = String(kOnes[hundreds]) + u" hundred";
    if (rest == 0) return Ordinal ? out + u"th" : out;
    out += u" ";
  }
  if (rest < 20) return out + String(Ordinal ? kOrdinalOnes[rest] : kOnes[rest]);
  const int32_t tens = rest / 10, ones = rest % 10;
  if (ones == 0) {
    String word(kTens[tens]);
    // twenty -> twentieth
    return out + (Ordinal ? word.substr(0, word.size() - 1) + u"ieth" : word);
  }
  return out + String(kTens[tens]) + u"-" + String(Ordinal ? kOrdinalOnes[ones] : kOnes[ones]);
}

}  // namespace

String DocxWordNumber(std::u16string_view NumFmt, int32_t N) {
  if (NumFmt == u"ordinal") {
    const int32_t last = ((N % 100) + 100) % 100;
    const std::u16string_view suffix = last >= 11 && last <= 13 ? u"th"
                                       : last % 10 == 1         ? u"st"
                                       : last % 10 == 2         ? u"nd"
                                       : last % 10 == 3         ? u"rd"
                                                                : u"th";
    return Decimal(N) + String(suffix);
  }
  if (NumFmt == u"decimalZero") return N >= 0 && N < 10 ? u"0" + Decimal(N) : Decimal(N);
  if (NumFmt == u"cardinalText" || NumFmt == u"ordinalText") {
    if (N < 1 || N > 999) return Decimal(N);
    String words = NumberWords(N, NumFmt == u"ordinalText");
    if (!words.empty() && words[0] >= u'a' && words[0] <= u'z') words[0] = char16_t(words[0] - 32);
    return words;
  }
  return DocxFormatListNumber(DocxListFormat(NumFmt), N);
}

TListStyleType DocxListFormat(std::u16string_view NumFmt) {
  if (NumFmt == u"bullet") return lstCircle;
  if (NumFmt == u"decimal" || DocxTextNumberFormat(NumFmt)) return lstDecimal;
  if (NumFmt == u"lowerLetter") return lstLowerAlpha;
  if (NumFmt == u"upperLetter") return lstUpperAlpha;
  if (NumFmt == u"lowerRoman") return lstLowerRoman;
  if (NumFmt == u"upperRoman") return lstUpperRoman;
  return lstNone;
}

String DocxFormatListNumber(TListStyleType Format, int32_t N) {
  if (Format == lstDecimal) return Decimal(N);
  if (N < 1) return {};
  switch (Format) {
    case lstLowerAlpha:
    case lstLowerLatin:
    case lstUpperAlpha:
    case lstUpperLatin: {
      const int32_t repeat = (N - 1) / 26 + 1;
      // Deliberately a number past the limit is written in decimal.
      if (repeat > kMaxLetterRepeat) return Decimal(N);
      const bool upper = Format == lstUpperAlpha || Format == lstUpperLatin;
      return String(size_t(repeat), char16_t((upper ? u'A' : u'a') + (N - 1) % 26));
    }
    case lstUpperRoman:
      return IntToRoman(N);
    case lstLowerRoman: {
      String roman = IntToRoman(N);
      for (char16_t& ch : roman)
        if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch + 32);
      return roman;
    }
    default:
      return {};
  }
}

TDOCXNumbering::TDOCXNumbering(THtXMLNode* Num, TDOCXNumberingList* List, TDOCXDocument* Document)
    : FNum(Num), FList(List) {
  if (!Num) {
    // its counters are its own from now on, whatever its abstract numbering counted before
    for (int32_t level = 0; level < kLevels; ++level) SetCounter(level, 0);
    return;
  }
  // the abstract numbering: the first of that id anywhere in the part
  if (const THtXMLNode* ref = Num->NodebyName(u"w:abstractNumId")) {
    const String id = ref->GetAttribute(u"w:val");
    FAbstractNum = Document ? Document->FindNumberingElement(u"w:abstractNum", id)
                            : static_cast<THtXMLNode*>(DocxFindBelow(RootOf(Num), [&id](THtNode* Node) {
                                return Node->Tag() == u"w:abstractNum" && Node->GetAttribute(u"w:abstractNumId") == id;
                              }));
  }
  if (FAbstractNum) {
    // Deliberately an id that is no whole number reads as 0 rather than ending the
    // conversion.
    FAbstractId = DocxWholeNumber(FAbstractNum->GetAttribute(u"w:abstractNumId"));
    for (int32_t i = 0; i < FAbstractNum->Count(); ++i) {
      const THtXMLNode* lvl = FAbstractNum->GetNode(i);
      if (lvl->Tag() != u"w:lvl") continue;
      const int32_t level = DocxWholeNumber(lvl->GetAttribute(u"w:ilvl"));
      // Deliberately a level outside the slots is left out.
      if (!ValidLevel(level)) continue;
      // A level override replaces the definition when it holds one; its start override
      // starts the level's numbers again for this instance (ECMA-376 17.9.27), with or
      // without a definition of its own.
      const THtXMLNode* definition = lvl;
      const THtXMLNode* startOverride = nullptr;
      const String levelText = Decimal(level);
      for (int32_t j = 0; j < Num->Count(); ++j) {
        const THtXMLNode* over = Num->GetNode(j);
        if (over->Tag() == u"w:lvlOverride" && over->GetAttribute(u"w:ilvl") == levelText) {
          if (const THtXMLNode* replaced = over->NodebyName(u"w:lvl")) definition = replaced;
          startOverride = over->NodebyName(u"w:startOverride");
          break;
        }
      }
      ReadLevel(level, definition);
      if (startOverride) {
        int32_t start = 1;
        if (HtTryStrToInt(startOverride->GetAttribute(u"w:val"), start) && start != INT32_MIN) {
          FStart[level] = start;
          FRestarted[level] = true;
        }
      }
      AddMarkerRule(level, Document);
    }
  }
  // the counters go on from the first instance of the same abstract numbering, but for
  // the levels this instance starts again
  if (const TDOCXNumberingList::TShared* shared = List ? List->Shared(FAbstractId) : nullptr; shared && shared->First)
    for (int32_t level = 0; level < kLevels; ++level) SetCounter(level, shared->First->Counter(level));
  for (int32_t level = 0; level < kLevels; ++level)
    if (FRestarted[level]) SetCounter(level, FStart[level] - 1);
}

int32_t TDOCXNumbering::Counter(int32_t Level) const {
  if (!ValidLevel(Level)) return 0;
  return FShared && FShared->Stamp[Level] > FOwnStamp[Level] ? FShared->Value[Level] : FOwnCounter[Level];
}

void TDOCXNumbering::SetCounter(int32_t Level, int32_t Value) {
  if (!ValidLevel(Level)) return;
  FOwnCounter[Level] = Value;
  FOwnStamp[Level] = FList ? FList->NextStamp() : 0;
}

void TDOCXNumbering::ReadLevel(int32_t Level, const THtXMLNode* Definition) {
  auto* definition = const_cast<THtXMLNode*>(Definition);
  FParaProps[Level] = definition->NodebyName(u"w:pPr");
  FNumFmt[Level] = ValOf(definition, u"w:numFmt");
  FFormat[Level] = DocxListFormat(FNumFmt[Level]);
  int32_t start = 1;
  if (!HtTryStrToInt(ValOf(definition, u"w:start"), start)) start = 1;
  FStart[Level] = start;
  SetCounter(Level, start == INT32_MIN ? start : start - 1);
  FLevelText[Level] = ValOf(definition, u"w:lvlText");
  if (const THtXMLNode* fonts = definition->NodebyName(u"w:rPr/w:rFonts")) {
    FLabelFont[Level] = fonts->GetAttribute(u"w:ascii");
    if (FLabelFont[Level].empty()) FLabelFont[Level] = fonts->GetAttribute(u"w:hAnsi");
  }
  FRunProps[Level] = definition->NodebyName(u"w:rPr");
  FSuffix[Level] = ValOf(definition, u"w:suff");
  FJustification[Level] = ValOf(definition, u"w:lvlJc");
  FLegal[Level] = definition->NodebyName(u"w:isLgl") != nullptr;
}

void TDOCXNumbering::AddMarkerRule(int32_t Level, TDOCXDocument* Document) const {
  const std::u16string_view name = CssListName(FFormat[Level]);
  if (name.empty() || !Document) return;
  const String counter = u"counter(list-item, " + String(name) + u")";
  const String text = HtCssStringEscape(FLevelText[Level]);
  const String quoted = text.empty() ? String() : u"\"" + text + u"  \"";
  const String placeholder = u"%" + Decimal(Level + 1);
  const size_t at = quoted.find(placeholder);
  const size_t p = at == String::npos ? 0 : at + 1;
  String content;
  if (p == 2)
    content = counter + u" \"" + quoted.substr(3);
  else if (!quoted.empty())
    content = quoted.substr(0, p == 0 ? 0 : p - 1) + u"\" " + counter + u" \"" + quoted.substr(p == 0 ? 1 : p + 1);
  else
    content = u"\" \"";
  const String id = FNum ? DocxStyleIdToClass(FNum->GetAttribute(u"w:numId")) : String();
  Document->AppendCss(u".lfm" + id + u"_" + Decimal(Level) + u" li::marker {content:" + content + u"}");
  // An item that writes its label itself switches its marker off; the content above
  // would still show, a second time (a ::marker's content needs no list style).
  if (!std::exchange(Document->FMarkerOffRuleWritten, true))
    Document->AppendCss(u"ol > li[style*=\"list-style-type:none\"]::marker {content:none}");
}

void TDOCXNumbering::Advance(int32_t Level) {
  if (!ValidLevel(Level)) return;
  const int32_t value = Counter(Level) < INT32_MAX ? Counter(Level) + 1 : INT32_MAX;
  if (!IsOrderedListFormat(FFormat[Level])) {
    SetCounter(Level, value);
    return;
  }
  // A numbered step reaches every listed object of the abstract numbering and restarts
  // their deeper levels.
  if (!FShared) {
    SetCounter(Level, value);
    for (int32_t deeper = Level + 1; deeper < kLevels; ++deeper) SetCounter(deeper, RestartValue(deeper));
    return;
  }
  const uint64_t stamp = FList->NextStamp();
  for (int32_t level = Level; level < kLevels; ++level) {
    FShared->Value[level] = level == Level ? value : RestartValue(level);
    FShared->Stamp[level] = stamp;
  }
}

int32_t TDOCXNumbering::RestartValue(int32_t Level) const {
  // Deliberately start less one, as when the level began: a level starting at 2 restarts
  // as "b)", not "a)". Starts of 1 or less restart at 0.
  return FStart[Level] > 1 ? FStart[Level] - 1 : 0;
}

bool TDOCXNumbering::HasTextLabel(int32_t Level) const {
  return ValidLevel(Level) && (FFormat[Level] == lstCircle || FFormat[Level] == lstDisc || FFormat[Level] == lstSquare) &&
         !FLevelText[Level].empty();
}

String TDOCXNumbering::LevelNumber(int32_t Level, int32_t N) const {
  if (!ValidLevel(Level)) return {};
  // Legal numbering writes every level's number in decimal.
  if (FLegal[Level] && FFormat[Level] >= lstLowerAlpha && FFormat[Level] <= lstUpperRoman) return Decimal(N);
  return DocxTextNumberFormat(FNumFmt[Level]) ? DocxWordNumber(FNumFmt[Level], N) : DocxFormatListNumber(FFormat[Level], N);
}

bool TDOCXNumbering::MarkerShowsPlaceholders(int32_t Level) const {
  if (Level < 0 || Level > 8 || !IsOrderedListFormat(FFormat[Level])) return false;
  // No marker counts in these formats.
  if (DocxTextNumberFormat(FNumFmt[Level])) return true;
  const String& text = FLevelText[Level];
  bool own = false;
  bool other = false;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%' || text[i + 1] < u'1' || text[i + 1] > u'9') continue;
    const int32_t named = text[i + 1] - u'1';
    // a deeper level's number is no counter of this item's
    if (named > Level) return false;
    if (named == Level && !own)
      own = true;
    else
      other = true;
    ++i;
  }
  return other;
}

String TDOCXNumbering::NumberText(int32_t Level, bool Parent) const {
  // A parent level not stepped since it began or was reset shows its start, not the
  // start less one.
  const int32_t counter = Parent ? std::max(Counter(Level), FStart[Level]) : Counter(Level);
  return DocxTextNumberFormat(FNumFmt[Level]) ? DocxWordNumber(FNumFmt[Level], counter <= 0 ? 1 : counter)
                                             : DocxFormatListNumber(FFormat[Level], counter <= 0 ? 1 : counter);
}

String TDOCXNumbering::LabelText(int32_t Level) const {
  if (!ValidLevel(Level)) return {};
  String result;
  if (FLevelText[Level].empty()) {
    // without a level text only a bullet shows something
    if (FFormat[Level] == lstCircle || FFormat[Level] == lstDisc) result = u"&#9679;";
  } else {
    String text = FLevelText[Level];
    for (int32_t i = 0; i <= Level; ++i) {
      const String placeholder = u"%" + Decimal(i + 1);
      const String number = NumberText(i, i < Level);
      for (size_t at = text.find(placeholder); at != String::npos; at = text.find(placeholder, at + number.size()))
        text.replace(at, placeholder.size(), number);
    }
    if (IsSymbolOnlyText(FLabelFont[Level], text)) {
      // The symbol font is not installed: its private-use codes would draw blank.
      result = SymbolTextUnicodeSpan(FLabelFont[Level], text);
      if (result.empty()) result = SymbolTextSpan(FLabelFont[Level], text);
    } else {
      result = HtEscapeHTML(text);
    }
  }
  return result + u" ";
}

}  // namespace vyk
