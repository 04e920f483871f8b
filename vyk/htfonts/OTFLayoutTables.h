// The OpenType layout tables kern, GPOS and GSUB: kept as their bytes (which the font
// writer saves back) and, unless the font keeps them raw, read into a model that is
// applied to a glyph run (THtLayout).
// https://learn.microsoft.com/typography/opentype/spec/chapter2 (common table formats),
// .../gsub, .../gpos, .../kern
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFTable.h"

namespace vyk {

// --- feature numbers ---
inline constexpr int kFeatureNumberCount = 120;
inline constexpr int kFeatureOther = 119;
inline constexpr int kFeatureLiga = 53;
inline constexpr int kFeatureInit = 43;
// The feature tags in number order.
extern const std::array<std::string_view, kFeatureNumberCount> kFeatureTags;
// The number of a tag (first character in the most significant byte); 119 when the
// tag is not in the list.
int FeatureNumber(uint32_t Tag);
// The feature number of a tag written out ("liga").
int FeatureNumber(std::string_view Tag);
// The features a layout applies unless told otherwise: those a shaper turns on for
// every script (ccmp, locl, rlig, mark, mkmk, calt, clig, curs, dist, kern, liga, rclt,
// abvm, blwm, ltra, rtla) and those of the script groups below (the joining forms and
// the Indic and Hangul features). Discretionary features (dlig, hlig, halt, palt ...)
// stay off.
TFeatureSet DefaultLayoutFeatures();
// Whether a feature turned on in a layout applies to a glyph of a script row: the
// features of a script group apply only to glyphs of that group's scripts.
bool FeatureAppliesToScript(int Feature, uint8_t ScriptRow);
// The UnicodeScripts row is an Indic script's, which the Indic shaper shapes.
bool IsIndicScriptRow(uint8_t ScriptRow);
void FreeFeatureNumbers();

// Nested lookups (chained contexts) are followed this deep.
inline constexpr int kMaxLookupDepth = 8;
// A run may grow by substitutions to this many times its glyphs (at least
// kMinLayoutGlyphLimit glyphs).
inline constexpr size_t kLayoutGrowthFactor = 64;
inline constexpr size_t kMinLayoutGlyphLimit = 16384;
// Entries (glyphs, records, subtables) one layout table may read into its model.
inline constexpr uint64_t kMaxLayoutModelEntries = uint64_t{1} << 24;

// --- shared records ---
class TCoverageTable {
 public:
  // Format 1 reads the glyph list, format 2 expands its ranges.
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget);
  // The glyph's index, or -1 (bisection over the sorted list).
  int32_t IndexOf(uint16_t Glyph) const;

  uint16_t Format = 1;
  std::vector<uint16_t> Glyphs;
};

struct TKerningValueRecord {
  uint16_t Format = 0;
  int16_t XPlacement = 0, YPlacement = 0, XAdvance = 0, YAdvance = 0;
  uint16_t XPlaDevice = 0, YPlaDevice = 0, XAdvDevice = 0, YAdvDevice = 0;

  void LoadFromStream(TOTFReader& Reader, uint16_t AFormat);
  static size_t Size(uint16_t AFormat);
};

struct TAnchor {
  uint16_t Format = 0;
  int16_t X = 0, Y = 0;
};

class TOTFGPOSTable;
class TLookupTable;
class TOTFGlyphDefinition;

// One subtable of a lookup.
class TLookupSubtable {
 public:
  explicit TLookupSubtable(TOTFGPOSTable* AOwner) : Owner(AOwner) {}
  virtual ~TLookupSubtable() = default;
  TLookupSubtable(const TLookupSubtable&) = delete;
  TLookupSubtable& operator=(const TLookupSubtable&) = delete;

  // Applies at glyph Index; true when something changed. Depth counts nested lookups.
  virtual bool Apply(THtLayout& Layout, size_t Index, int Depth) = 0;
  // Reader stands at the subtable's start and reaches the end of the table.
  virtual void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) = 0;
  // Writes the subtable at the stream's position; false when it has no written form.
  virtual bool SaveToStream(platform::TStream& Stream);
  // Adds the feature to the per-glyph sets of the glyphs of the main coverage.
  virtual void MarkFeature(int Feature);
  // The glyphs the subtable starts at.
  virtual const TCoverageTable* MainCoverage() const { return &Coverage; }
  // The glyphs Apply can apply at (for mark attachment, the marks).
  virtual const TCoverageTable* StartCoverage() const { return MainCoverage(); }

  TOTFGPOSTable* Owner;
  uint16_t Format = 0;
  TCoverageTable Coverage;
};

