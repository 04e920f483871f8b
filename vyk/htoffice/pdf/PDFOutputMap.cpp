#include "vyk/htoffice/pdf/PDFOutputMap.h"

#include <algorithm>
#include <array>

#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/CMAPFormatTable.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"

namespace vyk {

namespace {

constexpr uint32_t kUnicodeValues = 0x110000;
constexpr size_t kArabicForms = kArabicFormLast - kArabicFormFirst + 1;
constexpr size_t kArabicLetters = kArabicLetterLast - kArabicLetterFirst + 1;

struct TArabicLetter {
  // The letter also comes from a range: its codes are not positional glyphs.
  bool InRange = false;
  bool FormDone = false;
  int32_t FirstEntry = -1;
  uint32_t Form = 0;
  int32_t Count = 0;
};

struct TArabicStep {
  std::vector<bool> UsedForms = std::vector<bool>(kArabicForms);
  std::array<TArabicLetter, kArabicLetters> Letters{};
};

bool IsLetter(uint64_t Value) { return Value >= kArabicLetterFirst && Value <= kArabicLetterLast; }

// Marks the forms among Low..High used.
void MarkForms(int64_t Low, int64_t High, std::vector<bool>& UsedForms) {
  const int64_t from = std::max<int64_t>(Low, kArabicFormFirst);
  const int64_t to = std::min<int64_t>(High, kArabicFormLast);
  for (int64_t v = from; v <= to; ++v) UsedForms[static_cast<size_t>(v - kArabicFormFirst)] = true;
}

TOTFFont* Program(const TPDFFont& Font) { return Font.FontProgram ? Font.FontProgram->OTFFont.get() : nullptr; }

// The glyph Code draws: the code itself, or its word in CIDToGIDMap; 0 when that is no
// glyph of the program.
uint32_t GlyphOfCode(const TPDFFont& Font, uint32_t Code, uint32_t GlyphCount) {
  uint32_t glyph = Code;
  if (!Font.CIDToGIDMap.empty()) {
    const size_t at = size_t{Code} * 2;
    if (at + 1 >= Font.CIDToGIDMap.size()) return 0;
    glyph = uint32_t{Font.CIDToGIDMap[at]} << 8 | Font.CIDToGIDMap[at + 1];
  }
  return glyph > 0 && glyph < GlyphCount ? glyph : 0;
}

bool IsPrivate(int64_t Value) { return Value >= kPdfPrivateFirst && Value <= kPdfPrivateLast; }

// The private values of the Basic Multilingual Plane the map's records hold or may be
// given (a code at most 0x18FF moved by 0xE000), and the next one free from the top.
class TPrivateValues {
 public:
  explicit TPrivateValues(const THtCMap& Map) : FUsed(kPdfPrivateLast - kPdfPrivateFirst + 1) {
    for (const THtCMapRec& r : Map.List()) {
      mark(r.CBase, int64_t{r.CBase} + (int64_t{r.CEnd} - r.CStart));
      mark(int64_t{r.CStart} + kPdfPrivateFirst, int64_t{r.CEnd} + kPdfPrivateFirst);
    }
  }
  // A value none of the map's holds; -1 when the area is full.
  int64_t Take() {
    for (; FNext >= kPdfPrivateFirst; --FNext)
      if (!FUsed[FNext - kPdfPrivateFirst]) {
        FUsed[FNext - kPdfPrivateFirst] = true;
        return FNext--;
      }
    return -1;
  }

