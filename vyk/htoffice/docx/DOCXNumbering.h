// TDOCXNumbering: one numbering instance (w:num) of word/numbering.xml with the level
// definitions of its abstract numbering (w:abstractNum) and its running counters.
// Instances of one abstract numbering share their counters: a later one continues
// where the first stands, and advancing a numbered level of either moves both. Each
// numbered level writes one li::marker rule into the document's CSS, so that ordered
// lists draw their numbers; LabelText gives the number as text for the paragraphs that
// write it themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"

namespace vyk {

using platform::String;
class THtXMLNode;
class TDOCXDocument;
class TDOCXNumbering;

// Level slots of a numbering: OOXML uses 0 to 8.
inline constexpr int32_t kDocxListLevels = 21;

// The numbering objects of a document by their numId text, in the order they were
// created; the list owns them.
class TDOCXNumberingList {
 public:
  // What the listed objects of one abstract numbering share: the first of them, and per
  // level the value the latest numbered step (or the reset by a shallower one) set and
  // when. An object's counter is that value unless it counted on its own since, so
  // that a step reaches every instance at once, however many there are.
  struct TShared {
    TDOCXNumbering* First = nullptr;
    int32_t Value[kDocxListLevels] = {};
    uint64_t Stamp[kDocxListLevels] = {};
  };

  // None when Id has no object yet.
  TDOCXNumbering* Find(const String& Id) const;
  // Lists Numbering under Id, among those of its abstract numbering.
  TDOCXNumbering* Add(const String& Id, std::unique_ptr<TDOCXNumbering> Numbering);
  size_t Count() const { return FItems.size(); }
  TDOCXNumbering* Item(size_t Index) const { return FItems[Index].second.get(); }
  // The shared counters of an abstract numbering; none before one of its objects is listed.
  const TShared* Shared(int32_t AbstractId) const;
  // 1, 2, 3 ... : the order of the counter changes.
  uint64_t NextStamp() { return ++FClock; }

 private:
  std::vector<std::pair<String, std::unique_ptr<TDOCXNumbering>>> FItems;
  std::unordered_map<String, size_t> FIndex;
  std::unordered_map<int32_t, TShared> FShared;
  uint64_t FClock = 0;
};

class TDOCXNumbering {
 public:
  static constexpr int32_t kLevels = kDocxListLevels;

  // Reads the levels of Num (none for an id the part does not define: an empty
  // numbering) and appends the marker rules to Document's CSS; the counters continue
  // those of the first object of List with the same abstract numbering. List and
  // Document may be none.
  TDOCXNumbering(THtXMLNode* Num, TDOCXNumberingList* List, TDOCXDocument* Document);

  static bool ValidLevel(int32_t Level) { return Level >= 0 && Level < kLevels; }
  // The running number of a level: start - 1 until its first step; 0 outside the slots.
  int32_t Counter(int32_t Level) const;
  void SetCounter(int32_t Level, int32_t Value);
  // One step of the level's counter; a numbered level hands its value to every object
  // of the same abstract numbering and restarts their deeper levels at start - 1. Levels
  // outside the slots are not counted.
  void Advance(int32_t Level);
  // What a level's counter restarts at: its start less one, 0 for starts of 1 or less.
  int32_t RestartValue(int32_t Level) const;
  // A bullet level with a level text: the paragraph writes the bullet itself.
  bool HasTextLabel(int32_t Level) const;
  // A numbered level 0 to 8 whose level text holds a placeholder other than the first of
  // its own level, none of a deeper level: its marker rule counts the own one only and
  // would draw the others as written ("%1.1." for "%1.%2."); or one whose format no
  // list style draws (ordinal, decimalZero, cardinalText, ordinalText).
  bool MarkerShowsPlaceholders(int32_t Level) const;
  // N as Level's number format writes it (its legal numbering decimal).
  String LevelNumber(int32_t Level, int32_t N) const;
  // The level text with each level's number in its placeholder ("%1.%2." gives
  // "2.4."), a bullet's symbol-font text as a span, "&#9679;" for a bullet without a
  // text; always followed by one blank. HTML, escaped. Empty outside the slots.
  String LabelText(int32_t Level) const;

  THtXMLNode* FNum = nullptr;
  THtXMLNode* FAbstractNum = nullptr;
  TDOCXNumberingList* FList = nullptr;
  int32_t FStart[kLevels] = {};
  TListStyleType FFormat[kLevels] = {};
  // The level's w:numFmt as written ("ordinal" ...).
  String FNumFmt[kLevels];
  THtXMLNode* FParaProps[kLevels] = {};
  String FLevelText[kLevels];
  String FLabelFont[kLevels];
  THtXMLNode* FRunProps[kLevels] = {};
  String FSuffix[kLevels];
  String FJustification[kLevels];
  bool FLegal[kLevels] = {};
  // The instance starts the level again (w:startOverride).
  bool FRestarted[kLevels] = {};
  // An open list of this numbering was closed by other content: its paragraphs are
  // blocks with text labels from then on.
  bool FInterrupted = false;
  int32_t FAbstractId = 0;

 private:
  friend class TDOCXNumberingList;

  // The counters as this object last set them itself, and when.
  int32_t FOwnCounter[kLevels] = {};
  uint64_t FOwnStamp[kLevels] = {};
  // Those of its abstract numbering, once it is listed.
  TDOCXNumberingList::TShared* FShared = nullptr;

  void ReadLevel(int32_t Level, const THtXMLNode* Definition);
  void AddMarkerRule(int32_t Level, TDOCXDocument* Document) const;
  // The number of Level as its format writes it; empty for bullets and none. A Parent
  // level of the label's shows at least its start.
  String NumberText(int32_t Level, bool Parent) const;
};

// A numbered format (decimal to upper roman), drawn by an ordered list.
inline bool IsOrderedListFormat(TListStyleType Format) { return Format >= lstDecimal; }
// The w:numFmt value as a list style; lstNone for every value the reader does not know.
// The numbered formats no list style draws (ordinal, decimalZero, cardinalText,
// ordinalText) count as decimal; their labels are written as text (DocxWordNumber).
TListStyleType DocxListFormat(std::u16string_view NumFmt);
// Whether NumFmt is one of those.
bool DocxTextNumberFormat(std::u16string_view NumFmt);
// N as Word writes it in the number format NumFmt: 1st, 01, One, First for the formats
// above (English words up to 999, digits past that), else DocxFormatListNumber of its
// list style.
String DocxWordNumber(std::u16string_view NumFmt, int32_t N);
// N as a label of Format writes it: decimal for any N; for N of 1 and up, letters as
// ECMA-376 counts lowerLetter and upperLetter (a to z, then aa to zz, aaa ...) and roman
// numerals (decimal beyond 3999). Empty for other formats and for N below 1.
String DocxFormatListNumber(TListStyleType Format, int32_t N);

}  // namespace vyk
