#include "vyk/htfonts/OTFLayoutTables.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/IndicShaper.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphDefinition.h"
#include "vyk/htfonts/OTFLayoutSubtables.h"
#include "vyk/htfonts/UnicodeTables.h"

namespace vyk {

// --- feature numbers ---

const std::array<std::string_view, kFeatureNumberCount> kFeatureTags = {
    "aalt", "abvf", "abvm", "abvs", "afrc", "akhn", "blwf", "blwm", "blws", "calt", "case", "ccmp", "cfar", "chws",
    "cjct", "clig", "cpct", "cpsp", "cswh", "curs", "c2pc", "c2sc", "dist", "dlig", "dnom", "dtls", "expt", "falt",
    "fin2", "fin3", "fina", "flac", "frac", "fwid", "half", "haln", "halt", "hist", "hkna", "hlig", "hngl", "hojo",
    "hwid", "init", "isol", "ital", "jalt", "jp78", "jp83", "jp90", "jp04", "kern", "lfbd", "liga", "ljmo", "lnum",
    "locl", "ltra", "ltrm", "mark", "med2", "medi", "mgrk", "mkmk", "mset", "nalt", "nlck", "nukt", "numr", "onum",
    "opbd", "ordn", "ornm", "palt", "pcap", "pkna", "pnum", "oref", "pres", "pstf", "psts", "owid", "qwid", "rand",
    "rclt", "rkrf", "rlig", "rphf", "rtbd", "rtla", "rtlm", "ruby", "rvrn", "salt", "sinf", "size", "smpl", "ssty",
    "subs", "sups", "swsh", "titl", "tjmo", "tnam", "tnum", "trad", "twid", "unic", "valt", "vatu", "vchw", "vert",
    "vhal", "vjmo", "vkna", "vkrn", "vpal", "vrt2", "zero", "othe"};

namespace {

std::unordered_map<uint32_t, int>* gFeatureNumbers = nullptr;
std::mutex gFeatureNumbersLock;

uint32_t TagOf(std::string_view Text) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(i < Text.size() ? Text[i] : ' ');
  return v;
}

// The features a shaper turns on for every script, horizontal text.
// https://learn.microsoft.com/typography/opentype/spec/featurelist and the script
// development specifications (https://learn.microsoft.com/typography/script-development/)
constexpr std::string_view kCommonFeatures[] = {"abvm", "blwm", "calt", "ccmp", "clig", "curs", "dist", "kern",
                                                "liga", "locl", "ltra", "mark", "mkmk", "rclt", "rlig", "rtla"};
// Joining scripts: the positional forms, and what their shaping adds.
constexpr std::string_view kJoiningFeatures[] = {"fina", "init", "isol", "medi", "mset"};
// Indic scripts: the basic forms, applied syllable by syllable in their stages, and the
// presentation forms (IndicShaper.h); pref has no feature number and goes by its tag.
constexpr std::string_view kIndicFeatures[] = {"abvf", "abvs", "akhn", "blwf", "blws", "cjct", "half", "haln",
                                               "nukt", "pres", "pstf", "psts", "rkrf", "rphf", "vatu"};
constexpr std::string_view kHangulFeatures[] = {"ljmo", "tjmo", "vjmo"};

enum TScriptGroup : uint8_t { sgOther, sgJoining, sgIndic, sgHangul };

// The group of a UnicodeScripts row.
TScriptGroup GroupOf(uint8_t Row) {
  switch (Row) {
    case 6: case 7: case 31: case 51: case 52: case 69: return sgJoining;  // Arabic, Syriac, Mongolian, Phags-pa, N'Ko, Mandaic
    case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: return sgIndic;
    case 24: return sgHangul;
    default: return sgOther;
  }
}

struct TFeatureGroups {
  std::array<TScriptGroup, kFeatureNumberCount> Group{};  // sgOther: every script
  TFeatureSet Default;
};

const TFeatureGroups& FeatureGroups() {
  static const TFeatureGroups groups = [] {
    TFeatureGroups g;
    auto add = [&g](auto& Tags, TScriptGroup Group) {
      for (std::string_view t : Tags) {
        const int n = FeatureNumber(t);
        g.Group[static_cast<size_t>(n)] = Group;
        g.Default.set(static_cast<size_t>(n));
      }
    };
    add(kCommonFeatures, sgOther);
    add(kJoiningFeatures, sgJoining);
    add(kIndicFeatures, sgIndic);
    add(kHangulFeatures, sgHangul);
    return g;
  }();
  return groups;
}

bool IsStylisticSet(uint32_t Tag, int& Digit) {
  const char c0 = char(Tag >> 24), c1 = char(Tag >> 16), c2 = char(Tag >> 8), c3 = char(Tag);
  if (c0 != 's' || c1 != 's' || c2 < '0' || c2 > '2' || c3 < '0' || c3 > '9') return false;
  const int n = (c2 - '0') * 10 + (c3 - '0');
  if (n < 1 || n > 20) return false;
  Digit = c3 - '0';
  return true;
}

// https://www.unicode.org/versions/latest/ch09.pdf, 9.2 Arabic, cursive joining: marks
// and other transparent characters are skipped when a neighbour is looked for.
void AssignJoiningForms(THtLayout& Layout) {
  auto& g = Layout.Glyphs;
  auto type = [&](size_t i) { return JoiningTypeOf(g[i].Code); };
  auto transparent = [&](size_t i) { return type(i) == 'T' || type(i) == 'M'; };
  // Characters of no script of their own (spaces, punctuation, digits, combining marks)
  // take the script of the text around them: the one before, else the one after.
  // Unlike the row of the character itself, a mark then finds its base's script.
  uint8_t current = 0;
  for (auto& glyph : g)
    if ((current = ScriptOf(glyph.Code)) != 0) break;
  for (auto& glyph : g) {
    const uint8_t own = ScriptOf(glyph.Code);
    if (own != 0) current = own;
    glyph.ScriptRow = current;
  }
  for (size_t i = 0; i < g.size(); ++i) {
    const char t = type(i);
    g[i].JoiningForm = jfNone;
    if (t != 'D' && t != 'R' && t != 'L') continue;
    bool prev = false, next = false;
    for (size_t j = i; j-- > 0;)
      if (!transparent(j)) {
        const char p = type(j);
        prev = p == 'D' || p == 'L' || p == 'C';
        break;
      }
    for (size_t j = i + 1; j < g.size(); ++j)
      if (!transparent(j)) {
        const char n = type(j);
        next = n == 'D' || n == 'R' || n == 'C';
        break;
      }
    if (t == 'R') next = false;
    if (t == 'L') prev = false;
    g[i].JoiningForm = prev && next ? jfMedial : prev ? jfFinal : next ? jfInitial : jfIsolated;
  }
}

}  // namespace