 private:
  void mark(int64_t From, int64_t To) {
    for (int64_t v = std::max<int64_t>(From, kPdfPrivateFirst); v <= std::min<int64_t>(To, kPdfPrivateLast); ++v)
      FUsed[v - kPdfPrivateFirst] = true;
  }
  std::vector<bool> FUsed;
  int64_t FNext = kPdfPrivateLast;
};

// The value a colliding record moves to: its first code moved by the offset while that
// is a private value; else a private value no record holds; -1 when none is left.
// Unlike the design this replaces, which moved codes past the private area onto CJK
// compatibility ideographs and beyond, and gave the index when that passed 16 bits, a
// moved code never takes the value of a real character.
int64_t PrivateValue(uint32_t CStart, size_t, int32_t Offset, TPrivateValues& Free) {
  const int64_t value = int64_t{CStart} + Offset;
  if (IsPrivate(value)) return value;
  // The code's own private value (0xE000 + code) is kept free for it.
  if (IsPrivate(int64_t{CStart} + kPdfPrivateFirst)) return int64_t{CStart} + kPdfPrivateFirst;
  return Free.Take();
}

// Noncharacters and surrogates are no text: a web font cannot map them, so the glyph
// a ToUnicode map gives one of them never shows.
bool IsNoCharacter(uint32_t Value) {
  return (Value >= 0xD800 && Value <= 0xDFFF) || (Value >= 0xFDD0 && Value <= 0xFDEF) || (Value & 0xFFFE) == 0xFFFE;
}

// The code moved by the offset is a private value.
bool HasRoom(uint32_t Code, int32_t Offset) { return IsPrivate(int64_t{Code} + Offset); }

// Step 3a: what the ToUnicode map says of Arabic letters; true when two single codes
// give one letter.
bool ScanArabic(const THtCMap& ToUnicode, int32_t Offset, TArabicStep& Step) {
  bool conflict = false;
  const THtCMAPRecs& list = ToUnicode.List();
  for (size_t i = 0; i < list.size(); ++i) {
    const THtCMapRec& r = list[i];
    if (r.CEnd < r.CStart) continue;
    MarkForms(int64_t{r.CStart} + Offset, int64_t{r.CEnd} + Offset, Step.UsedForms);
    // A ligature (lam-alef) keeps its text; the letters' own positional glyphs still
    // take their forms, each checked against the program's cmap.
    if (!r.Ligature.empty()) continue;
    const int64_t low = r.CBase, high = int64_t{r.CBase} + (r.CEnd - r.CStart);
    MarkForms(low, high, Step.UsedForms);
    if (r.CEnd > r.CStart) {
      for (int64_t v = std::max<int64_t>(low, kArabicLetterFirst); v <= std::min<int64_t>(high, kArabicLetterLast); ++v)
        Step.Letters[static_cast<size_t>(v - kArabicLetterFirst)].InRange = true;
    } else if (IsLetter(r.CBase)) {
      TArabicLetter& letter = Step.Letters[r.CBase - kArabicLetterFirst];
      if (letter.FirstEntry < 0)
        letter.FirstEntry = static_cast<int32_t>(i);
      else
        conflict = true;
    }
  }
  return conflict;
}

// A colliding record of the Arabic step: a positional glyph of a letter takes its own
// presentation form. The letter's first glyph takes its form too when it has one; else
// (an isolated glyph the program maps by the letter alone) it keeps the letter, which
// no other glyph of it shows then.
void UseArabicForm(TPDFFont& Font, THtCMap& Map, uint32_t Value, THtCMapRec& Rec, TArabicStep& Step) {
  if (!IsLetter(Value)) return;
  TArabicLetter& letter = Step.Letters[Value - kArabicLetterFirst];
  if (letter.InRange || letter.FirstEntry < 0) return;
  if (!letter.FormDone) {
    letter.FormDone = true;
    const uint32_t firstCode = Map.List()[static_cast<size_t>(letter.FirstEntry)].CStart;
    letter.Form = FindPresentationForm(Font, firstCode, Value, Step.UsedForms);
    if (letter.Form) Step.UsedForms[letter.Form - kArabicFormFirst] = true;
  }
  if (const uint32_t form = FindPresentationForm(Font, Rec.CStart, Value, Step.UsedForms)) {
    Rec.CBase = form;
    Step.UsedForms[form - kArabicFormFirst] = true;
    ++letter.Count;
  }
}

// Steps 3b to 3e over Map, a copy of the font's ToUnicode map: with Arabic, the
// positional glyphs of one letter take their forms.
void MakeOutputUnique(TPDFFont& Font, THtCMap& Map, TArabicStep* Arabic) {
  const int32_t offset = Font.CodeOffset;
  const bool split = CanSplitRanges(Font);
  std::vector<bool> valueBits;
  if (split) valueBits.resize(kUnicodeValues);
  TPdfSeenValues seen;
  TPdfCodeSplits splits;
  TPrivateValues free(Map);
  THtCMAPRecs& records = Map.Records();
  for (size_t i = 0; i < records.size(); ++i) {
    THtCMapRec& r = records[i];
    if (!r.Ligature.empty()) continue;
    const bool unusable = r.CStart == r.CEnd && IsNoCharacter(r.CBase);
    const bool collides = (split ? MarkRange(r, static_cast<int32_t>(i), offset, seen, valueBits, splits)
                                 : seen.contains(r.CBase)) ||
                          unusable;
    if (!collides) {
      if (!split) seen.insert(r.CBase);
      continue;
    }
    const uint32_t value = r.CBase;
    if (const int64_t moved = PrivateValue(r.CStart, i, offset, free); moved >= 0) r.CBase = static_cast<uint32_t>(moved);
    if (Arabic) UseArabicForm(Font, Map, value, r, *Arabic);
  }
  if (Arabic)
    for (const TArabicLetter& letter : Arabic->Letters)
      if (letter.Count > 0 && letter.Form) records[static_cast<size_t>(letter.FirstEntry)].CBase = letter.Form;
  if (!splits.empty()) SplitRanges(Map, splits, offset);
}

void CopyRecords(const THtCMap& Source, THtCMap& Target) {
  Target.Records() = Source.List();
  Target.IsIdentity = Source.IsIdentity;
  Target.CodeSpaceBytes = Source.CodeSpaceBytes;
}

}  // namespace

const TCMAPFormatTable* UnicodeSubtable(const TOTFFont& Program) {
  const TOTFCMAPTable* cmap = Program.cmap;
  if (!cmap) return nullptr;
  // Records sharing an offset share the subtable the first of them read.
  std::vector<const TCMAPFormatTable*> ofRecord;
  size_t next = 0;
  for (size_t i = 0; i < cmap->Encodings.size(); ++i) {
    const TCMAPFormatTable* table = nullptr;
    for (size_t k = 0; k < i && !table; ++k)
      if (cmap->Encodings[k].offset == cmap->Encodings[i].offset) table = ofRecord[k];
    if (!table && next < cmap->Subtables.size()) table = cmap->Subtables[next++].get();
    ofRecord.push_back(table);
  }
  for (size_t i = 0; i < ofRecord.size(); ++i) {
    const TCMAPEncodingRec& e = cmap->Encodings[i];
    if (ofRecord[i] && e.platformID == 3 && (e.encodingID == 1 || e.encodingID == 10)) return ofRecord[i];
  }
  for (size_t i = 0; i < ofRecord.size(); ++i)
    if (ofRecord[i] && cmap->Encodings[i].platformID == 0) return ofRecord[i];
  return nullptr;
}

bool RangesSortedAndDisjoint(const THtCMap& Map) {
  int64_t last = -1;
  for (const THtCMapRec& r : Map.List()) {
    if (int64_t{r.CStart} <= last || r.CEnd < r.CStart) return false;
    last = r.CEnd;
  }
  return true;
}

bool CanSplitRanges(const TPDFFont& Font) {
  return Font.FontKind == fkType0 && Font.ToUnicodeMap && RangesSortedAndDisjoint(*Font.ToUnicodeMap) &&
         Font.ToUnicodeMap->CIDCount() <= kPdfMaxSplitCodes;
}

bool MarkRange(const THtCMapRec& Rec, int32_t Index, int32_t CodeOffset, TPdfSeenValues& Seen,
               std::vector<bool>& ValueBits, TPdfCodeSplits& Splits) {
  if (Seen.contains(Rec.CBase)) return true;
  const auto used = [&](uint64_t Value) { return Value < ValueBits.size() && ValueBits[Value]; };
  if (Rec.CStart == Rec.CEnd && used(Rec.CBase) && HasRoom(Rec.CStart, CodeOffset)) return true;
  Seen.insert(Rec.CBase);
  for (uint64_t code = Rec.CStart; code <= Rec.CEnd; ++code) {
    const uint64_t value = uint64_t{Rec.CBase} + (code - Rec.CStart);
    if (used(value)) {
      if (Rec.CEnd > Rec.CStart && HasRoom(static_cast<uint32_t>(code), CodeOffset))
        Splits.push_back({Index, static_cast<uint32_t>(code)});
    } else if (value < ValueBits.size()) {
      ValueBits[value] = true;
    }
  }
  return false;
}

void SplitRanges(THtCMap& Map, const TPdfCodeSplits& Splits, int32_t CodeOffset) {
  THtCMAPRecs rebuilt;
  const THtCMAPRecs& records = Map.List();
  size_t next = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const THtCMapRec& r = records[i];
    uint64_t from = r.CStart;
    while (next < Splits.size() && Splits[next].Index < static_cast<int32_t>(i)) ++next;
    for (; next < Splits.size() && Splits[next].Index == static_cast<int32_t>(i); ++next) {
      const uint32_t s = Splits[next].Code;
      if (s < from || s > r.CEnd) continue;
      if (s > from)
        rebuilt.push_back({static_cast<uint32_t>(from), s - 1,
                           static_cast<uint32_t>(r.CBase + (from - r.CStart)), r.Name, r.Ligature});
      rebuilt.push_back({s, s, static_cast<uint32_t>(int64_t{s} + CodeOffset), r.Name, r.Ligature});
      from = uint64_t{s} + 1;
    }
    if (from <= r.CEnd)
      rebuilt.push_back({static_cast<uint32_t>(from), r.CEnd, static_cast<uint32_t>(r.CBase + (from - r.CStart)),
                         r.Name, r.Ligature});
  }
  Map.Records() = std::move(rebuilt);
  Map.Sort();
}

