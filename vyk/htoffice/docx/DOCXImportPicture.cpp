// Pictures of the HTML import built into the document: the drawing's container, its
// position and wrapping, the DrawingML picture with its media part, content type and
// relationship; and the tests and measures of DOCXImportPicture.h.
#include "vyk/htoffice/docx/DOCXImportPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "vyk/htcanvas/Image.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXPicNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr std::u16string_view kDrawingMainNs = u"http://schemas.openxmlformats.org/drawingml/2006/main";
// AddPicture writes this namespace twice: as the uri of a:graphicData, which tells a reader what
// kind of graphic follows, and as xmlns:pic on the picture inside it.
constexpr std::u16string_view kPictureNs = u"http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::u16string_view kImageRelType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// Pixels as EMU, in single precision, halves to even; 0 for what no EMU count holds.
String Emu(double Px) {
  // There are 9525 EMU to a pixel (914400 to the inch, 96 pixels to the inch), so 100 px give
  // 952500. A float holds whole numbers exactly up to 16777216, about 1761 px; larger results can
  // be off by a few EMU.
  const float emu = float(Px) * 9525.0f;
  const double rounded = HtRoundHalfEven(emu);
  // The range is tested before the cast, since casting a double that int64_t can't hold is
  // undefined. NaN and infinities end here too.
  if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e18) return u"0";
  return Decimal(static_cast<int64_t>(rounded));
}

// Clamping comes before the cast for the same reason as in Emu. NaN and infinities give 0, which
// PictureExtent then lifts to 1.
int32_t RoundPx(double X) {
  if (!std::isfinite(X)) return 0;
  return static_cast<int32_t>(std::clamp(HtRoundHalfEven(X), -2147483648.0, 2147483647.0));
}

bool SwitchIsOne(const char* Name) {
  const char* value = std::getenv(Name);
  return value && std::strcmp(value, "1") == 0;
}

bool StartsWith(const THtBytes& Bytes, std::initializer_list<uint8_t> Prefix) {
  // The length test must come first: std::equal reads as many bytes as the prefix has.
  return Bytes.size() >= Prefix.size() && std::equal(Prefix.begin(), Prefix.end(), Bytes.begin());
}

}  // namespace

// --- the drawing's container, position and wrapping

void TDOCXDrawingNode::EnsureAnchorContainer(bool Inline) {
  // The choice made here steers AddPicture later: it looks for wp:inline and treats the drawing as
  // anchored when there is none.
  if (Inline) {
    GetCreateNode(u"wp:inline");
    return;
  }
  THtXMLNode* anchor = GetCreateNode(u"wp:anchor");
  anchor->SetAttr(u"simplePos", u"0");
  anchor->SetAttr(u"allowOverlap", u"0");
  anchor->SetAttr(u"layoutInCell", u"1");
  anchor->SetAttr(u"locked", u"0");
  anchor->SetAttr(u"behindDoc", u"0");
  anchor->SetAttr(u"relativeHeight", u"251658240");
  // simplePos is both an attribute and a child of wp:anchor. The attribute's 0 says that the
  // child's coordinates are not used, but the schema still asks for the child, so it is written at
  // 0, 0.
  THtXMLNode* simple = DocxOrderedChild(anchor, u"wp:simplePos");
  simple->SetAttr(u"x", u"0");
  simple->SetAttr(u"y", u"0");
}

void TDOCXDrawingNode::SetAnchorPosition(int32_t Kind) {
  // A wp:inline has no position children, so an inline drawing is left alone. So is one with a
  // Kind outside 0 to 2, such as the 3 that FloatSide gives for a bottom float.
  if (IsInline() || Kind < 0 || Kind > 2) return;
  const auto text = [this](std::u16string_view Path, const String& Value) { DocxOrderedPath(this, Path)->SetValue(Value); };
  const auto from = [this](std::u16string_view Path, std::u16string_view Value) {
    DocxOrderedPath(this, Path)->SetAttr(u"relativeFrom", Value);
  };
  // Kind 0 pins the picture to the page's top left corner by offsets. Kinds 1 and 2 align it in
  // the left or right margin and measure its height from the line. The schema takes either
  // wp:posOffset or wp:align in a position, not both.
  if (Kind == 0) {
    text(u"wp:anchor/wp:positionH/wp:posOffset", u"0");
    from(u"wp:anchor/wp:positionH", u"page");
    from(u"wp:anchor/wp:positionV", u"page");
  } else {
    text(u"wp:anchor/wp:positionH/wp:align", Kind == 1 ? u"left" : u"right");
    from(u"wp:anchor/wp:positionH", Kind == 1 ? u"leftMargin" : u"rightMargin");
    from(u"wp:anchor/wp:positionV", u"line");
  }
  text(u"wp:anchor/wp:positionV/wp:posOffset", u"0");
}