int FeatureNumber(uint32_t Tag) {
  std::lock_guard lock(gFeatureNumbersLock);
  if (!gFeatureNumbers) {
    gFeatureNumbers = new std::unordered_map<uint32_t, int>();
    for (int i = 0; i < kFeatureNumberCount; ++i) gFeatureNumbers->emplace(TagOf(kFeatureTags[i]), i);
  }
  auto it = gFeatureNumbers->find(Tag);
  return it == gFeatureNumbers->end() ? kFeatureOther : it->second;
}

int FeatureNumber(std::string_view Tag) { return FeatureNumber(TagOf(Tag)); }

TFeatureSet DefaultLayoutFeatures() { return FeatureGroups().Default; }

bool FeatureAppliesToScript(int Feature, uint8_t ScriptRow) {
  if (Feature < 0 || Feature >= kFeatureNumberCount) return false;
  const TScriptGroup group = FeatureGroups().Group[static_cast<size_t>(Feature)];
  // init is also the Indic shaper's, for a pre-base vowel that starts a word.
  if (Feature == kFeatureInit && GroupOf(ScriptRow) == sgIndic) return true;
  return group == sgOther || group == GroupOf(ScriptRow);
}

bool IsIndicScriptRow(uint8_t ScriptRow) { return GroupOf(ScriptRow) == sgIndic; }

void FreeFeatureNumbers() {
  std::lock_guard lock(gFeatureNumbersLock);
  delete gFeatureNumbers;
  gFeatureNumbers = nullptr;
}

// --- kern ---

// https://learn.microsoft.com/typography/opentype/spec/kern
void TOTFKerningTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFUnknownTable::LoadFromStream(Stream, ALength, ATag);
  if (Font && Font->RawLayoutTables) return;
  TOTFReader r(Data.data(), Data.size(), Tag);
  version = r.U16();
  nTables = r.U16();
  if (version >= 2 || nTables == 0) return;
  if (nTables >= 256) throw EHtFontException(std::string_view("Font table 'kern': Assertion failure (256 or more subtables)"));
  size_t at = 4;
  for (uint16_t i = 0; i < nTables && at < Data.size(); ++i) {
    r.Seek(at);
    TSubtable s;
    s.Header = {r.U16(), r.U16(), r.U16()};
    if ((s.Header.coverage >> 8) == 0) {
      const uint16_t n = r.U16();
      r.Skip(6);  // search fields
      r.Require(size_t{n} * 6, "kerning pairs");
      s.Pairs.resize(n);
      for (auto& p : s.Pairs) {
        const uint32_t left = r.U16(), right = r.U16();
        p = {(left << 16) | right, r.I16()};
      }
      std::stable_sort(s.Pairs.begin(), s.Pairs.end(), [](const TPair& a, const TPair& b) { return a.Key < b.Key; });
      Subtables.push_back(std::move(s));
    }
    if (s.Header.length == 0) break;
    at += s.Header.length;
  }
}

bool TOTFKerningTable::FindPair(uint16_t Left, uint16_t Right, int16_t& Value) const {
  const uint32_t key = (uint32_t{Left} << 16) | Right;
  for (const TSubtable& s : Subtables) {
    auto it = std::lower_bound(s.Pairs.begin(), s.Pairs.end(), key, [](const TPair& p, uint32_t k) { return p.Key < k; });
    if (it != s.Pairs.end() && it->Key == key) {
      Value = it->Value;
      return true;
    }
  }
  return false;
}