bool MapsEqual(const THtCMap* A, const THtCMap* B) {
  if (!A || !B) return A == B;
  if (A->Count() != B->Count()) return false;
  for (int32_t i = 0; i < A->Count(); ++i) {
    const THtCMapRec& a = A->List()[static_cast<size_t>(i)];
    const THtCMapRec& b = B->List()[static_cast<size_t>(i)];
    if (a.CStart != b.CStart || a.CEnd != b.CEnd || a.CBase != b.CBase) return false;
  }
  return true;
}

uint32_t FindPresentationForm(TPDFFont& Font, uint32_t Code, uint32_t Letter, const std::vector<bool>& UsedForms) {
  const TOTFFont* program = Program(Font);
  if (!program) return 0;
  const uint32_t glyphs = program->GlyphCount();
  const uint32_t glyph = GlyphOfCode(Font, Code, glyphs);
  if (glyph == 0) return 0;
  const TCMAPFormatTable* subtable = UnicodeSubtable(*program);
  if (!subtable) return 0;
  const int64_t privateLow = Font.CodeOffset, privateHigh = int64_t{Font.CodeOffset} + glyphs;
  for (uint32_t form = kArabicFormFirst; form <= kArabicFormLast; ++form) {
    if (UsedForms.size() > form - kArabicFormFirst && UsedForms[form - kArabicFormFirst]) continue;
    if (form >= privateLow && form < privateHigh) continue;
    const int64_t cid = int64_t{form} - Font.CodeOffset;
    if (!Font.CIDToGIDMap.empty() && cid >= 0 && GlyphOfCode(Font, static_cast<uint32_t>(cid), glyphs) != 0) continue;
    if (subtable->CharToGlyph(form) != glyph) continue;
    if (ArabicFormToBase(static_cast<int32_t>(form)) != static_cast<int32_t>(Letter)) continue;
    return form;
  }
  return 0;
}