void TDOCXDrawingNode::SetWrapSide(int32_t Kind) {
  std::u16string_view side;
  switch (Kind) {
    case 1: side = u"left"; break;
    case 2: side = u"right"; break;
    case 3: side = u"bothSides"; break;
    // Leaves before DocxOrderedPath is called, so an unknown Kind adds no wp:wrapSquare to the
    // drawing.
    default: return;
  }
  DocxOrderedPath(this, u"wp:anchor/wp:wrapSquare")->SetAttr(u"wrapText", side);
}

int32_t TDOCXDrawingNode::FloatSide() {
  // The order decides when several flags are set: right wins over left, and left over bottom.
  // AddPicture wraps text beside the picture for 1 and 2, and above and below it for 3 and 0.
  if (FloatRight()) return 2;
  if (FloatLeft()) return 1;
  if (FloatBottom()) return 3;
  return 0;
}

// --- the picture

TDOCXPicNode* TDOCXDrawingNode::AddPicture(const String& AName, const THtBytes& Data, const TRectF& R) {
  TDOCXDocument* doc = OwnerDocument();
  // Tested before the drawing is touched, so a null answer from here leaves no half-built
  // container behind.
  if (!doc || !doc->DocumentRels) return nullptr;
  // 1. The relationship id; the drawing's ids are its number.
  const String id = doc->DocumentRels->GenRelID();
  // Drops the three letters in front of the number: "rId7" gives "7". The min keeps substr from
  // throwing on a shorter id, which gives an empty text instead.
  const String docId = id.substr(std::min<size_t>(3, id.size()));
  // 2. to 6. The container.
  THtXMLNode* container = NodebyName(u"wp:inline");
  const bool anchored = container == nullptr;
  if (anchored) container = GetCreateNode(u"wp:anchor");
  for (std::u16string_view side : {u"distL", u"distR", u"distB", u"distT"}) container->SetAttr(side, u"0");
  // Both texts are used again for a:ext below, so the container and the picture's shape state the
  // same size. A rectangle from 10 to 110 is 100 px wide and gives cx 952500.
  const String cx = Emu(double(R.Right) - R.Left), cy = Emu(double(R.Bottom) - R.Top);
  // The schema fixes the order of the container's children, hence DocxOrderedChild here and for
  // the later children rather than a plain Add.
  THtXMLNode* extent = DocxOrderedChild(container, u"wp:extent");
  extent->SetAttr(u"cx", cx);
  extent->SetAttr(u"cy", cy);
  THtXMLNode* effect = DocxOrderedChild(container, u"wp:effectExtent");
  for (std::u16string_view side : {u"r", u"b", u"t", u"l"}) effect->SetAttr(side, u"0");
  // An anchor has to name one way of wrapping, while wp:inline has no such child. A left or right
  // float gets wp:wrapSquare, the element on which SetWrapSide sets the side.
  if (anchored) {
    const int32_t side = FloatSide();
    DocxOrderedChild(container, side == 1 || side == 2 ? u"wp:wrapSquare" : u"wp:wrapTopAndBottom");
  }
  THtXMLNode* docPr = DocxOrderedChild(container, u"wp:docPr");
  docPr->SetAttr(u"id", docId);
  docPr->SetAttr(u"name", AName);
  // 7. The frame and the graphic.
  THtXMLNode* locks = DocxOrderedChild(container, u"wp:cNvGraphicFramePr")->Add(u"a:graphicFrameLocks");
  locks->SetAttr(u"noChangeAspect", u"1");
  // The prefix is declared here and again on a:graphic because the two stand in separate branches
  // of the container, and neither declaration reaches the other.
  locks->SetAttr(u"xmlns:a", kDrawingMainNs);
  THtXMLNode* graphic = DocxOrderedChild(container, u"a:graphic");
  graphic->SetAttr(u"xmlns:a", kDrawingMainNs);
  THtXMLNode* data = graphic->Add(u"a:graphicData");
  data->SetAttr(u"uri", kPictureNs);
  THtXMLNode* pic = data->Add(u"pic:pic");
  pic->SetAttr(u"xmlns:pic", kPictureNs);
  // 8. The media part, its content type and relationship.
  if (THtFileCatalogItem* item = doc->AddCatalogItem(u"word/media/" + AName, nullptr, 1)) item->Data = Data;
  doc->AddContentTypeDefault(AName);
  // The target is relative to the word folder, so the part word/media/x.png is named media/x.png.
  // The id must be the one that a:blip embeds below, or the picture finds no data.
  doc->DocumentRels->AddRelation(kImageRelType, u"media/" + AName, id);
  // 9. The picture's properties.
  THtXMLNode* cNvPr = pic->Add(u"pic:nvPicPr/pic:cNvPr");
  cNvPr->SetAttr(u"id", docId);
  cNvPr->SetAttr(u"name", AName);
  // Adding a path answers its last node, so cNvPr's parent is pic:nvPicPr and the new element
  // becomes its sibling there.
  cNvPr->XMLParent()->Add(u"pic:cNvPicPr");
  THtXMLNode* fill = pic->Add(u"pic:blipFill");
  fill->Add(u"a:blip")->SetAttr(u"r:embed", id);
  // An empty a:srcRect crops nothing, and a:fillRect without insets stretches the image over the
  // whole shape.
  fill->Add(u"a:srcRect");
  fill->Add(u"a:stretch/a:fillRect");
  THtXMLNode* spPr = pic->Add(u"pic:spPr");
  THtXMLNode* xfrm = spPr->Add(u"a:xfrm");
  THtXMLNode* off = xfrm->Add(u"a:off");
  off->SetAttr(u"x", Emu(R.Left));
  off->SetAttr(u"y", Emu(R.Top));
  THtXMLNode* ext = xfrm->Add(u"a:ext");
  ext->SetAttr(u"cx", cx);
  ext->SetAttr(u"cy", cy);
  THtXMLNode* geometry = spPr->Add(u"a:prstGeom");
  geometry->SetAttr(u"prst", u"rect");
  geometry->Add(u"a:avLst");
  // 10. An anchored picture keeps its own size, not one relative to the page.
  if (THtXMLNode* anchor = NodebyName(u"wp:anchor")) {
    THtXMLNode* relH = DocxOrderedChild(anchor, u"wp14:sizeRelH");
    relH->SetAttr(u"relativeFrom", u"page");
    relH->GetCreateNode(u"wp14:pctWidth")->SetValue(u"0");
    THtXMLNode* relV = DocxOrderedChild(anchor, u"wp14:sizeRelV");
    relV->SetAttr(u"relativeFrom", u"page");
    relV->GetCreateNode(u"wp14:pctHeight")->SetValue(u"0");
  }
  // The drawing is complete by now; a null answer here means just that the node made for pic:pic
  // is of another class.
  return dynamic_cast<TDOCXPicNode*>(pic);
}