// Unlike setting the second glyph's offset, which moves that glyph alone and is lost
// when the next pair sets it again, the value widens the first glyph's advance: the
// second glyph and all that follows move, as the table's horizontal kerning means.
void TOTFKerningTable::Apply(THtLayout& Layout) const {
  const float scale = Layout.Size / static_cast<float>(Font->UnitsPerEm());
  for (size_t i = 0; i + 1 < Layout.Glyphs.size(); ++i) {
    int16_t value;
    if (FindPair(Layout.Glyphs[i].Glyph, Layout.Glyphs[i + 1].Glyph, value)) Layout.Glyphs[i].Advance += value * scale;
  }
}

// --- GPOS and GSUB: reading ---

TOTFGPOSTable::TOTFGPOSTable(TOTFFont* AFont, uint32_t ATag) : TOTFUnknownTable(AFont, ATag) {}
TOTFGPOSTable::~TOTFGPOSTable() = default;

void TOTFGPOSTable::ReleaseModel() {
  Features.clear();
  Scripts.clear();
  Lookups.clear();
  FCovered.fill(0);
  FGlyphDefinition.reset();
  ForgetPlan();
}

std::unique_ptr<TLookupSubtable> TOTFGPOSTable::SubtableClass(uint16_t LookupType) {
  switch (LookupType) {
    case 1: return std::make_unique<TSingleAdjustmentTable>(this);
    case 2: return std::make_unique<TDoubleAdjustmentTable>(this);
    case 4: return std::make_unique<TMarktoBaseAdjustmentTable>(this, TMarktoBaseAdjustmentTable::mkBase);
    case 5: return std::make_unique<TMarktoBaseAdjustmentTable>(this, TMarktoBaseAdjustmentTable::mkLigature);
    case 6: return std::make_unique<TMarktoBaseAdjustmentTable>(this, TMarktoBaseAdjustmentTable::mkMark);
    case 7: return std::make_unique<TChainedSubTable>(this, false);
    case 8: return std::make_unique<TChainedSubTable>(this, true);
    case 9: return std::make_unique<TExtSubTable>(this);
    default: return nullptr;
  }
}

std::unique_ptr<TLookupSubtable> TOTFGSUBTable::SubtableClass(uint16_t LookupType) {
  switch (LookupType) {
    case 1: return std::make_unique<TSingleSubLookupTable>(this);
    case 2: return std::make_unique<TMultiSubLookupTable>(this);
    case 3: return std::make_unique<TAlternateSubAdjustmentTable>(this);
    case 4: return std::make_unique<TLigatureSubAdjustmentTable>(this);
    case 5: return std::make_unique<TChainedSubTable>(this, false);
    case 6: return std::make_unique<TChainedSubTable>(this, true);
    case 7: return std::make_unique<TExtSubTable>(this);
    default: return nullptr;
  }
}

void TOTFGPOSTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFUnknownTable::LoadFromStream(Stream, ALength, ATag);
  if (Font && Font->RawLayoutTables) return;
  TOTFReader r(Data.data(), Data.size(), Tag);
  // Deliberately read all the same: a damaged table still refuses the font, while the
  // peak holds one subtable, not the whole model (a manual's pair kerning held MBs).
  const bool keep = !(Font && Font->CheckPositioningOnly && !IsGSUB());
  CheckingOnly = !keep;
  try {
    ReadModel(r, keep);
  } catch (...) {
    CheckingOnly = false;
    throw;
  }
  CheckingOnly = false;
  if (!keep) ReleaseModel();
}

std::unique_ptr<TLookupSubtable> TOTFGPOSTable::ReadSubtable(uint16_t LookupType, const TOTFReader& Table,
                                                             size_t Offset, uint64_t& Budget) {
  auto sub = SubtableClass(LookupType);
  if (!sub) return nullptr;
  if (Budget == 0) throw EHtFontException(std::string_view("Layout table holds more entries than the model reads"));
  --Budget;
  TOTFReader r = Table.Sub(Offset, Offset <= Table.Size() ? Table.Size() - Offset : 0, "a lookup subtable");
  sub->LoadFromStream(r, Budget);
  if (const TCoverageTable* c = sub->MainCoverage())
    for (uint16_t g : c->Glyphs) MarkCovered(g);
  return sub;
}

