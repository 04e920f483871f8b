#include "vyk/htfonts/IndicShaper.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFLayoutTables.h"
#include "vyk/htfonts/UnicodeTables.h"

namespace vyk {

namespace {

// The classes of the syllable grammar.
enum TCat : uint8_t {
  cOther,
  cC,             // consonant
  cRa,            // the consonant Ra, which can become a reph
  cV,             // independent vowel
  cN,             // nukta
  cH,             // halant (virama)
  cZWNJ,
  cZWJ,
  cM,             // dependent vowel sign (matra)
  cSM,            // syllable modifier: bindu, visarga
  cA,             // vedic and cantillation sign
  cPlaceholder,   // a base for signs that stand alone: no-break space, digits
  cDottedCircle,
  cRepha,         // a reph of its own, in logical order (Malayalam)
  cCS,            // consonant with stacker
  cSymbol,        // avagraha and the like
  cCM,            // medial consonant
};

// The places of a syllable, in the order the initial reordering sorts its glyphs into.
enum TPos : uint8_t {
  pStart,
  pRaToBecomeReph,
  pPreM,
  pPreC,
  pBaseC,
  pAfterMain,
  pAboveC,
  pBeforeSub,
  pBelowC,
  pAfterSub,
  pBeforePost,
  pPostC,
  pAfterPost,
  pFinalC,
  pSMVD,
  pEnd,
};

enum TRephPos : uint8_t { rpAfterMain, rpBeforeSub, rpAfterSub, rpBeforePost, rpAfterPost };
enum TRephMode : uint8_t { rmImplicit, rmExplicit, rmLogRepha };
enum TBlwfMode : uint8_t { bmPreAndPost, bmPostOnly };

// What the script development specifications say of each script: where its reph goes,
// how it is written, and whether below-base forms are also looked for before the base.
struct TScriptConfig {
  uint8_t Row;  // UnicodeScripts row
  std::string_view Tag2;
  char16_t Virama;
  TRephPos RephPos;
  TRephMode RephMode;
  TBlwfMode BlwfMode;
  char16_t Ra, Ra2;
};

constexpr TScriptConfig kConfigs[] = {
    {9, "dev2", 0x094D, rpBeforePost, rmImplicit, bmPreAndPost, 0x0930, 0},
    {10, "bng2", 0x09CD, rpAfterSub, rmImplicit, bmPreAndPost, 0x09B0, 0x09F0},
    {11, "gur2", 0x0A4D, rpBeforeSub, rmImplicit, bmPreAndPost, 0x0A30, 0},
    {12, "gjr2", 0x0ACD, rpBeforePost, rmImplicit, bmPreAndPost, 0x0AB0, 0},
    {13, "ory2", 0x0B4D, rpAfterMain, rmImplicit, bmPreAndPost, 0x0B30, 0},
    {14, "tml2", 0x0BCD, rpAfterPost, rmImplicit, bmPreAndPost, 0x0BB0, 0},
    {15, "tel2", 0x0C4D, rpAfterPost, rmExplicit, bmPostOnly, 0x0C30, 0},
    {16, "knd2", 0x0CCD, rpAfterPost, rmImplicit, bmPostOnly, 0x0CB0, 0},
    {17, "mlm2", 0x0D4D, rpAfterMain, rmLogRepha, bmPreAndPost, 0x0D30, 0},
};

const TScriptConfig* ConfigOf(uint8_t Row) {
  for (const TScriptConfig& c : kConfigs)
    if (c.Row == Row) return &c;
  return nullptr;
}

// Where the vowel signs of each side of the base go, script by script.
TPos MatraRight(uint8_t Row, uint32_t C) {
  switch (Row) {
    case 10: case 11: case 12: case 13: case 14: case 17: return pAfterPost;
    case 15: return C <= 0x0C42 ? pBeforeSub : pAfterSub;
    case 16: return C < 0x0CC3 || C > 0x0CD6 ? pBeforeSub : pAfterSub;
    default: return pAfterSub;
  }
}

TPos MatraTop(uint8_t Row) {
  switch (Row) {
    case 11: return pAfterPost;
    case 13: return pAfterMain;
    case 15: case 16: return pBeforeSub;
    default: return pAfterSub;
  }
}

TPos MatraBottom(uint8_t Row) {
  switch (Row) {
    case 11: case 12: case 14: case 17: return pAfterPost;
    case 15: case 16: return pBeforeSub;
    default: return pAfterSub;
  }
}

TCat CategoryOf(uint32_t C, const TScriptConfig& Config) {
  if (C == 0x200C) return cZWNJ;
  if (C == 0x200D) return cZWJ;
  if (C == 0x25CC) return cDottedCircle;
  if (C == 0x00A0 || C == 0x00D7 || (C >= 0x2010 && C <= 0x2014) || C == 0x2212) return cPlaceholder;
  switch (u_getIntPropertyValue(static_cast<UChar32>(C), UCHAR_INDIC_SYLLABIC_CATEGORY)) {
    case U_INSC_CONSONANT:
    case U_INSC_CONSONANT_DEAD:
    case U_INSC_CONSONANT_HEAD_LETTER:
    case U_INSC_CONSONANT_FINAL:
      return C == Config.Ra || (Config.Ra2 && C == Config.Ra2) ? cRa : cC;
    case U_INSC_CONSONANT_MEDIAL:
    case U_INSC_CONSONANT_SUBJOINED:
      return cCM;
    case U_INSC_CONSONANT_PLACEHOLDER:
    case U_INSC_NUMBER:
      return cPlaceholder;
    case U_INSC_CONSONANT_PRECEDING_REPHA:
      return cRepha;
    case U_INSC_CONSONANT_WITH_STACKER:
      return cCS;
    case U_INSC_VOWEL_INDEPENDENT:
      return cV;
    case U_INSC_VOWEL_DEPENDENT:
      return cM;
    case U_INSC_VIRAMA:
    case U_INSC_INVISIBLE_STACKER:
    case U_INSC_PURE_KILLER:
      return cH;
    case U_INSC_NUKTA:
      return cN;
    case U_INSC_BINDU:
    case U_INSC_VISARGA:
    case U_INSC_SYLLABLE_MODIFIER:
    case U_INSC_GEMINATION_MARK:
      return cSM;
    case U_INSC_CANTILLATION_MARK:
    case U_INSC_TONE_MARK:
      return cA;
    case U_INSC_AVAGRAHA:
    case U_INSC_MODIFYING_LETTER:
      return cSymbol;
    default:
      return cOther;
  }
}

TPos PositionOf(uint32_t C, TCat Cat, uint8_t Row) {
  switch (Cat) {
    case cC: case cRa: case cCS: case cV: case cPlaceholder: case cDottedCircle:
      return pBaseC;
    case cSM: case cA:
      return pSMVD;
    case cRepha:
      return pRaToBecomeReph;
    case cM:
      switch (u_getIntPropertyValue(static_cast<UChar32>(C), UCHAR_INDIC_POSITIONAL_CATEGORY)) {
        case U_INPC_LEFT: case U_INPC_VISUAL_ORDER_LEFT: case U_INPC_TOP_AND_LEFT: case U_INPC_BOTTOM_AND_LEFT:
        case U_INPC_LEFT_AND_RIGHT: case U_INPC_TOP_AND_LEFT_AND_RIGHT: case U_INPC_TOP_AND_BOTTOM_AND_LEFT:
          return pPreM;
        case U_INPC_RIGHT: case U_INPC_TOP_AND_RIGHT: case U_INPC_BOTTOM_AND_RIGHT:
        case U_INPC_TOP_AND_BOTTOM_AND_RIGHT:
          return MatraRight(Row, C);
        case U_INPC_TOP: case U_INPC_OVERSTRUCK:
          return MatraTop(Row);
        case U_INPC_BOTTOM: case U_INPC_TOP_AND_BOTTOM:
          return MatraBottom(Row);
        default:
          return pEnd;
      }
    default:
      return pEnd;
  }
}

bool IsConsonant(const THtLayoutGlyph& G) {
  switch (G.IndicCategory) {
    case cC: case cRa: case cCS: case cV: case cPlaceholder: case cDottedCircle: return true;
    default: return false;
  }
}

bool IsJoiner(const THtLayoutGlyph& G) { return G.IndicCategory == cZWJ || G.IndicCategory == cZWNJ; }
bool IsHalant(const THtLayoutGlyph& G) { return G.IndicCategory == cH; }

// --- syllables ---

enum TSyllableKind : uint8_t { skConsonant, skVowel, skStandalone, skBroken, skSymbol, skOther };

struct TSyllable {
  size_t Start, End;
  TSyllableKind Kind;
};

// A greedy matcher of the syllable grammar of the specifications (and of the shapers
// that follow them): a consonant syllable is an optional reph, consonants joined by
// halants, vowel signs or a final halant, and modifiers; a vowel syllable an
// independent vowel with its signs; a standalone cluster signs on a placeholder.
class TSyllableScanner {
 public:
  explicit TSyllableScanner(const std::vector<THtLayoutGlyph>& G) : FG(G) {}