// --- tests and measures

String MetafileExtension(THtImage* Image) {
  if (!Image) return u"emf";
  const THtBytes bytes = Image->AsBytes();
  // A placeable metafile is told by its four-byte key, a plain one by a header whose first word is
  // 1 or 2 and whose second is 9, low byte first.
  if (bytes.size() > 3 && (StartsWith(bytes, {0xD7, 0xCD, 0xC6, 0x9A}) || StartsWith(bytes, {0x01, 0x00, 0x09, 0x00}) ||
                           StartsWith(bytes, {0x02, 0x00, 0x09, 0x00})))
    return u"wmf";
  return u"emf";
}

bool ImportableImage(THtImage* Image) {
  if (!Image) return true;
  // Either switch turns the content test off.
  if (SwitchIsOne("ZV_NO_DOCXIMAGEMAGIC") || SwitchIsOne("ZV_NO_NETIMGMARKUP")) return true;
  // A format already detected is enough, and the bytes are fetched for images without one. Empty
  // data fails before the detectors are asked.
  if (Image->ImageFormat != ifNone) return true;
  const THtBytes bytes = Image->AsBytes();
  return !bytes.empty() && (THtImage::IsImageData(bytes) || THtImage::IsWEBP(bytes) || THtImage::IsMetafile(bytes));
}

