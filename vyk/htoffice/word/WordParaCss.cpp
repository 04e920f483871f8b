/*
 * Converts the paragraph entries of a Word property list into CSS text. WordParaPropsToCss walks
 * the entries in file order and sets or removes values in one style set, so the order of entries
 * decides the result. Tab stops take a path of their own: MergeTabStops folds each tab operand
 * into a sorted list, and TabStopsCss writes that list out in one of two models. MergeTabProps
 * only arranges paragraph and list level entries in the right order before it calls TabStopsCss.
 * Distances stay in twips until they are written.
 */
#include "vyk/htoffice/word/WordParaCss.h"

#include <algorithm>
#include <cstdlib>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordBorders.h"
#include "vyk/htoffice/word/WordCssText.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordProperty.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

namespace sprm {
constexpr uint16_t kPJc80 = 0x2403;
constexpr uint16_t kPJc = 0x2461;
constexpr uint16_t kPFKeep = 0x2405;
constexpr uint16_t kPFPageBreakBefore = 0x2407;
constexpr uint16_t kPFWidowControl = 0x2431;
constexpr uint16_t kPFWordWrap = 0x2434;
constexpr uint16_t kPFBiDi = 0x2441;
constexpr uint16_t kPDyaLine = 0x6412;
constexpr uint16_t kPBrcTop80 = 0x6424;
constexpr uint16_t kPBrcRight80 = 0x6427;
constexpr uint16_t kPDxaRight80 = 0x840E;
constexpr uint16_t kPDxaLeft80 = 0x840F;
constexpr uint16_t kPDxaRight = 0x845D;
constexpr uint16_t kPDxaLeft = 0x845E;
constexpr uint16_t kPDxaLeft180 = 0x8411;
constexpr uint16_t kPDxaLeft1 = 0x8460;
constexpr uint16_t kPDyaBefore = 0xA413;
constexpr uint16_t kPDyaAfter = 0xA414;
constexpr uint16_t kPShd = 0xC64D;
constexpr uint16_t kPChgTabsPapx = 0xC60D;
constexpr uint16_t kPDxaAbs = 0x8418;
constexpr uint16_t kPDxaWidth = 0x841A;
}  // namespace sprm

// Line spacing beyond 22 inches (31680 twips) is not believed.
constexpr int32_t kMaxLineTwips = 31680;
// The unsigned form of -31680: exact spacings run from here to 0xFFFF.
constexpr int32_t kMinExactLine = 65536 - kMaxLineTwips;

String IntText(int32_t V) { return platform::AsciiToString(std::to_string(V)); }

// sprmPDyaLine: a multiple of single spacing (240 twips, drawn as 1.2) or an exact height.
String LineHeight(const TWordProperty& P) {
  const int32_t line = P.AsWord();
  // The operand's second word selects the meaning of the first: 1 is a multiple, 0 a height. An
  // empty result tells the caller to leave line-height alone.
  const int32_t mult = static_cast<uint16_t>(P.Byte(2) | P.Byte(3) << 8);
  if (mult == 1 && line < kMaxLineTwips) {
    if (line == 240) return u"1.2";
    // The 1.2 is added, not multiplied: 360 gives 120 / 240 + 1.2 = 1.7 and 480 gives 2.2.
    return HtFloatToStr((line - 240) / 240.0 + 1.2, 2);
  }
  // Exact heights are stored negative, so as an unsigned word 65236 means 65536 - 65236 = 300
  // twips. Small positive values with mult 0 fall through and give no height.
  if (mult == 0 && line >= kMinExactLine) return PxText(TwipsToPx(65536 - line));
  return {};
}

// A distance for margin or (clamped at 0) padding.
void SetSpacing(TCSSStyleSet& Css, bool AsPadding, std::u16string_view Side, int32_t Twips) {
  const int32_t px = TwipsToPx(Twips);
  // CSS allows negative margins but no negative padding, hence the clamp on this branch alone.
  if (AsPadding)
    Css.SetValue(String(u"padding-") + String(Side), PxText(std::max(px, 0)));
  else
    Css.SetValue(String(u"margin-") + String(Side), PxText(px));
}

void InsertTab(TWordTabStops& Tabs, int32_t Position, uint8_t Kind) {
  // The search finds the first stop at or after Position, so testing that one stop is enough to
  // keep positions unique. A stop already there only changes its kind.
  const auto at = std::lower_bound(Tabs.begin(), Tabs.end(), Position,
                                   [](const TWordTabStop& T, int32_t P) { return T.Position < P; });
  if (at != Tabs.end() && at->Position == Position)
    at->Kind = Kind;
  else
    Tabs.insert(at, {Position, Kind});
}

}  // namespace