  TSyllable Next(size_t I) {
    const size_t n = FG.size();
    auto is = [&](size_t k, TCat c) { return k < n && FG[k].IndicCategory == c; };
    if (is(I, cRa) && is(I + 1, cH) && is(I + 2, cV)) return {I, Vowel(I + 2), skVowel};
    if (is(I, cRepha) && is(I + 1, cV)) return {I, Vowel(I + 1), skVowel};
    if ((is(I, cRepha) || is(I, cCS)) && (is(I + 1, cC) || is(I + 1, cRa))) return {I, ComplexTail(Cn(I + 1)), skConsonant};
    if ((is(I, cRepha) || is(I, cCS)) && is(I + 1, cPlaceholder)) return {I, ComplexTail(Nukta(I + 2)), skStandalone};
    if (is(I, cC) || is(I, cRa)) return {I, ComplexTail(Cn(I)), skConsonant};
    if (is(I, cV)) return {I, Vowel(I), skVowel};
    if (is(I, cPlaceholder) || is(I, cDottedCircle)) return {I, ComplexTail(Nukta(I + 1)), skStandalone};
    if (is(I, cSymbol)) return {I, Tail(Nukta(I + 1)), skSymbol};
    const size_t broken = ComplexTail(Nukta(I));
    if (broken > I && FG[I].IndicCategory != cOther) return {I, broken, skBroken};
    return {I, I + 1, skOther};
  }