class TLookupTable {
 public:
  uint16_t LookupType = 0;
  uint16_t LookupFlag = 0;
  uint16_t MarkFilteringSet = 0;
  std::vector<std::unique_ptr<TLookupSubtable>> Subtables;
  // The subtables could not all be read into the model (an unknown type or format).
  bool Partial = false;
};

struct TLookupPlan;

struct TFeatureRec {
  uint16_t LookupCount = 0;
  uint32_t Tag = 0;  // first character in the most significant byte
  int Number = kFeatureOther;
  std::vector<uint16_t> Lookups;
};

struct TOTFLang {
  uint32_t Tag = 0;
  uint16_t RequiredFeature = 0xFFFF;
  std::vector<uint16_t> Features;
};

class TOTFScript {
 public:
  uint32_t Tag = 0;  // first character in the low byte, as ScriptTags holds it
  int DefaultLang = -1;
  // The default language system, when there is one, is the last.
  std::vector<TOTFLang> Langs;
};

// --- kern ---
struct TKernSubtable0Header {
  uint16_t version = 0;
  uint16_t length = 0;
  uint16_t coverage = 0;
};

class TOTFKerningTable : public TOTFUnknownTable {
 public:
  explicit TOTFKerningTable(TOTFFont* AFont, uint32_t ATag = OTFTag("kern")) : TOTFUnknownTable(AFont, ATag) {}

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Adds the kerning of every pair to the first glyph's advance, so the second glyph
  // and everything after it move.
  void Apply(THtLayout& Layout) const;
  // The kerning of a pair in font units (0 when none).
  bool FindPair(uint16_t Left, uint16_t Right, int16_t& Value) const;

  struct TPair {
    uint32_t Key;  // left shl 16 or right
    int16_t Value;
  };
  struct TSubtable {
    TKernSubtable0Header Header;
    std::vector<TPair> Pairs;
  };
  uint16_t version = 0;
  uint16_t nTables = 0;
  std::vector<TSubtable> Subtables;
};

// --- GPOS and GSUB ---
class TOTFGPOSTable : public TOTFUnknownTable {
 public:
  explicit TOTFGPOSTable(TOTFFont* AFont, uint32_t ATag = OTFTag("GPOS"));
  ~TOTFGPOSTable() override;

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // The raw bytes, or the model when it was changed and every part of it can be written.
  void SaveToStream(platform::TStream& Stream) override;
  void Apply(THtLayout& Layout);
  // Keeps the bytes only, for a font that is written again but shapes no text: its
  // lists and lookups go, and Apply finds nothing to apply.
  void ReleaseModel();

  // The subtable class of a lookup type; null for types the model does not read.
  virtual std::unique_ptr<TLookupSubtable> SubtableClass(uint16_t LookupType);
  bool IsGSUB() const { return Tag == OTFTag("GSUB"); }

  void MarkCovered(uint16_t Glyph) { FCovered[Glyph >> 6] |= uint64_t{1} << (Glyph & 63); }
  bool IsCovered(uint16_t Glyph) const { return (FCovered[Glyph >> 6] >> (Glyph & 63)) & 1; }
  // The language system used for a script tag (ScriptTags form); null when the font
  // does not list the script.
  const TOTFLang* LangSystem(uint32_t ScriptTag) const;
  // Reads one subtable of a lookup type at an offset of the table (also for extensions).
  std::unique_ptr<TLookupSubtable> ReadSubtable(uint16_t LookupType, const TOTFReader& Table, size_t Offset,
                                                uint64_t& Budget);
  // Runs the subtables of a lookup at a glyph until one applies; true when one did. A
  // glyph the lookup's flags pass over is left alone.
  bool ApplyLookup(size_t LookupIndex, THtLayout& Layout, size_t Index, int Depth);
  // Whether a feature list holds the feature.
  bool HasFeature(uint32_t Tag) const;

