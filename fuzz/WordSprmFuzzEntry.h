// The fuzz entry of the Word property translators, shared by the libFuzzer target and
// the test that replays its corpus. It answers the first broken invariant, empty when
// none: whatever the bytes, read as grpprls of either form, the paragraph, character
// and frame translators and the table facts over a small document (two fonts with
// awkward names, character styles that apply each other) raise nothing and write only
// declarations they built (fuzz::DocxDeclarationFault's rules).
//
// Input: byte 0 chooses the form and the document's state (bit 0 Word 6/95 sprms, bit 1
// a header or footer, bit 2 a footer, bit 3 an even-page story, bit 4 AllFrames, bit 5
// a table cell, bit 6 a list level, bit 7 a paragraph with tabs); byte 1 is the length
// of the table's grpprl that follows; the rest is the paragraph's (and run's) grpprl.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>

#include "fuzz/DocxPropsFuzzEntry.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordCharCss.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFrame.h"
#include "vyk/htoffice/word/WordParaCss.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace fuzz {

inline constexpr size_t kWordSprmFuzzMaxLength = 16 * 1024;

inline vyk::TWordPropertyList ReadSprmList(std::span<const uint8_t> Bytes, bool Word6) {
  vyk::TWordPropertyList list;
  size_t p = 0;
  if (Word6)
    list.ReadGrpprl6(Bytes, p, static_cast<int32_t>(Bytes.size()), false);
  else
    list.ReadGrpprl(Bytes, p, static_cast<int32_t>(Bytes.size()), false);
  return list;
}

// A first section of 816 x 1056 px, a font table and three character styles that
// apply each other and themselves.
inline void FillSprmFuzzDocument(vyk::TWordDocument& Doc, const vyk::TWordPropertyList& Props) {
  Doc.FPageWidthPx = 816;
  Doc.FPageHeightPx = 1056;
  Doc.FMarginsPx = {96, 96, 96, 96};
  vyk::TWordSection section;
  section.PageWidthPx = 816;
  section.PageHeightPx = 1056;
  section.TopPx = section.BottomPx = section.LeftPx = section.RightPx = 96;
  section.FooterDistPx = 48;
  Doc.FSections.push_back(section);
  Doc.FHfHeaderDist = 48;
  Doc.FHfTopMargin = 96;
  Doc.FHfLeftMargin = 96;
  Doc.FHfTextRight = 720;
  Doc.FHfBodyLimit = 960;
  Doc.FListsActive = true;
  vyk::TWordFont& arial = Doc.FFonts.emplace_back();
  arial.Name = u"Arial";
  arial.Family = 2;
  vyk::TWordFont& odd = Doc.FFonts.emplace_back();
  odd.Name = u"Odd'; }<x>";
  odd.AltName = u"\\\"Alt\"\n";
  odd.ResolvedName = u"Sub'); color:red {";
  for (int32_t i = 0; i < 3; ++i) Doc.FStyleSheet.Styles.emplace_back().Props = Props;
}

inline std::string WordSprmForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 2) return {};
  const std::span<const uint8_t> bytes(Data, std::min(Size, kWordSprmFuzzMaxLength));
  const uint8_t flags = bytes[0];
  const size_t tableLength = std::min<size_t>(bytes[1], bytes.size() - 2);
  const bool word6 = flags & 1;
  try {
    const vyk::TWordPropertyList table = ReadSprmList(bytes.subspan(2, tableLength), word6);
    const vyk::TWordPropertyList props = ReadSprmList(bytes.subspan(2 + tableLength), word6);
    vyk::TWordDocument doc;
    FillSprmFuzzDocument(doc, props);
    doc.FInHeaderFooter = flags & 2;
    doc.FInFooter = flags & 4;
    doc.FEvenPageStory = flags & 8;
    const bool allFrames = flags & 16;
    const bool asPadding = flags & 32;
    const bool listLevel = flags & 64;
    const bool hasTab = flags & 128;

    if (std::string f = DocxDeclarationFault(vyk::WordParaPropsToCss(props, asPadding, &doc, listLevel, hasTab));
        !f.empty())
      return "paragraph CSS: " + f;
    for (const vyk::TWordPropertyList* t : {static_cast<const vyk::TWordPropertyList*>(nullptr), &table}) {
      if (std::string f = DocxDeclarationFault(vyk::WordFramePropsToCss(props, doc, allFrames, t)); !f.empty())
        return "frame CSS: " + f;
    }
    // Paragraph level, then a run against it, then an empty cell's literal toggles.
    vyk::TCSSStyleSet set;
    doc.FParaLevelChars = true;
    vyk::WordCharPropsToCss(props, doc, set);
    vyk::InheritedToggles(set, doc.FInheritedBold, doc.FInheritedItalic, doc.FInheritedShadow, doc.FInheritedCaps,
                          doc.FInheritedHidden);
    doc.FRunLevelChars = true;
    vyk::WordCharPropsToCss(props, doc, set);
    doc.FParaLevelChars = doc.FRunLevelChars = false;
    doc.FEmptyCellChars = true;
    vyk::WordCharPropsToCss(table, doc, set);
    if (std::string f = DocxDeclarationFault(set.AsString()); !f.empty()) return "character CSS: " + f;

    if (std::string f = DocxDeclarationFault(table.TableRowCss()); !f.empty()) return "row CSS: " + f;
    int32_t top = 0, left = 0, bottom = 0, right = 0, jc = 0, offset = 0;
    for (int32_t cell = 0; cell < 3; ++cell) table.TableCellPadding(cell, top, left, bottom, right);
    table.TableLeftOffset(true, offset);
    table.TableLeftOffset(false, offset);
    if (const int32_t align = table.TableAlign(); align < 0 || align > 2) return "a table alignment out of range";
    table.TableRtlGeometry(jc, left);
    std::unique_ptr<vyk::THtmlNode> row(vyk::THtmlNode::Create(u"tr"));
    for (int32_t i = 0; i < 4; ++i) row->AddNode(vyk::THtmlNode::Create(u"td"));
    doc.SetNode(row.get());
    for (const vyk::TWordProperty& p : table.Props) {
      doc.CellShd80Css(p);
      doc.CellShdCss(p);
    }
    for (int32_t i = 0; i < row->Count(); ++i)
      if (std::string f = DocxDeclarationFault(row->GetNode(i)->GetAttribute(u"style")); !f.empty())
        return "cell shading: " + f;
    vyk::TWordTabStops tabs;
    for (const vyk::TWordProperty& p : props.Props) vyk::MergeTabStops(p, tabs);
    for (size_t i = 1; i < tabs.size(); ++i)
      if (tabs[i - 1].Position >= tabs[i].Position) return "tab stops out of order";
    doc.SetNode(nullptr);
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