bool CheckUniqueOutput(TPDFFont& Font) {
  TOTFFont* program = Program(Font);
  if (!program || program->GlyphCount() == 0 || !Font.ToUnicodeMap) return true;
  // The plain map, as ToUnicode gives it: with colliding codes already moved to private
  // values every glyph would show a character of its own, and positional glyphs of one
  // letter would never take their forms.
  TPDFCMap trial;
  CopyRecords(*Font.ToUnicodeMap, trial);
  trial.Sort();
  std::vector<bool> shown(kUnicodeValues);
  const auto once = [&](uint64_t Character) {
    if (Character == u'\t') Character = 0x2005;
    if (Character >= kUnicodeValues) return true;
    if (shown[Character]) return false;
    shown[Character] = true;
    return true;
  };
  const auto character = [&](uint32_t Code) -> uint64_t {
    const THtCMapRec* r = trial.Find(Code);
    if (!r || !r->Ligature.empty()) return int64_t{Code} + Font.CodeOffset;
    return uint64_t{r->CBase} + (Code - r->CStart);
  };
  const uint32_t glyphs = program->GlyphCount();
  if (!Font.CIDToGIDMap.empty()) {
    const size_t cids = std::max<size_t>(glyphs, Font.CIDToGIDMap.size() / 2);
    for (size_t cid = 0; cid < cids; ++cid)
      if (GlyphOfCode(Font, static_cast<uint32_t>(cid), glyphs) != 0 && !once(character(static_cast<uint32_t>(cid))))
        return false;
    return true;
  }
  const TOTFGlyphTable* glyf = program->glyf;
  for (uint32_t gid = 0; gid < glyphs; ++gid) {
    const bool empty = glyf && gid < glyf->Glyphs.size() && glyf->Glyphs[gid].Empty;
    if (!empty && program->GetAdvance(gid) == 0) continue;
    if (!once(character(gid))) return false;
  }
  return true;
}

