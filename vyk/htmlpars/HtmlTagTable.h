// The HTML tag names the tree builder's rules name, each with the lists it belongs
// to, so that a rule tests an id or a bit instead of comparing names one by one.
// Names compare exactly (the parser passes them lower-cased).
#pragma once

#include <cstdint>
#include <string_view>

namespace vyk {

enum THtTagId : uint8_t {
  tagUnknown,
  tagA, tagAddress, tagArea, tagArticle, tagAside, tagB, tagBase, tagBasefont, tagBgsound, tagBig,
  tagBlockquote, tagBody, tagBr, tagCaption, tagCenter, tagCircle, tagClippath, tagCode, tagCol,
  tagColgroup, tagDd, tagDefs, tagDetails, tagDir, tagDiv, tagDl, tagDt, tagEllipse, tagEm, tagEmbed,
  tagFieldset, tagFigcaption, tagFigure, tagFont, tagFooter, tagForeignobject, tagForm, tagFrame, tagG,
  tagH1, tagH2, tagH3, tagH4, tagH5, tagH6, tagHead, tagHeader, tagHgroup, tagHr, tagHtml, tagI,
  tagIframe, tagImage, tagImg, tagInput, tagIsindex, tagKeygen, tagLi, tagLine, tagLineargradient,
  tagLink, tagMenu, tagMeta, tagNav, tagNobr, tagNoembed, tagNoframes, tagNoscript, tagOl, tagOptgroup,
  tagOption, tagP, tagParam, tagPath, tagPlaintext, tagPolygon, tagPolyline, tagPre, tagRadialelement,
  tagRadialgradient, tagRect, tagS, tagScript, tagSection, tagSmall, tagSource, tagSpan, tagStop,
  tagStrike, tagStrong, tagStyle, tagSummary, tagSvg, tagSwitch, tagSymbol, tagTable, tagTbody, tagTd,
  tagTemplate, tagText, tagTextarea, tagTfoot, tagTh, tagThead, tagTitle, tagTr, tagTrack, tagTspan,
  tagTt, tagU, tagUl, tagUse, tagWbr, tagXmp,
  tagCount
};

// The lists of the tree builder's rules.
enum THtTagFlag : uint16_t {
  // Void in every mode, and only in browser mode.
  tfVoid = 1 << 0,
  tfBrowserVoid = 1 << 1,
  // Formatting elements re-opened after a misnested end tag.
  tfFormat = 1 << 2,
  // Only meaningful inside svg.
  tfSvgOnly = 1 << 3,
  // May stand in a head.
  tfHeadContent = 1 << 4,
  // Blocks whose start closes an open p.
  tfClosesP = 1 << 5,
  // Elements whose text is raw.
  tfRawContainer = 1 << 6,
  // td, th, tr, table, tbody, thead, colgroup: a walk that does not cross tables stops here.
  tfTableBarrier = 1 << 7,
};

struct THtTagInfo {
  THtTagId Id = tagUnknown;
  uint16_t Flags = 0;
  bool Has(THtTagFlag F) const { return (Flags & F) != 0; }
};

THtTagInfo HtTagInfo(std::u16string_view Tag);

}  // namespace vyk