// https://learn.microsoft.com/typography/opentype/spec/chapter2 (script, feature and
// lookup lists)
void TOTFGPOSTable::ReadModel(TOTFReader& R, bool Keep) {
  const uint16_t major = R.U16(), minor = R.U16();
  if (major != 1) return;
  const uint16_t scriptList = R.U16(), featureList = R.U16(), lookupList = R.U16();
  if (minor == 1) R.U32();  // feature variations
  uint64_t budget = kMaxLayoutModelEntries;
  // A list at offset 0 or at the table's end (fonts without lookups write them so)
  // is empty.
  auto absent = [&R](uint16_t Offset) { return Offset == 0 || size_t{Offset} + 2 > R.Size(); };
  if (absent(scriptList) || absent(featureList) || absent(lookupList)) return;

  TOTFReader scripts = R.Sub(scriptList, R.Size() - std::min<size_t>(scriptList, R.Size()), "the script list");
  const uint16_t scriptCount = scripts.U16();
  scripts.Require(size_t{scriptCount} * 6, "script records");
  for (uint16_t i = 0; i < scriptCount; ++i) {
    auto script = std::make_unique<TOTFScript>();
    const uint8_t* tag = scripts.Data() + scripts.Position();
    script->Tag = uint32_t(tag[0]) | (uint32_t(tag[1]) << 8) | (uint32_t(tag[2]) << 16) | (uint32_t(tag[3]) << 24);
    scripts.Skip(4);
    const uint16_t offset = scripts.U16();
    TOTFReader s = scripts.Sub(offset, scripts.Size() - std::min<size_t>(offset, scripts.Size()), "a script table");
    const uint16_t defaultLang = s.U16();
    const uint16_t langCount = s.U16();
    s.Require(size_t{langCount} * 6, "language system records");
    auto readLang = [&](uint32_t LangTag, uint16_t LangOffset) {
      TOTFReader l = s.Sub(LangOffset, s.Size() - std::min<size_t>(LangOffset, s.Size()), "a language system");
      TOTFLang lang;
      lang.Tag = LangTag;
      l.U16();  // lookup order
      lang.RequiredFeature = l.U16();
      ReadCountedWords(l, lang.Features);
      if (lang.Features.size() > budget) throw EHtFontException(std::string_view("Layout table too large"));
      budget -= lang.Features.size();
      script->Langs.push_back(std::move(lang));
    };
    for (uint16_t k = 0; k < langCount; ++k) {
      const uint32_t langTag = s.U32();
      readLang(langTag, s.U16());
    }
    if (defaultLang) {
      readLang(OTFTag("dflt"), defaultLang);
      script->DefaultLang = static_cast<int>(script->Langs.size()) - 1;
    }
    if (Keep) Scripts[script->Tag] = std::move(script);
  }

  TOTFReader features = R.Sub(featureList, R.Size() - std::min<size_t>(featureList, R.Size()), "the feature list");
  const uint16_t featureCount = features.U16();
  features.Require(size_t{featureCount} * 6, "feature records");
  for (uint16_t i = 0; i < featureCount; ++i) {
    TFeatureRec f;
    f.Tag = features.U32();
    f.Number = FeatureNumber(f.Tag);
    const uint16_t offset = features.U16();
    TOTFReader t = features.Sub(offset, features.Size() - std::min<size_t>(offset, features.Size()), "a feature table");
    t.U16();  // feature parameters
    ReadCountedWords(t, f.Lookups);
    f.LookupCount = static_cast<uint16_t>(f.Lookups.size());
    if (f.Lookups.size() > budget) throw EHtFontException(std::string_view("Layout table too large"));
    budget -= f.Lookups.size();
    if (Keep) Features.push_back(std::move(f));
  }

  TOTFReader lookups = R.Sub(lookupList, R.Size() - std::min<size_t>(lookupList, R.Size()), "the lookup list");
  const uint16_t lookupCount = lookups.U16();
  lookups.Require(size_t{lookupCount} * 2, "lookup offsets");
  for (uint16_t i = 0; i < lookupCount; ++i) {
    const uint16_t offset = lookups.U16();
    TOTFReader l = lookups.Sub(offset, lookups.Size() - std::min<size_t>(offset, lookups.Size()), "a lookup table");
    auto lookup = std::make_unique<TLookupTable>();
    lookup->LookupType = l.U16();
    lookup->LookupFlag = l.U16();
    std::vector<uint16_t> subtables;
    ReadCountedWords(l, subtables);
    if (lookup->LookupFlag & 0x10) lookup->MarkFilteringSet = l.U16();
    for (uint16_t o : subtables) {
      auto sub = ReadSubtable(lookup->LookupType, l, o, budget);
      if (!sub) {
        lookup->Partial = true;
        continue;
      }
      if (Keep) lookup->Subtables.push_back(std::move(sub));
    }
    if (Keep) Lookups.push_back(std::move(lookup));
  }
}

// --- applying ---

size_t TOTFGPOSTable::GlyphLimit(size_t Count) { return std::max(kMinLayoutGlyphLimit, Count * kLayoutGrowthFactor); }

const TOTFLang* TOTFGPOSTable::LangSystem(uint32_t ScriptTag) const {
  auto it = Scripts.find(ScriptTag);
  if (it == Scripts.end() || it->second->Langs.empty()) return nullptr;
  return &it->second->Langs.back();
}

bool TOTFGPOSTable::HasFeature(uint32_t Tag) const {
  return std::any_of(Features.begin(), Features.end(), [Tag](const TFeatureRec& f) { return f.Tag == Tag; });
}

const TOTFGlyphDefinition& TOTFGPOSTable::GlyphDefinition() {
  if (!FGlyphDefinition) FGlyphDefinition = std::make_unique<TOTFGlyphDefinition>(Font);
  return *FGlyphDefinition;
}

bool TOTFGPOSTable::IsMark(const THtLayoutGlyph& Glyph) {
  return GlyphDefinition().ClassOf(Glyph.Glyph, Glyph.Code) == gcMark;
}

bool TOTFGPOSTable::Skips(const THtLayoutGlyph& Glyph) const {
  if (!FRunning || !FGlyphDefinition) return false;
  return FGlyphDefinition->Skips(Glyph.Glyph, Glyph.Code, FRunning->LookupFlag, FRunning->MarkFilteringSet);
}