 private:
  bool Is(size_t K, TCat C) const { return K < FG.size() && FG[K].IndicCategory == C; }
  bool IsZ(size_t K) const { return Is(K, cZWJ) || Is(K, cZWNJ); }
  size_t Nukta(size_t I) const {
    if (Is(I, cN)) ++I;
    if (Is(I, cN)) ++I;
    return I;
  }
  // A consonant, a ZWJ after it and its nuktas.
  size_t Cn(size_t I) const {
    ++I;
    if (Is(I, cZWJ)) ++I;
    return Nukta(I);
  }
  static constexpr size_t kNone = SIZE_MAX;
  size_t HalantGroup(size_t I) const {
    if (IsZ(I) && Is(I + 1, cH)) ++I;
    if (!Is(I, cH)) return kNone;
    ++I;
    if (Is(I, cZWJ)) {
      ++I;
      if (Is(I, cN)) ++I;
    }
    return I;
  }
  size_t MatraGroup(size_t I) const {
    size_t k = I;
    while (IsZ(k)) ++k;
    if (!Is(k, cM)) return kNone;
    ++k;
    k = Nukta(k);
    if (Is(k, cH)) ++k;
    return k;
  }
  size_t Tail(size_t I) const {
    size_t k = I;
    if (IsZ(k) && Is(k + 1, cSM)) ++k;
    if (Is(k, cSM)) {
      ++k;
      if (Is(k, cSM)) ++k;
      if (Is(k, cZWNJ)) ++k;
      I = k;
    }
    while (Is(I, cA)) ++I;
    return I;
  }
  size_t ComplexTail(size_t I) const {
    for (;;) {
      const size_t h = HalantGroup(I);
      if (h == kNone || !(Is(h, cC) || Is(h, cRa))) break;
      I = Cn(h);
    }
    if (Is(I, cCM)) ++I;
    if (const size_t f = HalantGroup(I); f != kNone) {
      I = f;
    } else if (Is(I, cH) && Is(I + 1, cZWNJ)) {
      I += 2;
    } else {
      for (size_t m; (m = MatraGroup(I)) != kNone;) I = m;
    }
    return Tail(I);
  }
  size_t Vowel(size_t I) const {
    I = Nukta(I + 1);
    if (Is(I, cZWJ)) return I + 1;
    return ComplexTail(I);
  }

  const std::vector<THtLayoutGlyph>& FG;
};

// --- the shaper ---

// The features of each stage, as numbers of OTFLayoutTables.h; pref goes by its tag,
// standing in the set as kFeatureOther.
TFeatureSet Features(std::initializer_list<std::string_view> Tags) {
  TFeatureSet s;
  for (std::string_view t : Tags) s.set(t == "pref" ? size_t(kFeatureOther) : size_t(FeatureNumber(t)));
  return s;
}

class TIndicShaper {
 public:
  TIndicShaper(TOTFGSUBTable& ATable, THtLayout& ALayout) : FTable(ATable), FLayout(ALayout) {}

  void Run();

 private:
  void DecomposeSplitMatras();
  void Classify();
  void FindSyllables();
  TPos ConsonantPosition(THtLayoutGlyph& G, const TScriptConfig& Config);
  bool WouldForm(std::string_view Feature, std::initializer_list<uint32_t> Codes, uint8_t Row);
  void InitialReordering(const TSyllable& S);
  void FinalReordering(const TSyllable& S);
  void MergeClusters(size_t Start, size_t End);
  const TScriptConfig* ConfigAt(size_t I) const;
  std::vector<TSyllable> CurrentSyllables() const;

