#include "vyk/htoffice/docx/DOCXSchemaOrder.h"

#include <array>
#include <initializer_list>

#include "vyk/htutils/Colors.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// One sequence: the parent's tag, then its children in order. A name starting with "|"
// shares the rank of the name before it (a choice inside the sequence); "*" stands for
// any other content at that place (paragraphs in a cell, runs in a paragraph).
struct TSchemaSequence {
  std::u16string_view Parent;
  std::initializer_list<std::u16string_view> Children;
};

// The run properties in the sequence of the schema's first edition: later editions let
// them stand in any order, so this order is valid for every reader.
#define DOCX_RUN_PROPERTIES                                                                                         \
  u"w:rStyle", u"w:rFonts", u"w:b", u"w:bCs", u"w:i", u"w:iCs", u"w:caps", u"w:smallCaps", u"w:strike",           \
      u"w:dstrike", u"w:outline", u"w:shadow", u"w:emboss", u"w:imprint", u"w:noProof", u"w:snapToGrid",           \
      u"w:vanish", u"w:webHidden", u"w:color", u"w:spacing", u"w:w", u"w:kern", u"w:position", u"w:sz", u"w:szCs", \
      u"w:highlight", u"w:u", u"w:effect", u"w:bdr", u"w:shd", u"w:fitText", u"w:vertAlign", u"w:rtl", u"w:cs",    \
      u"w:em", u"w:lang", u"w:eastAsianLayout", u"w:specVanish", u"w:oMath"

const TSchemaSequence kSequences[] = {
    // 17.2: the document and its body.
    {u"w:document", {u"w:background", u"w:body"}},
    {u"w:body", {u"*", u"w:sectPr"}},
    // 17.3.1: paragraphs (CT_P, CT_PPrBase and CT_PPr).
    {u"w:p", {u"w:pPr", u"*"}},
    {u"w:pPr",
     {u"w:pStyle", u"w:keepNext", u"w:keepLines", u"w:pageBreakBefore", u"w:framePr", u"w:widowControl", u"w:numPr",
      u"w:suppressLineNumbers", u"w:pBdr", u"w:shd", u"w:tabs", u"w:suppressAutoHyphens", u"w:kinsoku", u"w:wordWrap",
      u"w:overflowPunct", u"w:topLinePunct", u"w:autoSpaceDE", u"w:autoSpaceDN", u"w:bidi", u"w:adjustRightInd",
      u"w:snapToGrid", u"w:spacing", u"w:ind", u"w:contextualSpacing", u"w:mirrorIndents", u"w:suppressOverlap",
      u"w:jc", u"w:textDirection", u"w:textAlignment", u"w:textboxTightWrap", u"w:outlineLvl", u"w:divId",
      u"w:cnfStyle", u"w:rPr", u"w:sectPr", u"w:pPrChange"}},
    {u"w:numPr", {u"w:ilvl", u"w:numId", u"w:numberingChange", u"w:ins"}},
    {u"w:pBdr", {u"w:top", u"w:left", u"w:bottom", u"w:right", u"w:between", u"w:bar"}},
    {u"w:tabs", {u"w:tab"}},
    // 17.3.2: runs (CT_R, CT_RPr; a paragraph mark's CT_ParaRPr starts with its revisions).
    {u"w:r", {u"w:rPr", u"*"}},
    {u"w:rPr", {u"w:ins", u"w:del", u"w:moveFrom", u"w:moveTo", DOCX_RUN_PROPERTIES, u"w:rPrChange"}},
    // 17.4: tables (CT_Tbl, CT_TblPrBase, CT_Row, CT_TblPrEx, CT_Tc, CT_TcPr).
    {u"w:tbl", {u"w:tblPr", u"w:tblGrid", u"*"}},
    {u"w:tblPr",
     {u"w:tblStyle", u"w:tblpPr", u"w:tblOverlap", u"w:bidiVisual", u"w:tblStyleRowBandSize", u"w:tblStyleColBandSize",
      u"w:tblW", u"w:jc", u"w:tblCellSpacing", u"w:tblInd", u"w:tblBorders", u"w:shd", u"w:tblLayout", u"w:tblCellMar",
      u"w:tblLook", u"w:tblCaption", u"w:tblDescription", u"w:tblPrChange"}},
    {u"w:tblGrid", {u"w:gridCol", u"w:tblGridChange"}},
    {u"w:tr", {u"w:tblPrEx", u"w:trPr", u"*"}},
    {u"w:tblPrEx",
     {u"w:tblW", u"w:jc", u"w:tblCellSpacing", u"w:tblInd", u"w:tblBorders", u"w:shd", u"w:tblLayout",
      u"w:tblCellMar", u"w:tblLook", u"w:tblPrExChange"}},
    {u"w:tc", {u"w:tcPr", u"*"}},
    {u"w:tcPr",
     {u"w:cnfStyle", u"w:tcW", u"w:gridSpan", u"w:hMerge", u"w:vMerge", u"w:tcBorders", u"w:shd", u"w:noWrap",
      u"w:tcMar", u"w:textDirection", u"w:tcFitText", u"w:vAlign", u"w:hideMark", u"w:headers", u"w:cellIns",
      u"w:cellDel", u"w:cellMerge", u"w:tcPrChange"}},
    {u"w:tblBorders", {u"w:top", u"w:start", u"w:left", u"w:bottom", u"w:end", u"w:right", u"w:insideH", u"w:insideV"}},
    {u"w:tcBorders",
     {u"w:top", u"w:start", u"w:left", u"w:bottom", u"w:end", u"w:right", u"w:insideH", u"w:insideV", u"w:tl2br",
      u"w:tr2bl"}},
    {u"w:tcMar", {u"w:top", u"w:start", u"w:left", u"w:bottom", u"w:end", u"w:right"}},
    {u"w:tblCellMar", {u"w:top", u"w:start", u"w:left", u"w:bottom", u"w:end", u"w:right"}},
    // 17.6: sections (CT_SectPr).
    {u"w:sectPr",
     {u"w:headerReference", u"|w:footerReference", u"w:footnotePr", u"w:endnotePr", u"w:type", u"w:pgSz", u"w:pgMar",
      u"w:paperSrc", u"w:pgBorders", u"w:lnNumType", u"w:pgNumType", u"w:cols", u"w:formProt", u"w:vAlign",
      u"w:noEndnote", u"w:titlePg", u"w:textDirection", u"w:bidi", u"w:rtlGutter", u"w:docGrid", u"w:printerSettings",
      u"w:sectPrChange"}},
    // 17.9: numbering (CT_AbstractNum, CT_Lvl, CT_Num).
    {u"w:numbering", {u"w:numPicBullet", u"w:abstractNum", u"w:num", u"w:numIdMacAtCleanup"}},
    {u"w:abstractNum",
     {u"w:nsid", u"w:multiLevelType", u"w:tmpl", u"w:name", u"w:styleLink", u"w:numStyleLink", u"w:lvl"}},
    {u"w:lvl",
     {u"w:start", u"w:numFmt", u"w:lvlRestart", u"w:pStyle", u"w:isLgl", u"w:suff", u"w:lvlText", u"w:lvlPicBulletId",
      u"w:legacy", u"w:lvlJc", u"w:pPr", u"w:rPr"}},
    {u"w:num", {u"w:abstractNumId", u"w:lvlOverride"}},
    // 20.4: pictures in the text (CT_Inline, CT_Anchor; Word writes the wp14 sizes last).
    {u"wp:inline", {u"wp:extent", u"wp:effectExtent", u"wp:docPr", u"wp:cNvGraphicFramePr", u"a:graphic"}},
    {u"wp:anchor",
     {u"wp:simplePos", u"wp:positionH", u"wp:positionV", u"wp:extent", u"wp:effectExtent", u"wp:wrapNone",
      u"|wp:wrapSquare", u"|wp:wrapTight", u"|wp:wrapThrough", u"|wp:wrapTopAndBottom", u"wp:docPr",
      u"wp:cNvGraphicFramePr", u"a:graphic", u"wp14:sizeRelH", u"wp14:sizeRelV"}},
    // 20.2: the picture (CT_Picture, CT_PictureNonVisual, CT_BlipFillProperties, CT_ShapeProperties).
    {u"pic:pic", {u"pic:nvPicPr", u"pic:blipFill", u"pic:spPr"}},
    {u"pic:nvPicPr", {u"pic:cNvPr", u"pic:cNvPicPr"}},
    {u"pic:blipFill", {u"a:blip", u"a:srcRect", u"a:tile", u"|a:stretch"}},
    {u"pic:spPr", {u"a:xfrm", u"a:custGeom", u"|a:prstGeom"}},
    {u"a:xfrm", {u"a:off", u"a:ext"}},
};