void MergeTabStops(const TWordProperty& Property, TWordTabStops& Tabs) {
  const std::vector<uint8_t>& d = Property.Operand;
  const size_t length = d.size();
  if (length == 0) return;
  // Reads a signed little-endian word without a bounds check; each caller must first make sure
  // that At + 1 lies inside the operand.
  const auto word = [&](size_t At) { return static_cast<int32_t>(static_cast<int16_t>(d[At] | d[At + 1] << 8)); };
  const bool withTolerances = Property.Sprm == wsprm::kPChgTabs;
  const size_t nDel = d[0];
  const size_t tolerances = 2 * nDel + 1;
  // Layout: deletion count, deleted positions, their tolerances (kPChgTabs only), addition count,
  // added positions, one descriptor byte per addition. With one deletion the addition count sits
  // at byte 5 with tolerances and at byte 3 without.
  const size_t added = withTolerances ? 4 * nDel + 1 : 2 * nDel + 1;
  // The counts come from the file, so the loops also stop at the operand's end; a cut operand
  // still applies the entries it holds whole.
  for (size_t k = 0; k < nDel && 2 * k + 2 < length; ++k) {
    const int32_t position = word(1 + 2 * k);
    const size_t tolAt = tolerances + 2 * k;
    const int32_t tolerance = withTolerances && tolAt + 1 < length ? std::abs(word(tolAt)) : 0;
    // Tolerance 0 removes an exact match only; with 25, deleting 720 also removes a stop at 700.
    std::erase_if(Tabs, [&](const TWordTabStop& T) { return std::abs(T.Position - position) <= tolerance; });
  }
  if (added >= length) return;
  const size_t nAdd = d[added];
  for (size_t k = 0; k < nAdd && added + 2 + 2 * k < length; ++k) {
    // Descriptors start after all nAdd positions, as counted by the file, not after those actually
    // read. A missing descriptor makes a left tab.
    const size_t tbdAt = added + 1 + 2 * nAdd + k;
    // The leader bits of the descriptor are not drawn.
    InsertTab(Tabs, word(added + 1 + 2 * k), tbdAt < length ? static_cast<uint8_t>(d[tbdAt] & 7) : 0);
  }
}

String TabStopsCss(const TWordPropertyList& Props, bool IsListLevel, bool NewModel, int32_t Indent, int32_t FirstLine,
                   bool DecimalCellHint) {
  // 1.
  TWordTabStops tabs;
  // Entries apply in list order, so a later one can delete or change the stops of an earlier one.
  // A list level's own kPChgTabs entries are left out here.
  for (const TWordProperty& p : Props.Props)
    if (p.Sprm == sprm::kPChgTabsPapx || (p.Sprm == wsprm::kPChgTabs && !IsListLevel)) MergeTabStops(p, tabs);
  // 2. A lone decimal tab in a cell aligns the cell's numbers.
  if (DecimalCellHint && !NewModel && !IsListLevel) {
    // Any other set of stops goes on to the general list below, where this model writes a decimal
    // tab as a left one.
    if (tabs.size() == 1 && tabs[0].Kind == 3 && tabs[0].Position >= 0)
      return u" cell decimal " + HtFloatToStr(tabs[0].Position / 15.0, 2) + u"px";
  }
  // 3. A hanging indent stops the first tab at the indent.
  if (NewModel && FirstLine < 0) {
    // The check comes first because InsertTab would turn an existing stop at the indent into a
    // left one.
    const bool held = std::any_of(tabs.begin(), tabs.end(), [&](const TWordTabStop& T) { return T.Position == Indent; });
    if (!held) InsertTab(tabs, Indent, 0);
  }
  // 4-5.
  String list;
  bool decimal = false;
  int32_t previous = 0;
  for (const TWordTabStop& t : tabs) {
    // The newer model drops bar tabs; the older drops negative positions and writes a bar as a
    // left tab.
    if (NewModel ? t.Kind == 4 : t.Position < 0) continue;
    int32_t state = 0;
    if (t.Kind == 1)
      state = 1;
    else if (t.Kind == 2)
      state = 2;
    else if (t.Kind == 3 && NewModel)
      state = 3;
    // A left stop is named only after a stop of another kind. Left 720, center 1440, left 2160
    // become "48px center 96px left 144px".
    if (state == 1)
      list += u"center ";
    else if (state == 2)
      list += u"right ";
    else if (state == 3)
      list += u"decimal ";
    else if (previous != 0)
      list += u"left ";
    decimal = decimal || state == 3;
    previous = state;
    list += NewModel ? HtFloatToStr(t.Position / 15.0, 2) + u"px " : PxText(TwipsToPx(t.Position)) + u" ";
  }
  if (decimal) list = u"word " + list;
  // 6.
  const String trimmed = HtTrim(list);
  return trimmed.empty() ? String() : u" " + trimmed;
}