  TOTFGSUBTable& FTable;
  THtLayout& FLayout;
  // The kind of each syllable, by its number.
  std::vector<TSyllableKind> FKinds;
};

const TScriptConfig* TIndicShaper::ConfigAt(size_t I) const {
  const std::vector<THtLayoutGlyph>& g = FLayout.Glyphs;
  // A syllable's script is that of its first letter of a script of its own.
  for (size_t k = I; k < g.size(); ++k)
    if (const TScriptConfig* c = ConfigOf(ScriptOf(g[k].Code))) return c;
  return nullptr;
}

// Two- and three-part vowel signs (Bengali ো, Tamil ொ ...) go in as their parts, the
// pre-base part reordered like any pre-base sign, where the font has the parts.
void TIndicShaper::DecomposeSplitMatras() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || !nfd || !FLayout.Font || !FLayout.Font->cmap) return;
  std::vector<THtLayoutGlyph>& g = FLayout.Glyphs;
  for (size_t i = 0; i < g.size(); ++i) {
    const uint32_t c = g[i].Code;
    if (!IsIndicScriptRow(ScriptOf(c)) || u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_INDIC_SYLLABIC_CATEGORY) !=
                                              U_INSC_VOWEL_DEPENDENT)
      continue;
    icu::UnicodeString parts;
    if (!nfd->getDecomposition(static_cast<UChar32>(c), parts) || parts.length() < 2) continue;
    std::vector<THtLayoutGlyph> made;
    for (int32_t k = 0; k < parts.length(); k = parts.moveIndex32(k, 1)) {
      THtLayoutGlyph part = g[i];
      part.Code = static_cast<uint32_t>(parts.char32At(k));
      part.Glyph = FLayout.Font->cmap->CharToGlyph(part.Code);
      if (part.Glyph == 0) {
        made.clear();
        break;
      }
      made.push_back(part);
    }
    if (made.size() < 2) continue;
    g[i] = made[0];
    g.insert(g.begin() + static_cast<std::ptrdiff_t>(i) + 1, made.begin() + 1, made.end());
    i += made.size() - 1;
  }
}

void TIndicShaper::Classify() {
  for (THtLayoutGlyph& g : FLayout.Glyphs) {
    g.IndicCategory = cOther;
    g.IndicPosition = pEnd;
    g.IndicMask = 0;
  }
  const TScriptConfig* last = nullptr;
  for (size_t i = 0; i < FLayout.Glyphs.size(); ++i) {
    THtLayoutGlyph& g = FLayout.Glyphs[i];
    // Joiners, placeholders and the dotted circle belong to no script; the letters
    // around them give them theirs.
    const TScriptConfig* config = ConfigOf(ScriptOf(g.Code));
    if (config) {
      last = config;
    } else if (g.Code == 0x200C || g.Code == 0x200D || g.Code == 0x25CC || g.Code == 0x00A0) {
      config = last ? last : ConfigAt(i);
    } else {
      last = nullptr;
    }
    if (!config) continue;
    g.IndicCategory = CategoryOf(g.Code, *config);
    g.IndicPosition = PositionOf(g.Code, TCat(g.IndicCategory), config->Row);
  }
}

void TIndicShaper::FindSyllables() {
  FKinds.assign(1, skOther);
  TSyllableScanner scanner(FLayout.Glyphs);
  uint16_t number = 0;
  for (size_t i = 0; i < FLayout.Glyphs.size();) {
    TSyllable s = scanner.Next(i);
    s.End = std::max(s.End, s.Start + 1);
    // Numbers start again past the last: neighbours still differ.
    number = static_cast<uint16_t>(number == 0xFFFF ? 1 : number + 1);
    if (FKinds.size() <= number) FKinds.resize(size_t(number) + 1, skOther);
    FKinds[number] = s.Kind;
    for (size_t k = s.Start; k < s.End; ++k) FLayout.Glyphs[k].Syllable = number;
    i = s.End;
  }
}

// The syllables as the glyphs now stand (substitutions change their lengths; each
// glyph keeps its syllable's number).
std::vector<TSyllable> TIndicShaper::CurrentSyllables() const {
  std::vector<TSyllable> out;
  const auto& g = FLayout.Glyphs;
  for (size_t i = 0, k = 0; i < g.size(); i = k) {
    k = i + 1;
    while (k < g.size() && g[k].Syllable == g[i].Syllable) ++k;
    out.push_back({i, k, g[i].Syllable < FKinds.size() ? FKinds[g[i].Syllable] : skOther});
  }
  return out;
}