#undef DOCX_RUN_PROPERTIES

const TSchemaSequence* SequenceOf(std::u16string_view Parent) {
  for (const TSchemaSequence& s : kSequences)
    if (s.Parent == Parent) return &s;
  return nullptr;
}

}  // namespace

int32_t DocxSchemaRank(std::u16string_view Parent, std::u16string_view Child) {
  const TSchemaSequence* sequence = SequenceOf(Parent);
  if (!sequence) return kDocxNoSchemaSequence;
  int32_t rank = -1, wildcard = kDocxOutsideSchemaSequence;
  for (std::u16string_view name : sequence->Children) {
    const bool shared = name.starts_with(u'|');
    if (!shared) ++rank;
    if (shared) name.remove_prefix(1);
    if (name == Child) return rank;
    if (name == u"*") wildcard = rank;
  }
  return wildcard;
}

THtXMLNode* DocxOrderedChild(THtXMLNode* Parent, std::u16string_view Child) {
  if (!Parent) return nullptr;
  if (THtXMLNode* found = Parent->NodebyName(Child)) return found;
  THtXMLNode* node = Parent->Add(Child);
  const int32_t rank = DocxSchemaRank(Parent->Tag(), Child);
  if (rank < 0) return node;
  // The new child goes before the first one the sequence puts after it.
  for (int32_t i = 0; i + 1 < Parent->Count(); ++i) {
    if (DocxSchemaRank(Parent->Tag(), Parent->GetNode(i)->Tag()) <= rank) continue;
    Parent->Extract(node);
    Parent->InsertNode(i, node);
    break;
  }
  return node;
}

THtXMLNode* DocxOrderedPath(THtXMLNode* Parent, std::u16string_view Path) {
  THtXMLNode* node = Parent;
  while (node) {
    const size_t slash = Path.find(u'/');
    node = DocxOrderedChild(node, Path.substr(0, slash));
    if (slash == std::u16string_view::npos) break;
    Path.remove_prefix(slash + 1);
  }
  return node;
}

void SetDocxShading(THtXMLNode* Shd, uint32_t Color) {
  if (!Shd) return;
  Shd->SetAttr(u"w:val", u"clear");
  Shd->SetAttr(u"w:color", u"auto");
  Shd->SetAttr(u"w:fill", HtColorToHex6(Color));
}

}  // namespace vyk
