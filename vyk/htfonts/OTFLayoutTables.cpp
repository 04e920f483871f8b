#include "vyk/htfonts/OTFLayoutTables.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFFont.h"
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

// Feature numbers a layout applies by default.
constexpr std::string_view kDefaultFeatures[] = {
    "abvm", "abvs", "akhn", "blwf", "blwm", "blws", "calt", "ccmp", "cfar", "chws", "cjct", "clig", "curs",
    "dist", "dlig", "fina", "half", "haln", "halt", "init", "ital", "kern", "liga", "ljmo", "locl", "ltra",
    "medi", "mark", "mkmk", "nukt", "pres", "pstf", "psts", "rclt", "rkrf", "rlig", "rtla", "vatu", "vjmo"};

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
  for (size_t i = 0; i < g.size(); ++i) {
    g[i].ScriptRow = ScriptOf(g[i].Code);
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

TFeatureSet DefaultLayoutFeatures() {
  TFeatureSet set;
  for (std::string_view f : kDefaultFeatures) set.set(static_cast<size_t>(FeatureNumber(f)));
  return set;
}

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

void TOTFKerningTable::Apply(THtLayout& Layout) const {
  const float scale = Layout.Size / static_cast<float>(Font->UnitsPerEm());
  for (size_t i = 0; i + 1 < Layout.Glyphs.size(); ++i) {
    int16_t value;
    if (FindPair(Layout.Glyphs[i].Glyph, Layout.Glyphs[i + 1].Glyph, value)) Layout.Glyphs[i + 1].XOffset = value * scale;
  }
}

// --- GPOS and GSUB: reading ---

TOTFGPOSTable::TOTFGPOSTable(TOTFFont* AFont, uint32_t ATag) : TOTFUnknownTable(AFont, ATag) {}
TOTFGPOSTable::~TOTFGPOSTable() = default;

std::unique_ptr<TLookupSubtable> TOTFGPOSTable::SubtableClass(uint16_t LookupType) {
  switch (LookupType) {
    case 1: return std::make_unique<TSingleAdjustmentTable>(this);
    case 2: return std::make_unique<TDoubleAdjustmentTable>(this);
    case 4: return std::make_unique<TMarktoBaseAdjustmentTable>(this);
    default: return nullptr;
  }
}

std::unique_ptr<TLookupSubtable> TOTFGSUBTable::SubtableClass(uint16_t LookupType) {
  switch (LookupType) {
    case 1: return std::make_unique<TSingleSubLookupTable>(this);
    case 2: return std::make_unique<TMultiSubLookupTable>(this);
    case 3: return std::make_unique<TAlternateSubAdjustmentTable>(this);
    case 4: return std::make_unique<TLigatureSubAdjustmentTable>(this);
    case 6: return std::make_unique<TChainedSubTable>(this);
    case 7: return std::make_unique<TExtSubTable>(this);
    default: return nullptr;
  }
}

void TOTFGPOSTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFUnknownTable::LoadFromStream(Stream, ALength, ATag);
  if (Font && Font->RawLayoutTables) return;
  TOTFReader r(Data.data(), Data.size(), Tag);
  ReadModel(r);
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
void TOTFGPOSTable::ReadModel(TOTFReader& R) {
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
    Scripts[script->Tag] = std::move(script);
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
    Features.push_back(std::move(f));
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
      lookup->Subtables.push_back(std::move(sub));
    }
    Lookups.push_back(std::move(lookup));
  }
}

// --- applying ---

size_t TOTFGPOSTable::GlyphLimit(size_t Count) { return std::max(kMinLayoutGlyphLimit, Count * kLayoutGrowthFactor); }

const TOTFLang* TOTFGPOSTable::LangSystem(uint32_t ScriptTag) const {
  auto it = Scripts.find(ScriptTag);
  if (it == Scripts.end() || it->second->Langs.empty()) return nullptr;
  return &it->second->Langs.back();
}

bool TOTFGPOSTable::ApplyLookup(size_t LookupIndex, THtLayout& Layout, size_t Index, int Depth) {
  if (LookupIndex >= Lookups.size()) return false;
  for (const auto& sub : Lookups[LookupIndex]->Subtables)
    if (sub->Apply(Layout, Index, Depth)) return true;
  return false;
}