size_t TOTFGPOSTable::NextGlyph(const THtLayout& Layout, size_t Index) const {
  size_t i = Index + 1;
  while (i < Layout.Glyphs.size() && (Layout.Glyphs[i].Removed || Skips(Layout.Glyphs[i]))) ++i;
  // Lookups applied syllable by syllable see nothing of the next syllable.
  if (Layout.PerSyllable && i < Layout.Glyphs.size() && Index < Layout.Glyphs.size() &&
      Layout.Glyphs[i].Syllable != Layout.Glyphs[Index].Syllable)
    return Layout.Glyphs.size();
  return std::min(i, Layout.Glyphs.size());
}

size_t TOTFGPOSTable::PreviousGlyph(const THtLayout& Layout, size_t Index) const {
  for (size_t i = Index; i-- > 0;)
    if (!Layout.Glyphs[i].Removed && !Skips(Layout.Glyphs[i])) {
      if (Layout.PerSyllable && Index < Layout.Glyphs.size() && Layout.Glyphs[i].Syllable != Layout.Glyphs[Index].Syllable)
        return SIZE_MAX;
      return i;
    }
  return SIZE_MAX;
}

bool TOTFGPOSTable::ApplyLookup(size_t LookupIndex, THtLayout& Layout, size_t Index, int Depth) {
  if (LookupIndex >= Lookups.size() || Index >= Layout.Glyphs.size() || Layout.Glyphs[Index].Removed) return false;
  GlyphDefinition();
  const TLookupTable* outer = FRunning;
  FRunning = Lookups[LookupIndex].get();
  bool applied = false;
  // Lookup flags (https://learn.microsoft.com/typography/opentype/spec/chapter2#lookup-table):
  // a glyph the lookup ignores is not one it starts at.
  if (!Skips(Layout.Glyphs[Index]))
    for (const auto& sub : FRunning->Subtables)
      if ((applied = sub->Apply(Layout, Index, Depth))) break;
  FRunning = outer;
  return applied;
}

// What RunFeatures needs of the lists, worked out once per table: for each language
// system, the features that hold each lookup (a feature listed twice counts once, the
// required feature marked), and for each lookup the glyphs its subtables start at.
struct TLookupPlan {
  struct TListed {
    uint16_t Feature;
    bool Required;
  };
  struct TLang {
    // The features holding lookup l are Listed[Start[l]] .. Listed[Start[l + 1] - 1].
    std::vector<uint32_t> Start;
    std::vector<TListed> Listed;
  };
  std::vector<TLang> Langs;
  // The language system of each script row, an index into Langs; -1 for none.
  std::array<int16_t, kUnicodeScriptCount> LangOfRow{};
  // Lookups some language system holds.
  std::vector<char> Used;
  // Per lookup, a bit per glyph its subtables may start at.
  std::vector<std::vector<uint64_t>> Starts;
  // The sizes of the lists the plan was made from.
  size_t Lookups = 0, Features = 0, Scripts = 0;

  static bool Has(const std::vector<uint64_t>& Bits, uint16_t Glyph) {
    const size_t word = Glyph >> 6;
    return word < Bits.size() && ((Bits[word] >> (Glyph & 63)) & 1);
  }
};

void TOTFGPOSTable::ForgetPlan() { FPlan.reset(); }

const TLookupPlan& TOTFGPOSTable::Plan() {
  if (FPlan && FPlan->Lookups == Lookups.size() && FPlan->Features == Features.size() &&
      FPlan->Scripts == Scripts.size())
    return *FPlan;
  auto plan = std::make_unique<TLookupPlan>();
  plan->Lookups = Lookups.size();
  plan->Features = Features.size();
  plan->Scripts = Scripts.size();
  plan->Used.assign(Lookups.size(), 0);
  std::vector<const TOTFLang*> langs;
  for (size_t row = 0; row < kUnicodeScriptCount; ++row) {
    // An Indic script's lookups of the shaping model its shaper follows ("dev2", ...)
    // when the font has them, else those of the older model ("deva").
    const TOTFLang* lang = IsIndicScriptRow(uint8_t(row)) ? LangSystem(IndicScriptTag2(uint8_t(row))) : nullptr;
    if (!lang) lang = LangSystem(ScriptTags[row]);
    plan->LangOfRow[row] = -1;
    if (!lang) continue;
    const auto known = std::find(langs.begin(), langs.end(), lang);
    if (known != langs.end()) {
      plan->LangOfRow[row] = static_cast<int16_t>(known - langs.begin());
      continue;
    }
    plan->LangOfRow[row] = static_cast<int16_t>(langs.size());
    langs.push_back(lang);
    std::vector<std::vector<TLookupPlan::TListed>> byLookup(Lookups.size());
    std::vector<uint32_t> seen;
    auto list = [&](uint16_t fi, bool Required) {
      if (fi >= Features.size()) return;
      if (std::find(seen.begin(), seen.end(), Features[fi].Tag) != seen.end()) return;
      seen.push_back(Features[fi].Tag);
      for (uint16_t l : Features[fi].Lookups)
        if (l < Lookups.size()) {
          byLookup[l].push_back({fi, Required});
          plan->Used[l] = 1;
        }
    };
    if (lang->RequiredFeature != 0xFFFF) list(lang->RequiredFeature, true);
    for (uint16_t fi : lang->Features) list(fi, false);
    TLookupPlan::TLang& flat = plan->Langs.emplace_back();
    flat.Start.reserve(Lookups.size() + 1);
    for (const auto& listed : byLookup) {
      flat.Start.push_back(static_cast<uint32_t>(flat.Listed.size()));
      flat.Listed.insert(flat.Listed.end(), listed.begin(), listed.end());
    }
    flat.Start.push_back(static_cast<uint32_t>(flat.Listed.size()));
  }
  plan->Starts.resize(Lookups.size());
  for (size_t l = 0; l < Lookups.size(); ++l) {
    if (!plan->Used[l]) continue;
    std::vector<uint64_t>& bits = plan->Starts[l];
    for (const auto& sub : Lookups[l]->Subtables) {
      const TCoverageTable* c = sub->StartCoverage();
      if (!c) continue;
      for (uint16_t g : c->Glyphs) {
        if ((g >> 6) >= bits.size()) bits.resize((g >> 6) + 1, 0);
        bits[g >> 6] |= uint64_t{1} << (g & 63);
      }
    }
  }
  FPlan = std::move(plan);
  return *FPlan;
}