bool TIndicShaper::WouldForm(std::string_view Feature, std::initializer_list<uint32_t> Codes, uint8_t Row) {
  std::vector<THtLayoutGlyph> glyphs;
  for (uint32_t c : Codes) {
    THtLayoutGlyph g;
    g.Code = c;
    g.Glyph = FLayout.Font->cmap->CharToGlyph(c);
    g.Font = FLayout.Font;
    g.ScriptRow = Row;
    if (g.Glyph == 0) return false;
    glyphs.push_back(g);
  }
  return FTable.WouldSubstitute(Features({Feature}), glyphs);
}

// A consonant below the base or after it (a subjoined or post-base form): what the
// font's blwf, vatu, pstf and pref lookups make of it with a halant before or after.
TPos TIndicShaper::ConsonantPosition(THtLayoutGlyph& G, const TScriptConfig& Config) {
  const uint32_t key = uint32_t{G.Glyph} | uint32_t{Config.Row} << 16;
  if (const auto known = FTable.IndicConsonantPositions.find(key); known != FTable.IndicConsonantPositions.end())
    return TPos(known->second);
  const uint32_t v = Config.Virama, c = G.Code;
  TPos pos = pBaseC;
  if (WouldForm("blwf", {v, c}, Config.Row) || WouldForm("blwf", {c, v}, Config.Row) ||
      WouldForm("vatu", {v, c}, Config.Row) || WouldForm("vatu", {c, v}, Config.Row))
    pos = pBelowC;
  else if (WouldForm("pstf", {v, c}, Config.Row) || WouldForm("pstf", {c, v}, Config.Row))
    pos = pPostC;
  else if (WouldForm("pref", {v, c}, Config.Row) || WouldForm("pref", {c, v}, Config.Row))
    pos = pPostC;
  FTable.IndicConsonantPositions[key] = uint8_t(pos);
  return pos;
}

void TIndicShaper::MergeClusters(size_t Start, size_t End) {
  auto& g = FLayout.Glyphs;
  End = std::min(End, g.size());
  if (Start >= End) return;
  uint32_t cluster = g[Start].Cluster;
  for (size_t i = Start; i < End; ++i) cluster = std::min(cluster, g[i].Cluster);
  for (size_t i = Start; i < End; ++i) g[i].Cluster = cluster;
}