std::vector<std::pair<uint16_t, uint16_t>> TOTFGPOSTable::LookupsOf(const TOTFLang& Lang) const {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  std::vector<uint32_t> seen;
  for (uint16_t fi : Lang.Features) {
    if (fi >= Features.size()) continue;
    // A feature listed twice runs once.
    const uint32_t tag = Features[fi].Tag;
    if (std::find(seen.begin(), seen.end(), tag) != seen.end()) continue;
    seen.push_back(tag);
    for (uint16_t l : Features[fi].Lookups) out.emplace_back(l, fi);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Deliberately runs lookup by lookup over the whole run, in lookup-list order, rather
// than every feature at one glyph before the next glyph: a later lookup then sees the
// forms earlier lookups gave the glyphs after it (a final alef for lam-alef).
void TOTFGPOSTable::Apply(THtLayout& Layout) {
  if (Scripts.empty() || Layout.Glyphs.empty()) return;
  LayoutGlyphLimit = GlyphLimit(Layout.Glyphs.size());
  AssignJoiningForms(Layout);
  std::array<const TOTFLang*, kUnicodeScriptCount> langs{};
  std::vector<std::pair<uint16_t, uint16_t>> work;
  for (size_t row = 0; row < kUnicodeScriptCount; ++row) {
    langs[row] = LangSystem(ScriptTags[row]);
    if (langs[row])
      for (auto lf : LookupsOf(*langs[row])) work.push_back(lf);
  }
  std::sort(work.begin(), work.end());
  work.erase(std::unique(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             work.end());
  // Per script row, whether its language system lists each lookup.
  std::array<std::vector<char>, kUnicodeScriptCount> listed;
  for (size_t row = 0; row < kUnicodeScriptCount; ++row) {
    if (!langs[row]) continue;
    listed[row].assign(Lookups.size(), 0);
    for (uint16_t fi : langs[row]->Features)
      if (fi < Features.size())
        for (uint16_t l : Features[fi].Lookups)
          if (l < Lookups.size()) listed[row][l] = 1;
  }
  for (auto [lookup, feature] : work) {
    (void)feature;
    for (size_t i = 0; i < Layout.Glyphs.size(); ++i) {
      const uint8_t row = Layout.Glyphs[i].ScriptRow;
      if (langs[row] && lookup < listed[row].size() && listed[row][lookup]) ApplyLookup(lookup, Layout, i, 0);
    }
  }
}

void TOTFGSUBTable::BuildGlyphFeatures() {
  GlyphFeatures.assign(std::max<size_t>(Font ? Font->GlyphCount() : 0, 65536), TFeatureSet());
  for (const TFeatureRec& f : Features)
    for (uint16_t l : f.Lookups)
      if (l < Lookups.size())
        for (const auto& sub : Lookups[l]->Subtables) sub->MarkFeature(f.Number);
}

void TOTFGSUBTable::Apply(THtLayout& Layout) {
  if (GlyphFeatures.empty()) BuildGlyphFeatures();
  if (Scripts.empty() || Layout.Glyphs.empty()) return;
  LayoutGlyphLimit = GlyphLimit(Layout.Glyphs.size());
  AssignJoiningForms(Layout);
  std::array<const TOTFLang*, kUnicodeScriptCount> langs{};
  for (size_t row = 0; row < kUnicodeScriptCount; ++row) langs[row] = LangSystem(ScriptTags[row]);

  const bool rtl = Layout.RightToLeft();
  auto featureApplies = [&](const TFeatureRec& f, const THtLayoutGlyph& g) {
    int digit;
    if (IsStylisticSet(f.Tag, digit)) return digit >= 1 && ((Layout.StylisticSets >> (digit - 1)) & 1);
    const size_t n = static_cast<size_t>(f.Number);
    if (!Layout.Features[n] || g.Glyph >= GlyphFeatures.size() || !GlyphFeatures[g.Glyph][n]) return false;
    switch (f.Number) {
      case 30: return g.JoiningForm == jfFinal;    // fina
      case 43: return g.JoiningForm == jfInitial;  // init
      case 61: return g.JoiningForm == jfMedial;   // medi
      case 44: return g.JoiningForm == jfIsolated; // isol
      case 45: return (Layout.Options & kLayoutItalic) != 0;  // ital
      case 57: return !rtl;                                   // ltra
      case 89: return rtl;                                    // rtla
      default: return true;
    }
  };

  std::vector<std::pair<uint16_t, uint16_t>> work;
  for (const TOTFLang* lang : langs)
    if (lang)
      for (auto lf : LookupsOf(*lang)) work.push_back(lf);
  std::sort(work.begin(), work.end());
  work.erase(std::unique(work.begin(), work.end()), work.end());
  for (size_t w = 0; w < work.size();) {
    const uint16_t lookup = work[w].first;
    size_t end = w;
    while (end < work.size() && work[end].first == lookup) ++end;
    // Per script row, the features of this lookup its language system lists.
    std::array<std::vector<uint16_t>, kUnicodeScriptCount> rowFeatures;
    for (size_t row = 0; row < kUnicodeScriptCount; ++row)
      if (langs[row])
        for (size_t k = w; k < end; ++k)
          if (std::find(langs[row]->Features.begin(), langs[row]->Features.end(), work[k].second) !=
              langs[row]->Features.end())
            rowFeatures[row].push_back(work[k].second);
    for (size_t i = 0; i < Layout.Glyphs.size(); ++i) {
      const THtLayoutGlyph& g = Layout.Glyphs[i];
      bool applies = false;
      for (uint16_t fi : rowFeatures[g.ScriptRow])
        if ((applies = featureApplies(Features[fi], g))) break;
      if (applies) ApplyLookup(lookup, Layout, i, 0);
    }
    w = end;
  }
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