void TOTFGPOSTable::DropRemovedGlyphs(THtLayout& Layout) {
  if (!FRemovedGlyphs) return;
  FRemovedGlyphs = false;
  std::erase_if(Layout.Glyphs, [](const THtLayoutGlyph& G) { return G.Removed; });
}

// Deliberately runs lookup by lookup over the whole run, in lookup-list order, rather
// than every feature at one glyph before the next glyph: a later lookup then sees the
// forms earlier lookups gave the glyphs after it (a final alef for lam-alef).
void TOTFGPOSTable::RunFeatures(THtLayout& Layout, TFeatureTest Applies) {
  if (Scripts.empty() || Layout.Glyphs.empty()) return;
  LayoutGlyphLimit = GlyphLimit(Layout.Glyphs.size());
  AssignJoiningForms(Layout);
  const TLookupPlan& plan = Plan();
  FRemovedGlyphs = false;
  for (size_t lookup = 0; lookup < Lookups.size(); ++lookup) {
    if (!plan.Used[lookup]) continue;
    const std::vector<uint64_t>& starts = plan.Starts[lookup];
    if (starts.empty()) continue;
    // Glyphs a lookup adds or takes out move the run's end: it is read again each time.
    for (size_t i = 0; i < Layout.Glyphs.size(); ++i) {
      const THtLayoutGlyph& g = Layout.Glyphs[i];
      if (!TLookupPlan::Has(starts, g.Glyph) || g.Removed) continue;
      const int16_t lang = plan.LangOfRow[g.ScriptRow];
      if (lang < 0) continue;
      const TLookupPlan::TLang& listed = plan.Langs[static_cast<size_t>(lang)];
      bool applies = false;
      for (uint32_t k = listed.Start[lookup]; k < listed.Start[lookup + 1] && !applies; ++k)
        applies = Applies(*this, Layout, Features[listed.Listed[k].Feature], g, listed.Listed[k].Required);
      if (applies) ApplyLookup(lookup, Layout, i, 0);
    }
    DropRemovedGlyphs(Layout);
  }
}

namespace {

// Features turned on in the layout, for the glyph's script; kern and dist only while
// the layout kerns. Unlike running every feature of the language system, features a
// shaper leaves off unless asked (halt, palt, dlig ...) do not apply.
bool PositioningApplies(const TOTFGPOSTable&, const THtLayout& Layout, const TFeatureRec& F, const THtLayoutGlyph& G,
                        bool Required) {
  if (Required) return true;
  const size_t n = static_cast<size_t>(F.Number);
  if (F.Number == kFeatureOther || !Layout.Features[n] || !FeatureAppliesToScript(F.Number, G.ScriptRow)) return false;
  if (F.Tag == OTFTag("kern") || F.Tag == OTFTag("dist")) return (Layout.Flags & kLayoutKerning) != 0;
  return true;
}

bool SubstitutionApplies(const TOTFGPOSTable& Table, const THtLayout& Layout, const TFeatureRec& F,
                         const THtLayoutGlyph& G, bool Required) {
  if (Layout.StageFeatures) {
    // A staged run: only the stage's features, and those of one syllable position
    // only where the shaper marked the glyph for them.
    const bool pref = F.Tag == OTFTag("pref");
    if (!pref && (F.Number == kFeatureOther || !(*Layout.StageFeatures)[size_t(F.Number)])) return false;
    if (pref && !(*Layout.StageFeatures)[size_t(kFeatureOther)]) return false;
    const uint8_t mask = IndicFeatureMask(F.Tag);
    if (mask && IsIndicScriptRow(G.ScriptRow) && !(G.IndicMask & mask)) return false;
    if (pref) return true;
  }
  int digit;
  if (IsStylisticSet(F.Tag, digit)) return digit >= 1 && ((Layout.StylisticSets >> (digit - 1)) & 1);
  const auto& glyphFeatures = static_cast<const TOTFGSUBTable&>(Table).GlyphFeatures;
  const size_t n = static_cast<size_t>(F.Number);
  if (G.Glyph >= glyphFeatures.size() || !glyphFeatures[G.Glyph][n]) return false;
  if (!Required && (!Layout.Features[n] || !FeatureAppliesToScript(F.Number, G.ScriptRow))) return false;
  switch (F.Number) {
    case 30: return G.JoiningForm == jfFinal;    // fina
    // init: the initial joining form; in Indic text the pre-base vowel sign that starts
    // a word, which the shaper marked.
    case 43: return IsIndicScriptRow(G.ScriptRow) || G.JoiningForm == jfInitial;
    case 61: return G.JoiningForm == jfMedial;   // medi
    case 44: return G.JoiningForm == jfIsolated; // isol
    case 45: return (Layout.Options & kLayoutItalic) != 0;  // ital
    case 57: return !Layout.RightToLeft();                  // ltra
    case 89: return Layout.RightToLeft();                   // rtla
    default: return true;
  }
}

}  // namespace