void TIndicShaper::InitialReordering(const TSyllable& S) {
  auto& info = FLayout.Glyphs;
  const size_t start = S.Start, end = S.End;
  const TScriptConfig* config = ConfigAt(start);
  if (!config) return;
  for (size_t i = start; i < end; ++i)
    if (info[i].IndicPosition == pBaseC && (info[i].IndicCategory == cC || info[i].IndicCategory == cRa))
      info[i].IndicPosition = ConsonantPosition(info[i], *config);

  // 1. The base consonant: from the end, the last consonant without a below-base or
  // post-base form; a syllable that starts with a Ra and halant that form a reph keeps
  // that Ra out.
  size_t base = end;
  bool hasReph = false;
  size_t limit = start;
  if (start + 3 <= end &&
      ((config->RephMode == rmImplicit && !IsJoiner(info[start + 2])) ||
       (config->RephMode == rmExplicit && info[start + 2].IndicCategory == cZWJ)) &&
      info[start].IndicCategory == cRa && IsHalant(info[start + 1])) {
    const bool forms = config->RephMode == rmExplicit
                           ? WouldForm("rphf", {info[start].Code, info[start + 1].Code, 0x200D}, config->Row) ||
                                 WouldForm("rphf", {info[start].Code, info[start + 1].Code}, config->Row)
                           : WouldForm("rphf", {info[start].Code, info[start + 1].Code}, config->Row);
    if (forms) {
      limit += 2;
      while (limit < end && IsJoiner(info[limit])) ++limit;
      base = start;
      hasReph = true;
    }
  } else if (config->RephMode == rmLogRepha && info[start].IndicCategory == cRepha) {
    limit += 1;
    while (limit < end && IsJoiner(info[limit])) ++limit;
    base = start;
    hasReph = true;
  }
  {
    size_t i = end;
    bool seenBelow = false;
    do {
      --i;
      if (IsConsonant(info[i])) {
        if (info[i].IndicPosition != pBelowC && (info[i].IndicPosition != pPostC || seenBelow)) {
          base = i;
          break;
        }
        if (info[i].IndicPosition == pBelowC) seenBelow = true;
        base = i;
      } else if (start < i && info[i].IndicCategory == cZWJ && IsHalant(info[i - 1])) {
        // A ZWJ after a halant asks for the half form: the search stops.
        break;
      }
    } while (i > limit);
  }
  // A Ra and halant with no other consonant make no reph: the Ra is the base.
  if (hasReph && base == start && limit - base <= 2) hasReph = false;

  // 2. Places: what stands before the base is pre-base, the base is the base, the
  // consonant after a vowel sign is final.
  for (size_t i = start; i < base; ++i) info[i].IndicPosition = std::min<uint8_t>(pPreC, info[i].IndicPosition);
  if (base < end) info[base].IndicPosition = pBaseC;
  for (size_t i = base + 1; i < end; ++i)
    if (info[i].IndicCategory == cM) {
      for (size_t j = i + 1; j < end; ++j)
        if (IsConsonant(info[j])) {
          info[j].IndicPosition = pFinalC;
          break;
        }
      break;
    }
  if (hasReph) info[start].IndicPosition = pRaToBecomeReph;

  // Nuktas, halants and joiners go with the letter before them.
  {
    uint8_t last = pStart;
    for (size_t i = start; i < end; ++i) {
      const uint8_t c = info[i].IndicCategory;
      if (c == cZWJ || c == cZWNJ || c == cN || c == cH || c == cCM) {
        info[i].IndicPosition = last;
        if (c == cH && info[i].IndicPosition == pPreM) {
          // A halant is not moved with a pre-base vowel sign.
          for (size_t j = i; j > start; --j)
            if (info[j - 1].IndicPosition != pPreM) {
              info[i].IndicPosition = info[j - 1].IndicPosition;
              break;
            }
        }
      } else if (info[i].IndicPosition != pSMVD) {
        last = info[i].IndicPosition;
      }
    }
  }
  // A post-base consonant takes along what stands before it since the last consonant
  // or vowel sign.
  {
    size_t last = base;
    for (size_t i = base + 1; i < end; ++i)
      if (IsConsonant(info[i])) {
        for (size_t j = last + 1; j < i; ++j)
          if (info[j].IndicPosition < pSMVD) info[j].IndicPosition = info[i].IndicPosition;
        last = i;
      } else if (info[i].IndicCategory == cM) {
        last = i;
      }
  }

  // 3. The glyphs sorted by place (stable: equal places keep their order).
  std::vector<THtLayoutGlyph> sorted(info.begin() + std::ptrdiff_t(start), info.begin() + std::ptrdiff_t(end));
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const THtLayoutGlyph& A, const THtLayoutGlyph& B) { return A.IndicPosition < B.IndicPosition; });
  bool moved = false;
  for (size_t i = 0; i < sorted.size(); ++i) moved |= sorted[i].Cluster != info[start + i].Cluster;
  std::copy(sorted.begin(), sorted.end(), info.begin() + std::ptrdiff_t(start));
  base = end;
  size_t firstLeft = end, lastLeft = end;
  for (size_t i = start; i < end; ++i) {
    if (info[i].IndicPosition == pBaseC) {
      base = i;
      break;
    }
    if (info[i].IndicPosition == pPreM) {
      if (firstLeft == end) firstLeft = i;
      lastLeft = i;
    }
  }
  // Several pre-base vowel signs keep their written order, each with its nuktas.
  if (firstLeft < lastLeft) {
    std::reverse(info.begin() + std::ptrdiff_t(firstLeft), info.begin() + std::ptrdiff_t(lastLeft) + 1);
    size_t i = firstLeft;
    for (size_t j = i; j <= lastLeft; ++j)
      if (info[j].IndicCategory == cM) {
        std::reverse(info.begin() + std::ptrdiff_t(i), info.begin() + std::ptrdiff_t(j) + 1);
        i = j + 1;
      }
  }
  // Deliberately one cluster for a reordered syllable: its glyphs no longer follow its
  // characters, and the text layer gives the syllable's text as one piece.
  if (moved) MergeClusters(start, end);

  // 4. Masks: rphf on the reph, half (and blwf) before the base, blwf, abvf and pstf
  // after it; pref on a halant and consonant that would form a pre-base form.
  for (size_t i = start; i < end && info[i].IndicPosition == pRaToBecomeReph; ++i) info[i].IndicMask |= imRphf;
  const uint8_t pre = imHalf | (config->BlwfMode == bmPreAndPost ? imBlwf : 0);
  const size_t baseOrEnd = base < end ? base : end;
  for (size_t i = start; i < baseOrEnd; ++i) info[i].IndicMask |= pre;
  for (size_t i = baseOrEnd + 1; i < end; ++i) info[i].IndicMask |= imBlwf | imAbvf | imPstf;
  if (base + 2 < end)
    for (size_t i = base + 1; i + 1 < end; ++i)
      if (WouldForm("pref", {info[i].Code, info[i + 1].Code}, config->Row)) {
        info[i].IndicMask |= imPref;
        info[i + 1].IndicMask |= imPref;
        break;
      }
  // A ZWNJ keeps the consonants before it (up to the previous one) from half forms.
  for (size_t i = start + 1; i < end; ++i)
    if (info[i].IndicCategory == cZWNJ)
      for (size_t j = i; j-- > start;) {
        info[j].IndicMask &= uint8_t(~imHalf);
        if (IsConsonant(info[j])) break;
      }
}