void PictureExtent(int32_t& Width, int32_t& Height, double StyleWidth, double StyleHeight, double NaturalWidth,
                   double NaturalHeight, double MaxWidth, double MaxHeight, double AvailableWidth,
                   double AvailableHeight, bool OneByOne, bool KeepHeight) {
  if (OneByOne) {
    Width = Height = 1;
    return;
  }
  double w = Width, h = Height;
  // 1. to 4.
  const bool keepH = !(w > 0) && h > 0 && KeepHeight;
  // keepH has to be settled before this line, which may fill in the missing width. The negated
  // tests treat NaN like 0 and negative sizes: as not given.
  if (!(w > 0)) w = StyleWidth;
  if (!(h > 0)) h = StyleHeight;
  const bool natural = NaturalWidth > 0 && NaturalHeight > 0;
  if (!(w > 0) && !(h > 0)) {
    w = NaturalWidth;
    h = NaturalHeight;
  } else if (!(h > 0) && natural) {
    // One known side gives the other by the natural proportions: a width of 200 with a natural
    // size of 400 by 300 gives a height of 150.
    h = w * NaturalHeight / NaturalWidth;
  } else if (!(w > 0) && natural) {
    w = h * NaturalWidth / NaturalHeight;
  }
  // Without natural proportions the known side is used for both, making a square. With no size at
  // all the picture becomes 16 by 16.
  if (!(w > 0)) w = h;
  if (!(h > 0)) h = w;
  if (!(w > 0)) w = h = 16;
  // 5. The caps.
  const auto capWidth = [&](double Cap) {
    if (Cap > 0 && w > Cap) {
      // The height is scaled while w still holds the old width, which the factor needs. 800 by 600
      // with a cap of 400 becomes 400 by 300, or 400 by 600 when the height is kept.
      if (!keepH) h *= Cap / w;
      w = Cap;
    }
  };
  const auto capHeight = [&](double Cap) {
    if (Cap > 0 && h > Cap) {
      w *= Cap / h;
      h = Cap;
    }
  };
  // A cap can shrink a side but not enlarge one, so the limits applied earlier still hold after
  // the later ones. The height caps scale the width even when keepH is set.
  capWidth(MaxWidth);
  capHeight(MaxHeight);
  capWidth(AvailableWidth);
  capHeight(AvailableHeight);
  // 6.
  Width = std::max(1, RoundPx(w));
  // A thin picture can round to nothing: 1000 by 1 capped to a width of 100 has a height of 0.1,
  // which is lifted to 1.
  Height = std::max(1, RoundPx(h));
}

double SvgLengthPx(std::u16string_view Text) {
  String text = platform::LowerCase(HtTrim(Text));
  // "24PX" gives 24. A bare "px" keeps its letters and fails below, as does "24 px", whose blank
  // stays behind.
  if (text.size() > 2 && text.ends_with(u"px")) text.resize(text.size() - 2);
  if (text.empty()) return -1;
  for (char16_t c : text)
    if ((c < u'0' || c > u'9') && c != u'.') return -1;
  // Signs, exponents and other units were refused above, so "-5", "1e3" and "50%" don't get this
  // far.
  const double value = HtStrToFloat(text);
  if (!std::isfinite(value) || value > kMaxSvgLengthPx) return -1;
  return value;
}

void SvgIntrinsicSize(const THtNode* Svg, int32_t& Width, int32_t& Height) {
  double w = Svg ? SvgLengthPx(Svg->GetAttribute(u"width")) : -1;
  double h = Svg ? SvgLengthPx(Svg->GetAttribute(u"height")) : -1;
  // From here 0 means not given, so a width written as 0 is treated like a missing one.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  // The viewBox: at most four numbers between commas and blanks.
  double box[4] = {0, 0, 0, 0};
  int32_t count = 0;
  const String viewBox = Svg ? Svg->GetAttribute(u"viewBox") : String();
  for (size_t i = 0; i < viewBox.size() && count < 4;) {
    while (i < viewBox.size() && (viewBox[i] == u',' || viewBox[i] <= u' ')) ++i;
    const size_t start = i;
    while (i < viewBox.size() && viewBox[i] != u',' && viewBox[i] > u' ') ++i;
    // The test skips the empty token that trailing separators leave. "0,0 24 12" fills the box
    // with 0, 0, 24 and 12; a fifth number would not be read.
    if (i > start) box[count++] = HtStrToFloat(std::u16string_view(viewBox).substr(start, i - start));
  }
  // Fewer than four numbers count as no viewBox at all.
  const double vw = count == 4 ? box[2] : 0, vh = count == 4 ? box[3] : 0;
  const bool ratio = vw > 0 && vh > 0;
  double width, height;
  if (w > 0 || h > 0) {
    // The missing side follows the viewBox's proportions: a width of 48 with a box of 24 by 12
    // gives a height of 24.
    if (!(h > 0) && ratio) {
      width = w;
      height = w * vh / vw;
    } else if (!(w > 0) && ratio) {
      width = h * vw / vh;
      height = h;
    } else {
      width = w;
      height = h;
    }
  } else {
    width = vw;
    height = vh;
  }
  // Each side has its own default: a width of 48 without height or viewBox gives 48 by 150. A null
  // Svg ends at 300 by 150.
  Width = width > 0 ? RoundPx(width) : 300;
  Height = height > 0 ? RoundPx(height) : 150;
}

}  // namespace vyk
