#include "vyk/htmlpars/HtmlTagTable.h"

#include <array>
#include <cstring>

namespace vyk {

namespace {

struct TEntry {
  std::u16string_view Name;
  THtTagId Id;
  uint16_t Flags;
};

// One entry per id, in the order of the ids.
constexpr TEntry kEntries[] = {
    {u"a", tagA, tfFormat},
    {u"address", tagAddress, tfClosesP},
    {u"area", tagArea, tfBrowserVoid},
    {u"article", tagArticle, tfClosesP},
    {u"aside", tagAside, tfClosesP},
    {u"b", tagB, tfFormat},
    {u"base", tagBase, tfBrowserVoid | tfHeadContent},
    {u"basefont", tagBasefont, tfBrowserVoid | tfHeadContent},
    {u"bgsound", tagBgsound, tfBrowserVoid | tfHeadContent},
    {u"big", tagBig, tfFormat},
    {u"blockquote", tagBlockquote, tfClosesP},
    {u"body", tagBody, 0},
    {u"br", tagBr, tfVoid},
    {u"caption", tagCaption, 0},
    {u"center", tagCenter, tfClosesP},
    {u"circle", tagCircle, tfSvgOnly},
    {u"clippath", tagClippath, tfSvgOnly},
    {u"code", tagCode, tfFormat},
    {u"col", tagCol, tfVoid},
    {u"colgroup", tagColgroup, tfTableBarrier},
    {u"dd", tagDd, 0},
    {u"defs", tagDefs, tfSvgOnly},
    {u"details", tagDetails, tfClosesP},
    {u"dir", tagDir, tfClosesP},
    {u"div", tagDiv, tfClosesP},
    {u"dl", tagDl, tfClosesP},
    {u"dt", tagDt, 0},
    {u"ellipse", tagEllipse, tfSvgOnly},
    {u"em", tagEm, tfFormat},
    {u"embed", tagEmbed, tfBrowserVoid},
    {u"fieldset", tagFieldset, tfClosesP},
    {u"figcaption", tagFigcaption, tfClosesP},
    {u"figure", tagFigure, tfClosesP},
    {u"font", tagFont, tfFormat},
    {u"footer", tagFooter, tfClosesP},
    {u"foreignobject", tagForeignobject, tfSvgOnly},
    {u"form", tagForm, 0},
    {u"frame", tagFrame, tfVoid},
    {u"g", tagG, tfSvgOnly},
    {u"h1", tagH1, tfClosesP},
    {u"h2", tagH2, tfClosesP},
    {u"h3", tagH3, tfClosesP},
    {u"h4", tagH4, tfClosesP},
    {u"h5", tagH5, tfClosesP},
    {u"h6", tagH6, tfClosesP},
    {u"head", tagHead, 0},
    {u"header", tagHeader, tfClosesP},
    {u"hgroup", tagHgroup, tfClosesP},
    {u"hr", tagHr, tfVoid},
    {u"html", tagHtml, 0},
    {u"i", tagI, tfFormat},
    {u"iframe", tagIframe, tfRawContainer},
    {u"image", tagImage, tfSvgOnly},
    {u"img", tagImg, tfVoid},
    {u"input", tagInput, tfVoid},
    {u"isindex", tagIsindex, tfBrowserVoid},
    {u"keygen", tagKeygen, tfBrowserVoid},
    {u"li", tagLi, 0},
    {u"line", tagLine, tfSvgOnly},
    {u"lineargradient", tagLineargradient, tfSvgOnly},
    {u"link", tagLink, tfVoid | tfHeadContent},
    {u"menu", tagMenu, tfClosesP},
    {u"meta", tagMeta, tfVoid | tfHeadContent},
    {u"nav", tagNav, tfClosesP},
    {u"nobr", tagNobr, tfFormat},
    {u"noembed", tagNoembed, tfRawContainer},
    {u"noframes", tagNoframes, tfRawContainer},
    {u"noscript", tagNoscript, tfHeadContent | tfRawContainer},
    {u"ol", tagOl, tfClosesP},
    {u"optgroup", tagOptgroup, 0},
    {u"option", tagOption, 0},
    {u"p", tagP, tfClosesP},
    {u"param", tagParam, tfBrowserVoid},
    {u"path", tagPath, tfSvgOnly},
    {u"plaintext", tagPlaintext, tfRawContainer},
    {u"polygon", tagPolygon, tfSvgOnly},
    {u"polyline", tagPolyline, tfSvgOnly},
    {u"pre", tagPre, tfClosesP},
    {u"radialelement", tagRadialelement, tfSvgOnly},
    {u"radialgradient", tagRadialgradient, tfSvgOnly},
    {u"rect", tagRect, tfSvgOnly},
    {u"s", tagS, tfFormat},
    {u"script", tagScript, tfHeadContent},
    {u"section", tagSection, tfClosesP},
    {u"small", tagSmall, tfFormat},
    {u"source", tagSource, tfBrowserVoid},
    {u"span", tagSpan, 0},
    {u"stop", tagStop, tfSvgOnly},
    {u"strike", tagStrike, tfFormat},
    {u"strong", tagStrong, tfFormat},
    {u"style", tagStyle, tfHeadContent},
    {u"summary", tagSummary, tfClosesP},
    {u"svg", tagSvg, 0},
    {u"switch", tagSwitch, tfSvgOnly},
    {u"symbol", tagSymbol, tfSvgOnly},
    {u"table", tagTable, tfTableBarrier},
    {u"tbody", tagTbody, tfTableBarrier},
    {u"td", tagTd, tfTableBarrier},
    {u"template", tagTemplate, tfRawContainer},
    {u"text", tagText, tfSvgOnly},
    {u"textarea", tagTextarea, tfRawContainer},
    {u"tfoot", tagTfoot, 0},
    {u"th", tagTh, tfTableBarrier},
    {u"thead", tagThead, tfTableBarrier},
    {u"title", tagTitle, tfHeadContent | tfRawContainer},
    {u"tr", tagTr, tfTableBarrier},
    {u"track", tagTrack, tfBrowserVoid},
    {u"tspan", tagTspan, tfSvgOnly},
    {u"tt", tagTt, tfFormat},
    {u"u", tagU, tfFormat},
    {u"ul", tagUl, tfClosesP},
    {u"use", tagUse, tfSvgOnly},
    {u"wbr", tagWbr, tfVoid},
    {u"xmp", tagXmp, tfRawContainer},
};
static_assert(std::size(kEntries) == tagCount - 1);

constexpr size_t kSlots = 512;

// The length and three code units tell the names of the table apart well enough.
constexpr uint32_t Hash(std::u16string_view S) {
  const size_t n = S.size();
  return static_cast<uint32_t>(n * 0x9E3779B1u) ^ (S[0] * 0x85EBCA77u) ^ (S[n - 1] * 0xC2B2AE3Du) ^
         (S[n / 2] * 0x27D4EB2Fu);
}

// Open addressing over the entries: a slot holds an entry's index plus one, 0 when free.
struct TTable {
  std::array<uint8_t, kSlots> Slots{};

  constexpr TTable() {
    for (size_t i = 0; i < std::size(kEntries); ++i) {
      size_t s = (Hash(kEntries[i].Name) >> 7) % kSlots;
      while (Slots[s] != 0) s = (s + 1) % kSlots;
      Slots[s] = static_cast<uint8_t>(i + 1);
    }
  }
};

constexpr TTable kTable;

constexpr bool IdsInOrder() {
  for (size_t i = 0; i < std::size(kEntries); ++i)
    if (kEntries[i].Id != i + 1) return false;
  return true;
}
static_assert(IdsInOrder());

}  // namespace

THtTagInfo HtTagInfo(std::u16string_view Tag) {
  // No name of the table is longer than this.
  if (Tag.empty() || Tag.size() > 14) return {};
  for (size_t s = (Hash(Tag) >> 7) % kSlots;; s = (s + 1) % kSlots) {
    const uint8_t slot = kTable.Slots[s];
    if (slot == 0) return {};
    const TEntry& e = kEntries[slot - 1];
    if (e.Name.size() == Tag.size() && std::memcmp(e.Name.data(), Tag.data(), Tag.size() * sizeof(char16_t)) == 0)
      return {e.Id, e.Flags};
  }
}

}  // namespace vyk