bool IsCentredHeaderFrame(const TWordPropertyList& Props, const TWordDocument* Doc) {
  if (!Doc || !Doc->FInHeaderFooter || Doc->FFrameId >= 2) return false;
  const TWordProperty* x = Props.Find(sprm::kPDxaAbs);
  const TWordProperty* width = Props.Find(sprm::kPDxaWidth);
  // The position value -4 stands for centred; a missing width entry counts the same as width 0.
  return x && SignedWord(*x) == -4 && (!width || width->AsWord() == 0);
}

String WordParaPropsToCss(const TWordPropertyList& Props, bool AsPadding, const TWordDocument* Doc, bool IsListLevel,
                          bool HasTab) {
  TCSSStyleSet css;
  // Word writes each side's indent twice, in the older form and in the newer one; files
  // of other programs may hold only the newer (sprmPDxaLeft, sprmPDxaRight), which then
  // gives the indent. Where the older form is there, it alone counts.
  const bool ownLeft = !Props.Find(sprm::kPDxaLeft80);
  const bool ownRight = !Props.Find(sprm::kPDxaRight80);
  const auto isLeft = [&](uint16_t Sprm) { return Sprm == sprm::kPDxaLeft80 || (ownLeft && Sprm == sprm::kPDxaLeft); };
  const auto isRight = [&](uint16_t Sprm) {
    return Sprm == sprm::kPDxaRight80 || (ownRight && Sprm == sprm::kPDxaRight);
  };
  // 1-2.
  const bool newModel = HasTab && !AsPadding && !IsListLevel;
  int32_t right = 0, left = 0, firstLine = 0;
  // The tab model needs the indents in twips, so they are collected before the main loop, the last
  // entry of each kind winning. Both sides are kept because a right-to-left paragraph takes its
  // right indent for the hanging stop. Only kPDxaLeft1 can make firstLine negative; the older form
  // is cut to 0.
  if (newModel) {
    for (const TWordProperty& p : Props.Props) {
      if (p.Group() != 0) continue;
      if (isRight(p.Sprm))
        right = SignedWord(p);
      else if (isLeft(p.Sprm))
        left = SignedWord(p);
      else if (p.Sprm == sprm::kPDxaLeft180)
        firstLine = SignedWord(p) >= 1 ? SignedWord(p) : 0;
      else if (p.Sprm == sprm::kPDxaLeft1)
        firstLine = SignedWord(p);
    }
  }
  // 3.
  bool inTable = false;
  for (const TWordProperty& p : Props.Props) {
    if (p.Group() != 0) continue;
    if (isLeft(p.Sprm)) {
      SetSpacing(css, AsPadding, u"left", SignedWord(p));
      continue;
    }
    if (isRight(p.Sprm)) {
      SetSpacing(css, AsPadding, u"right", SignedWord(p));
      continue;
    }
    switch (p.Sprm) {
      case sprm::kPJc80:
      case sprm::kPJc: {
        static constexpr std::u16string_view kAlign[] = {u"left", u"center", u"right", u"justify", u"justify", u"justify"};
        // Codes 3 to 5 all justify; a code of 6 or more leaves the alignment as it was.
        if (p.Byte(0) < std::size(kAlign)) css.SetValue(u"text-align", kAlign[p.Byte(0)]);
        break;
      }
      case sprm::kPFKeep:
        if (p.IsOn()) css.SetValue(u"page-break-inside", u"avoid");
        break;
      case sprm::kPFPageBreakBefore:
        if (p.IsOn()) css.SetValue(u"page-break-before", u"always");
        break;
      case wsprm::kPFInTable:
        // Only remembered here; it lets a lone decimal tab align the cell's numbers once all
        // entries are read.
        inTable = p.IsOn();
        break;
      case sprm::kPFWidowControl:
        if (p.IsOne()) css.SetValue(u"page-break-inside", u"avoid");
        break;
      case sprm::kPFWordWrap:
        if (p.Byte(0) == 0) css.SetValue(u"word-break", u"break-word");
        break;
      case sprm::kPFBiDi:
        // On sets the direction and 0 removes it; any other byte leaves an earlier entry's
        // direction standing.
        if (p.IsOn())
          css.SetValue(u"direction", u"rtl");
        else if (p.Byte(0) == 0)
          RemoveCssValue(css, u"direction");
        break;
      case sprm::kPDyaLine: {
        const String height = LineHeight(p);
        if (!height.empty()) css.SetValue(u"line-height", height);
        break;
      }
      case sprm::kPDxaLeft180:
        // The older form cannot give a hanging indent: zero or less removes the text indent set so
        // far. A kPDxaLeft1 entry after it can still set a negative one, except in a list level.
        if (SignedWord(p) < 1)
          RemoveCssValue(css, u"text-indent");
        else
          css.SetValue(u"text-indent", PxText(TwipsToPx(SignedWord(p))));
        break;
      case sprm::kPDxaLeft1:
        if (SignedWord(p) == 0 || (SignedWord(p) < 0 && IsListLevel))
          RemoveCssValue(css, u"text-indent");
        else
          css.SetValue(u"text-indent", PxText(TwipsToPx(SignedWord(p))));
        break;
      case sprm::kPDyaBefore:
        SetSpacing(css, AsPadding, u"top", SignedWord(p));
        break;
      case sprm::kPDyaAfter:
        SetSpacing(css, AsPadding, u"bottom", SignedWord(p));
        break;
      case sprm::kPShd: {
        const String color = ShdColor(std::span<const uint8_t>(p.Operand).first(std::min<size_t>(p.Operand.size(), 10)));
        if (color.empty())
          RemoveCssValue(css, u"background-color");
        else
          css.SetValue(u"background-color", color);
        break;
      }
      default:
        if (p.Sprm >= sprm::kPBrcTop80 && p.Sprm <= sprm::kPBrcRight80) {
          static constexpr std::u16string_view kSides[] = {u"top", u"left", u"bottom", u"right"};
          // The four border codes are consecutive, so the difference is the side's index: 0x6425 -
          // 0x6424 = 1, left.
          const std::u16string_view side = kSides[p.Sprm - sprm::kPBrcTop80];
          css.SetValue(String(u"border-") + String(side), Brc80Css(p));
          const int32_t space = Brc80Space(p.Operand);
          // In a table cell this is the same padding property that the indents and spacing write,
          // so the later entry decides.
          if (space >= 1) css.SetValue(String(u"padding-") + String(side), IntText(space) + u"pt");
        }
        break;
    }
  }
  // 4.
  if (IsCentredHeaderFrame(Props, Doc)) css.SetValue(u"text-align", u"center");
  // 5.
  const String tabs = newModel ? TabStopsCss(Props, false, true, css.GetValue(u"direction") == u"rtl" ? right : left,
                                             firstLine, false)
                               : TabStopsCss(Props, IsListLevel, false, 0, 0, inTable || AsPadding);
  if (!tabs.empty()) css.SetValue(u"tab-stops", tabs);
  return css.AsString();
}