void TIndicShaper::FinalReordering(const TSyllable& S) {
  auto& info = FLayout.Glyphs;
  const size_t start = S.Start, end = S.End;
  const TScriptConfig* config = ConfigAt(start);
  if (!config || end - start < 2) return;
  const bool tamilOrMalayalam = config->Row == 14 || config->Row == 17;

  // The base again: the first glyph placed at or after it.
  size_t base = start;
  for (; base < end; ++base)
    if (info[base].IndicPosition >= pBaseC) {
      if (start < base && info[base].IndicPosition > pBaseC) --base;
      break;
    }
  if (base == end && start < base && info[base - 1].IndicCategory == cZWJ) --base;
  if (base < end)
    while (start < base && (info[base].IndicCategory == cN || info[base].IndicCategory == cH)) --base;

  // Pre-base vowel signs move up to the base, after the last halant that formed no half
  // form (and after the half forms), a ZWJ after that halant keeping them where they are.
  if (start + 1 < end && start < base) {
    size_t newPos = base == end ? base - 2 : base - 1;
    if (!tamilOrMalayalam) {
      for (;;) {
        while (newPos > start && !(info[newPos].IndicCategory == cM || IsHalant(info[newPos]))) --newPos;
        if (IsHalant(info[newPos]) && info[newPos].IndicPosition != pPreM) {
          if (newPos + 1 < end && info[newPos + 1].IndicCategory == cZWJ && newPos > start) {
            --newPos;
            continue;
          }
        } else {
          newPos = start;
        }
        break;
      }
    }
    if (start < newPos && info[newPos].IndicPosition != pPreM) {
      for (size_t i = newPos; i > start; --i)
        if (info[i - 1].IndicPosition == pPreM) {
          const size_t oldPos = i - 1;
          if (oldPos < base && base <= newPos) --base;
          const THtLayoutGlyph tmp = info[oldPos];
          std::move(info.begin() + std::ptrdiff_t(oldPos) + 1, info.begin() + std::ptrdiff_t(newPos) + 1,
                    info.begin() + std::ptrdiff_t(oldPos));
          info[newPos] = tmp;
          MergeClusters(newPos, std::min(end, base + 1));
          --newPos;
        }
    } else {
      for (size_t i = start; i < base; ++i)
        if (info[i].IndicPosition == pPreM) {
          MergeClusters(i, std::min(end, base + 1));
          break;
        }
    }
  }

  // The reph, formed from Ra and halant (or written on its own and left unformed),
  // goes where its script puts it.
  if (start + 1 < end && info[start].IndicPosition == pRaToBecomeReph &&
      ((info[start].IndicCategory == cRepha) != info[start].Ligated)) {
    size_t newRephPos = end - 1;
    bool found = false;
    auto afterFirstHalant = [&] {
      size_t p = start + 1;
      while (p < base && !IsHalant(info[p])) ++p;
      if (p < base && IsHalant(info[p])) {
        if (p + 1 < base && IsJoiner(info[p + 1])) ++p;
        newRephPos = p;
        return true;
      }
      return false;
    };
    if (config->RephPos != rpAfterPost) {
      found = afterFirstHalant();
      if (!found && config->RephPos == rpAfterMain) {
        newRephPos = base;
        while (newRephPos + 1 < end && info[newRephPos + 1].IndicPosition <= pAfterMain) ++newRephPos;
        found = newRephPos < end;
      }
      if (!found && config->RephPos == rpAfterSub) {
        newRephPos = base;
        while (newRephPos + 1 < end && info[newRephPos + 1].IndicPosition != pPostC &&
               info[newRephPos + 1].IndicPosition != pAfterPost && info[newRephPos + 1].IndicPosition != pSMVD)
          ++newRephPos;
        found = newRephPos < end;
      }
    }
    if (!found) found = afterFirstHalant();
    if (!found) {
      // The end of the syllable, before its modifiers; before a halant that follows a
      // vowel sign.
      newRephPos = end - 1;
      while (newRephPos > start && info[newRephPos].IndicPosition == pSMVD) --newRephPos;
      if (IsHalant(info[newRephPos]))
        for (size_t i = base + 1; i < newRephPos; ++i)
          if (info[i].IndicCategory == cM) --newRephPos;
    }
    MergeClusters(start, newRephPos + 1);
    const THtLayoutGlyph reph = info[start];
    std::move(info.begin() + std::ptrdiff_t(start) + 1, info.begin() + std::ptrdiff_t(newRephPos) + 1,
              info.begin() + std::ptrdiff_t(start));
    info[newRephPos] = reph;
    if (start < base && base <= newRephPos) --base;
  }

  // A pre-base form the pref lookups made goes before the base, as a pre-base vowel
  // sign would.
  if (base + 1 < end)
    for (size_t i = base + 1; i < end; ++i)
      if (info[i].IndicMask & imPref) {
        if (info[i].Ligated) {
          size_t newPos = base;
          if (!tamilOrMalayalam)
            while (newPos > start && !(info[newPos - 1].IndicCategory == cM || IsHalant(info[newPos - 1]))) --newPos;
          if (newPos > start && IsHalant(info[newPos - 1]) && newPos < end && IsJoiner(info[newPos])) ++newPos;
          const size_t oldPos = i;
          MergeClusters(newPos, oldPos + 1);
          const THtLayoutGlyph tmp = info[oldPos];
          std::move_backward(info.begin() + std::ptrdiff_t(newPos), info.begin() + std::ptrdiff_t(oldPos),
                             info.begin() + std::ptrdiff_t(oldPos) + 1);
          info[newPos] = tmp;
        }
        break;
      }

  // A pre-base vowel sign that starts a word takes init.
  if (info[start].IndicPosition == pPreM) {
    bool wordStart = start == 0;
    if (!wordStart) {
      const int8_t type = u_charType(static_cast<UChar32>(info[start - 1].Code));
      wordStart = !(type == U_FORMAT_CHAR || type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
                    type == U_SURROGATE || (type >= U_UPPERCASE_LETTER && type <= U_NON_SPACING_MARK) ||
                    type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK);
    }
    if (wordStart) info[start].IndicMask |= imInit;
  }
}