  // --- for the subtables while a lookup runs ---
  // Whether the running lookup's flags pass over the glyph (ignored marks, ligatures,
  // base glyphs; marks outside its filtering set or attachment class).
  bool Skips(const THtLayoutGlyph& Glyph) const;
  // The next glyph after Index the running lookup does not pass over; the glyph count
  // when there is none.
  size_t NextGlyph(const THtLayout& Layout, size_t Index) const;
  // The glyph before Index the running lookup does not pass over; SIZE_MAX when none.
  size_t PreviousGlyph(const THtLayout& Layout, size_t Index) const;
  // The font's glyph classes (GDEF), read on first use.
  const TOTFGlyphDefinition& GlyphDefinition();
  bool IsMark(const THtLayoutGlyph& Glyph);
  // The glyph limit of a run that started with Count glyphs.
  static size_t GlyphLimit(size_t Count);
  // A ligature took the glyph into the one before it: it leaves the run once the
  // running lookup has gone over the whole run.
  void RemoveGlyph(THtLayoutGlyph& Glyph) {
    Glyph.Removed = true;
    FRemovedGlyphs = true;
  }

  std::vector<TFeatureRec> Features;
  std::map<uint32_t, std::unique_ptr<TOTFScript>> Scripts;
  std::vector<std::unique_ptr<TLookupTable>> Lookups;
  bool Changed = false;
  size_t LayoutGlyphLimit = 0;  // set while a run is being shaped
  // Set while a table is read only to be checked: subtables check their bounds but keep
  // none of their values (pair kerning alone can hold a megabyte).
  bool CheckingOnly = false;

 protected:
  // Whether a feature applies at a glyph; Required marks the language system's
  // required feature.
  using TFeatureTest = bool (*)(const TOTFGPOSTable& Table, const THtLayout& Layout, const TFeatureRec& Feature,
                                const THtLayoutGlyph& Glyph, bool Required);
  // Runs the lookups of the features of each glyph's language system, lookup by lookup
  // in lookup-list order over the whole run, where Applies says so.
  void RunFeatures(THtLayout& Layout, TFeatureTest Applies);
  bool WriteModel(platform::TStream& Stream);
  // Forgets what RunFeatures worked out from the lists (after the model changed).
  void ForgetPlan();

 private:
  // Keep false: every part is read and checked as for the model, and dropped.
  void ReadModel(TOTFReader& Reader, bool Keep);
  const TLookupPlan& Plan();
  // Drops the glyphs ligatures took.
  void DropRemovedGlyphs(THtLayout& Layout);
  std::array<uint64_t, 1024> FCovered{};
  const TLookupTable* FRunning = nullptr;
  std::unique_ptr<TOTFGlyphDefinition> FGlyphDefinition;
  std::unique_ptr<TLookupPlan> FPlan;
  bool FRemovedGlyphs = false;
};

class TOTFGSUBTable : public TOTFGPOSTable {
 public:
  explicit TOTFGSUBTable(TOTFFont* AFont, uint32_t ATag = OTFTag("GSUB")) : TOTFGPOSTable(AFont, ATag) {}

  std::unique_ptr<TLookupSubtable> SubtableClass(uint16_t LookupType) override;
  void Apply(THtLayout& Layout);
  // One stage of a staged run: the lookups of Features only (pref, which has no number,
  // when Features holds kFeatureOther), where the glyphs' masks let them apply.
  void ApplyStage(THtLayout& Layout, const TFeatureSet& Features, bool PerSyllable);
  // Whether the lookups of Features would change the glyphs (of one syllable) on their
  // own: what the Indic shaper asks to learn a consonant's forms.
  bool WouldSubstitute(const TFeatureSet& Features, std::span<const THtLayoutGlyph> Glyphs);
  // For every feature, the subtables of its lookups mark their coverage with its number.
  void BuildGlyphFeatures();
  // Adds one ligature (Components[0] followed by the rest becomes Ligature) to the liga
  // feature of the script (ScriptTags form), creating what is missing; the table is
  // marked changed.
  void AddLigature(uint32_t ScriptTag, const uint16_t* Components, int ComponentCount, uint16_t Ligature);

  // 128-bit feature sets per glyph id, built on first use.
  std::vector<TFeatureSet> GlyphFeatures;
  // The Indic shaper's knowledge of the font's consonants: the place of each in a
  // syllable (below-base, post-base or base) by glyph and script row.
  std::unordered_map<uint32_t, uint8_t> IndicConsonantPositions;
};

}  // namespace vyk