void BuildOutputMap(TPDFFont& Font) {
  if (!Font.ToUnicodeMap || Font.EncodingMap) return;
  const int32_t offset = Font.CodeOffset;
  auto* map = new TPDFCMap();
  CopyRecords(*Font.ToUnicodeMap, *map);
  // The map stands in for the encoding: its codes are as wide as the font's, whatever
  // code space the ToUnicode stream named.
  map->CodeSpaceBytes = Font.BytesPerCode;
  map->CIDShift = offset;
  map->Sort();
  Font.SetEncodingMap(map, false);
  if (Font.FontKind == fkType1) {
    TPdfSeenValues seen;
    TPrivateValues free(*map);
    THtCMAPRecs& records = map->Records();
    for (size_t i = 0; i < records.size(); ++i) {
      THtCMapRec& r = records[i];
      if (!r.Ligature.empty()) continue;
      // Unlike the design this replaces (the entry's index plus the offset, which is a
      // control character or a letter when the offset is 0), a private value.
      if (!seen.insert(r.CBase).second || (r.CStart == r.CEnd && IsNoCharacter(r.CBase))) {
        const int64_t moved = HasRoom(r.CStart, kPdfPrivateFirst) ? int64_t{r.CStart} + kPdfPrivateFirst : free.Take();
        if (moved >= 0) r.CBase = static_cast<uint32_t>(moved);
      }
    }
    map->Sort();
  } else {
    std::unique_ptr<TArabicStep> arabic;
    if (Font.FontKind == fkType0 && Program(Font)) {
      arabic = std::make_unique<TArabicStep>();
      if (!ScanArabic(*map, offset, *arabic) || CheckUniqueOutput(Font)) arabic.reset();
    }
    MakeOutputUnique(Font, *map, arabic.get());
    map->Sort();
  }
  Font.DecodeMode = dmEncodingMap;
}

}  // namespace vyk