void TIndicShaper::Run() {
  DecomposeSplitMatras();
  Classify();
  FindSyllables();
  FTable.ApplyStage(FLayout, Features({"locl", "ccmp"}), true);
  for (const TSyllable& s : CurrentSyllables())
    if (s.Kind == skConsonant || s.Kind == skVowel || s.Kind == skStandalone) InitialReordering(s);
  for (std::string_view feature : {"nukt", "akhn", "rphf", "rkrf", "pref", "blwf", "abvf", "half", "pstf", "vatu", "cjct"})
    FTable.ApplyStage(FLayout, Features({feature}), true);
  for (const TSyllable& s : CurrentSyllables())
    if (s.Kind == skConsonant || s.Kind == skVowel || s.Kind == skStandalone) FinalReordering(s);
  FTable.ApplyStage(FLayout, Features({"init", "pres", "abvs", "blws", "psts", "haln"}), true);
  // The features of every script (and whatever else the layout turns on), over the run;
  // init again for the joining scripts of the run.
  TFeatureSet rest = FLayout.Features;
  for (std::string_view done : {"locl", "ccmp", "nukt", "akhn", "rphf", "rkrf", "blwf", "abvf", "half", "pstf", "vatu",
                                "cjct", "pres", "abvs", "blws", "psts", "haln"})
    rest.reset(size_t(FeatureNumber(done)));
  FTable.ApplyStage(FLayout, rest, false);
}

}  // namespace

uint8_t IndicFeatureMask(uint32_t Tag) {
  switch (Tag) {
    case OTFTag("rphf"): return imRphf;
    case OTFTag("half"): return imHalf;
    case OTFTag("blwf"): return imBlwf;
    case OTFTag("abvf"): return imAbvf;
    case OTFTag("pstf"): return imPstf;
    case OTFTag("pref"): return imPref;
    case OTFTag("init"): return imInit;
    default: return 0;
  }
}

uint32_t IndicScriptTag2(uint8_t ScriptRow) {
  const TScriptConfig* c = ConfigOf(ScriptRow);
  return c ? ScriptTagValue(c->Tag2) : 0;
}

bool ShapeIndicRun(TOTFGSUBTable& Table, THtLayout& Layout) {
  if (Layout.StageFeatures || !Layout.Font || !Layout.Font->cmap) return false;
  bool indic = false;
  for (const THtLayoutGlyph& g : Layout.Glyphs) {
    const uint8_t row = ScriptOf(g.Code);
    if (!ConfigOf(row)) continue;
    if (Table.LangSystem(IndicScriptTag2(row)) || Table.LangSystem(ScriptTags[row])) {
      indic = true;
      break;
    }
  }
  if (!indic) return false;
  TIndicShaper(Table, Layout).Run();
  return true;
}

}  // namespace vyk