String MergeTabProps(const TWordPropertyList& Para, const TWordPropertyList& Level, int32_t Indent, int32_t FirstLine,
                     int32_t Tail) {
  const size_t count = Para.Props.size();
  // A negative Tail, or one larger than the list, counts as 0, which keeps the iterator arithmetic
  // below in range.
  const size_t tail = Tail < 0 || static_cast<size_t>(Tail) > count ? 0 : static_cast<size_t>(Tail);
  TWordPropertyList merged;
  merged.Props.assign(Para.Props.begin(), Para.Props.end() - static_cast<std::ptrdiff_t>(tail));
  for (const TWordProperty& p : Level.Props)
    if (p.Sprm == sprm::kPChgTabsPapx || p.Sprm == wsprm::kPChgTabs) merged.Props.push_back(p);
  // Later tab entries win, so the level overrides the paragraph's first entries and the tail
  // overrides the level. With five entries and Tail 2 the order is entries 1-3, the level's tabs,
  // entries 4-5.
  merged.Props.insert(merged.Props.end(), Para.Props.end() - static_cast<std::ptrdiff_t>(tail), Para.Props.end());
  // IsListLevel is false although level entries are present, so that their kPChgTabs operands
  // count too.
  return TabStopsCss(merged, false, true, Indent, FirstLine, false);
}

}  // namespace vyk