void TOTFGPOSTable::Apply(THtLayout& Layout) { RunFeatures(Layout, PositioningApplies); }

void TOTFGSUBTable::BuildGlyphFeatures() {
  GlyphFeatures.assign(std::max<size_t>(Font ? Font->GlyphCount() : 0, 65536), TFeatureSet());
  for (const TFeatureRec& f : Features)
    for (uint16_t l : f.Lookups)
      if (l < Lookups.size())
        for (const auto& sub : Lookups[l]->Subtables) sub->MarkFeature(f.Number);
}

void TOTFGSUBTable::Apply(THtLayout& Layout) {
  if (GlyphFeatures.empty()) BuildGlyphFeatures();
  if (ShapeIndicRun(*this, Layout)) return;
  RunFeatures(Layout, SubstitutionApplies);
}

void TOTFGSUBTable::ApplyStage(THtLayout& Layout, const TFeatureSet& Features, bool PerSyllable) {
  if (GlyphFeatures.empty()) BuildGlyphFeatures();
  const TFeatureSet* stage = Layout.StageFeatures;
  const bool perSyllable = Layout.PerSyllable;
  Layout.StageFeatures = &Features;
  Layout.PerSyllable = PerSyllable;
  RunFeatures(Layout, SubstitutionApplies);
  Layout.StageFeatures = stage;
  Layout.PerSyllable = perSyllable;
}

bool TOTFGSUBTable::WouldSubstitute(const TFeatureSet& Features, std::span<const THtLayoutGlyph> Glyphs) {
  if (Glyphs.empty() || !Font) return false;
  THtLayout probe;
  probe.Reset(Font, static_cast<float>(Font->UnitsPerEm()));
  probe.Glyphs.assign(Glyphs.begin(), Glyphs.end());
  for (THtLayoutGlyph& g : probe.Glyphs) {
    g.IndicMask = 0xFF;
    g.Syllable = 1;
    g.Removed = false;
  }
  ApplyStage(probe, Features, true);
  if (probe.Glyphs.size() != Glyphs.size()) return true;
  for (size_t i = 0; i < Glyphs.size(); ++i)
    if (probe.Glyphs[i].Glyph != Glyphs[i].Glyph) return true;
  return false;
}

// --- adding ligatures ---

void TOTFGSUBTable::AddLigature(uint32_t ScriptTag, const uint16_t* Components, int ComponentCount,
                                uint16_t Ligature) {
  if (ComponentCount < 1 || !Components) return;
  auto& script = Scripts[ScriptTag];
  if (!script) {
    script = std::make_unique<TOTFScript>();
    script->Tag = ScriptTag;
  }
  if (script->DefaultLang < 0) {
    TOTFLang dflt;
    dflt.Tag = OTFTag("dflt");
    script->Langs.push_back(std::move(dflt));
    script->DefaultLang = static_cast<int>(script->Langs.size()) - 1;
  }
  TOTFLang& lang = script->Langs.back();
  TFeatureRec* liga = nullptr;
  for (uint16_t fi : lang.Features)
    if (fi < Features.size() && Features[fi].Number == kFeatureLiga) liga = &Features[fi];
  if (!liga) {
    TFeatureRec f;
    f.Tag = OTFTag("liga");
    f.Number = kFeatureLiga;
    Features.push_back(std::move(f));
    lang.Features.push_back(static_cast<uint16_t>(Features.size() - 1));
    liga = &Features.back();
  }
  TLookupTable* lookup = nullptr;
  for (uint16_t l : liga->Lookups)
    if (l < Lookups.size() && Lookups[l]->LookupType == 4) lookup = Lookups[l].get();
  if (!lookup) {
    Lookups.push_back(std::make_unique<TLookupTable>());
    lookup = Lookups.back().get();
    lookup->LookupType = 4;
    liga->Lookups.push_back(static_cast<uint16_t>(Lookups.size() - 1));
    liga->LookupCount = static_cast<uint16_t>(liga->Lookups.size());
  }
  const uint16_t first = Components[0];
  TLigatureSubAdjustmentTable* table = nullptr;
  for (auto& sub : lookup->Subtables) {
    auto* t = dynamic_cast<TLigatureSubAdjustmentTable*>(sub.get());
    if (t && t->Coverage.IndexOf(first) >= 0) table = t;
  }
  if (!table) {
    auto t = std::make_unique<TLigatureSubAdjustmentTable>(this);
    t->Format = 1;
    t->Coverage.Glyphs = {first};
    t->LigatureSets.resize(1);
    table = t.get();
    lookup->Subtables.push_back(std::move(t));
  }
  TLigatureSubAdjustmentTable::TLigature l;
  l.Glyph = Ligature;
  l.Components.assign(Components + 1, Components + ComponentCount);
  table->LigatureSets[static_cast<size_t>(table->Coverage.IndexOf(first))].push_back(std::move(l));
  MarkCovered(first);
  GlyphFeatures.clear();
  ForgetPlan();
  Changed = true;
}

// --- writing ---

void TOTFGPOSTable::SaveToStream(platform::TStream& Stream) {
  // Written from the model only when it changed (ligatures added) and every part of it
  // has a written form; otherwise the bytes as read.
  if (Changed) {
    platform::TMemoryStream model;
    if (WriteModel(model)) {
      Data = model.Bytes();
      Changed = false;
    }
  }
  TOTFUnknownTable::SaveToStream(Stream);
}

// https://learn.microsoft.com/typography/opentype/spec/gsub (header, lists)
bool TOTFGPOSTable::WriteModel(platform::TStream& S) {
  for (const auto& l : Lookups)
    if (l->Partial) return false;
  auto hole = [&S]() {
    const int64_t at = S.Position();
    WriteU16(S, 0);
    return at;
  };
  auto patch = [&S](int64_t Hole, int64_t Base) {
    const int64_t offset = S.Position() - Base;
    if (offset > 0xFFFF || offset < 0) throw EHtFontException(std::string_view("Layout table too large to write"));
    const uint8_t b[2] = {uint8_t(offset >> 8), uint8_t(offset)};
    WriteBlockAt(S, Hole, b, 2);
  };
  const int64_t start = S.Position();
  WriteU32(S, 0x00010000);
  const int64_t scriptHole = hole(), featureHole = hole(), lookupHole = hole();
  WriteU32(S, 0);  // deliberately four zero bytes after the header

  patch(scriptHole, start);
  const int64_t scriptList = S.Position();
  WriteU16(S, static_cast<uint16_t>(Scripts.size()));
  std::vector<int64_t> scriptHoles;
  for (const auto& [tag, script] : Scripts) {
    const uint8_t t[4] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(tag >> 16), uint8_t(tag >> 24)};
    WriteBytes(S, t, 4);
    scriptHoles.push_back(hole());
  }
  size_t k = 0;
  for (const auto& [tag, script] : Scripts) {
    patch(scriptHoles[k++], scriptList);
    const int64_t base = S.Position();
    const int64_t defaultHole = hole();
    const size_t others = script->Langs.size() - (script->DefaultLang >= 0 ? 1 : 0);
    WriteU16(S, static_cast<uint16_t>(others));
    std::vector<std::pair<int64_t, const TOTFLang*>> langHoles;
    for (size_t i = 0; i < script->Langs.size(); ++i) {
      if (static_cast<int>(i) == script->DefaultLang) continue;
      WriteU32(S, script->Langs[i].Tag);
      langHoles.emplace_back(hole(), &script->Langs[i]);
    }
    if (script->DefaultLang >= 0) langHoles.emplace_back(defaultHole, &script->Langs[static_cast<size_t>(script->DefaultLang)]);
    for (auto [h, lang] : langHoles) {
      patch(h, base);
      WriteU16(S, 0);
      WriteU16(S, lang->RequiredFeature);
      WriteWords(S, lang->Features, true);
    }
  }

  patch(featureHole, start);
  const int64_t featureList = S.Position();
  WriteU16(S, static_cast<uint16_t>(Features.size()));
  std::vector<int64_t> featureHoles;
  for (const TFeatureRec& f : Features) {
    WriteU32(S, f.Tag);
    featureHoles.push_back(hole());
  }
  for (size_t i = 0; i < Features.size(); ++i) {
    patch(featureHoles[i], featureList);
    WriteU16(S, 0);
    WriteWords(S, Features[i].Lookups, true);
  }

  patch(lookupHole, start);
  const int64_t lookupList = S.Position();
  WriteU16(S, static_cast<uint16_t>(Lookups.size()));
  std::vector<int64_t> lookupHoles;
  for (size_t i = 0; i < Lookups.size(); ++i) lookupHoles.push_back(hole());
  for (size_t i = 0; i < Lookups.size(); ++i) {
    patch(lookupHoles[i], lookupList);
    const TLookupTable& l = *Lookups[i];
    const int64_t base = S.Position();
    // An extension is written as the subtable it holds.
    uint16_t type = l.LookupType;
    if (!l.Subtables.empty())
      if (auto* ext = dynamic_cast<TExtSubTable*>(l.Subtables.front().get())) type = ext->ExtensionLookupType;
    WriteU16(S, type);
    WriteU16(S, l.LookupFlag);
    WriteU16(S, static_cast<uint16_t>(l.Subtables.size()));
    std::vector<int64_t> subHoles;
    for (size_t j = 0; j < l.Subtables.size(); ++j) subHoles.push_back(hole());
    if (l.LookupFlag & 0x10) WriteU16(S, l.MarkFilteringSet);
    for (size_t j = 0; j < l.Subtables.size(); ++j) {
      patch(subHoles[j], base);
      if (!l.Subtables[j]->SaveToStream(S)) return false;
    }
  }
  return true;
}

}  // namespace vyk
