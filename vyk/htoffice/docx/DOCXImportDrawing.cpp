// The HTML import's pictures: an img's encoded bytes, an svg element's markup and a
// group of absolutely positioned boxes become DrawingML pictures (markup through the
// image converter's EMF renderer). A picture keeps its laid-out size where it has one,
// and is fitted to the page's content box or to its table cell otherwise.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXImportHTML.h"
#include "vyk/htoffice/docx/DOCXImportPicture.h"
#include "vyk/htoffice/docx/DOCXImportWidth.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

int32_t RoundPx(double X) {
  if (!std::isfinite(X)) return 0;
  return static_cast<int32_t>(std::clamp(HtRoundHalfEven(X), -2147483648.0, 2147483647.0));
}

TMeasure MeasureOf(TStyledHTMLNode* E, void (TBaseElementStyle::*Read)(TMeasure&)) {
  TMeasure m;
  m.Init(E->BaseStyle());
  if (E->BaseStyle()) (E->BaseStyle()->*Read)(m);
  return m;
}

TMeasure WidthOf(TStyledHTMLNode* E) { return MeasureOf(E, &TBaseElementStyle::Width); }
TMeasure MaxWidthOf(TStyledHTMLNode* E) { return MeasureOf(E, &TBaseElementStyle::MaxWidth); }

TFloat FloatOf(const TStyledHTMLNode* E) { return E->BaseStyle() ? E->BaseStyle()->Float() : fNone; }

// The picture of an img element; none for other elements and empty ones.
THtImage* ImageOf(TStyledHTMLNode* E) {
  TImageElement* img = TImageElement::AsImageElement(E);
  return img ? img->HI : nullptr;
}

// The extension a picture of Image's kind is named with.
String PictureExtension(THtImage* Image) {
  switch (Image->ImageFormat) {
    case ifMetafile: return MetafileExtension(Image);
    case ifJPEG: return u"jpg";
    case ifPNG: return u"png";
    case ifGIF: return u"gif";
    case ifSVG: return u"emf";
    case ifTIFF: return u"tiff";
    default: return u"bmp";
  }
}

// Markup as an EMF picture of Width by Height; empty without a converter.
THtBytes MarkupToEmf(const String& Markup, int32_t& Width, int32_t& Height) {
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (!converter) return {};
  return converter->SVGtoEMF(nullptr, Markup, Width, Height);
}

String TextOfBytes(const THtBytes& Bytes) {
  std::string text(Bytes.begin(), Bytes.end());
  return platform::Utf8ToString(text);
}

// "image" + the next relationship id + "." + Extension.
String PictureName(TDOCXDocument* Doc, const String& Extension) {
  return u"image" + Doc->DocumentRels->GenRelID() + u"." + Extension;
}

// A new drawing in the run S.C, inline or anchored by the element's float.
TDOCXDrawingNode* AddFloatDrawing(TDocxImportCall& S, TFloat Float) {
  auto* drawing = dynamic_cast<TDOCXDrawingNode*>(S.C->Add(u"w:drawing"));
  if (!drawing) return nullptr;
  drawing->EnsureAnchorContainer(Float == fNone);
  drawing->SetAnchorPosition(Float == fLeft ? 1 : Float == fRight ? 2 : 0);
  return drawing;
}

// A left float has the text on its right, a right float on its left.
void WrapByFloat(TDOCXDrawingNode* Drawing, TFloat Float) {
  if (Float == fLeft) Drawing->SetWrapSide(2);
  if (Float == fRight) Drawing->SetWrapSide(1);
}

// The paragraph a positioned picture goes in: C when it is an empty paragraph, else a
// new one at the end of the body.
THtXMLNode* PositionedParagraph(TDOCXDocument* Doc, THtXMLNode* C) {
  if (auto* para = dynamic_cast<TDOCXPNode*>(C); para && para->IsEmpty()) return para;
  THtXMLNode* body = Doc->BodyNode();
  if (!body) return nullptr;
  THtXMLNode* para = body->Add(u"w:p");
  para->Add(u"w:pPr");
  return para;
}

// A picture anchored at the page's corner, above the text and free to overlap.
void AddPagePicture(TDOCXDocument* Doc, THtXMLNode* C, const String& Extension, const THtBytes& Bytes, int32_t W,
                    int32_t H) {
  THtXMLNode* para = PositionedParagraph(Doc, C);
  if (!para) return;
  auto* drawing = dynamic_cast<TDOCXDrawingNode*>(para->Add(u"w:r/w:drawing"));
  if (!drawing) return;
  drawing->EnsureAnchorContainer(false);
  drawing->SetAnchorPosition(0);
  drawing->AddPicture(PictureName(Doc, Extension), Bytes, TRectF{0, 0, float(W), float(H)});
  if (THtXMLNode* anchor = drawing->NodebyName(u"wp:anchor")) {
    anchor->SetAttr(u"relativeHeight", u"2");
    anchor->SetAttr(u"allowOverlap", u"1");
  }
}

// Tab, line feed, carriage return, space and no-break space only.
bool IsBlankMarkup(std::u16string_view Text) {
  for (char16_t c : Text)
    if (c != u'\t' && c != u'\n' && c != u'\r' && c != u' ' && c != 0xA0) return false;
  return true;
}

bool IsPassedOver(std::u16string_view Tag) {
  for (std::u16string_view t : {u"table", u"tr", u"td", u"th", u"tbody", u"thead", u"tfoot", u"colgroup", u"col",
                                u"caption"})
    if (Tag == t) return true;
  return false;
}

}  // namespace

bool PercentChainResolvable(TStyledHTMLNode* E) {
  if (IsRelativeBelowFull(MaxWidthOf(E))) return false;
  for (THtNode* n = E->Parent(); n; n = n->Parent()) {
    TStyledHTMLNode* a = HtAsStyledNode(n);
    if (!a || a->Tag() == u"html") return true;
    if (IsPassedOver(a->Tag())) continue;
    const TDisplayStyle d = DocxImportDisplay(a);
    if (d != dsInline && d != dsBlock && d != dsInlineBlock && d != dsListItem) return false;
    if (FloatOf(a) != fNone) return false;
    const TElementPosition p = a->BaseStyle() ? a->BaseStyle()->Position() : epStatic;
    if (p == epAbsolute || p == epFixed) return false;
    const TMeasure width = WidthOf(a);
    if (IsSpecifiedRelative(width) && PercentValue(width) == 0) return false;
    if (IsRelativeBelowFull(MaxWidthOf(a))) return false;
  }
  return true;
}

void TDOCXDocument::FitImportedPicture(TStyledHTMLNode* E, int32_t NW, int32_t NH, int32_t& W, int32_t& H) {
  TMeasure width = WidthOf(E);
  // 1.
  const bool laidOut = W > 0 && H > 0;
  if (laidOut && !(PercentValue(width) > 0 && PercentChainResolvable(E))) return;
  const int32_t w0 = W, h0 = H;
  // 2.
  TMeasure height = MeasureOf(E, &TBaseElementStyle::Height);
  TMeasure maxWidth = MaxWidthOf(E);
  TMeasure maxHeight = MeasureOf(E, &TBaseElementStyle::MaxHeight);
  const int32_t cw = FixedPx(width), ch = FixedPx(height), mw = FixedPx(maxWidth), mh = FixedPx(maxHeight);
  const bool zero = IsFixedZero(width) || IsFixedZero(height) || IsFixedZero(maxWidth) || IsFixedZero(maxHeight);
  // 3. The page's content box.
  const THtXMLNode* body = BodyNode();
  const THtXMLNode* margins = body ? body->NodebyName(u"w:sectPr/w:pgMar") : nullptr;
  const auto margin = [margins](std::u16string_view Side) -> int64_t {
    return margins ? std::max<int64_t>(0, DocxImportWholeNumber(margins->GetAttribute(Side), 0)) : 0;
  };
  int64_t pw = int64_t(PageWidthPx()) - (margin(u"w:left") + margin(u"w:right")) / 15;
  int64_t ph = int64_t(PageHeightPx()) - (margin(u"w:top") + margin(u"w:bottom")) / 15;
  if (pw < 100) pw = 0;
  if (ph < 100) ph = 0;
  // 4. The cell's width.
  double v = 0;
  if (pw > 0) {
    v = CellAvailableWidth(E, double(pw));
    if (v > 0 && v < double(pw)) pw = std::max(1, RoundPx(v));
  }
  // 5. The percentage.
  if (pw > 0 && IsSpecifiedRelative(width)) {
    const double a = PercentValue(width);
    if (a > 0 && a < 100) pw = std::max(1, RoundPx(double(pw) * a / 100));
  }
  // 6.
  if (!laidOut) {
    PictureExtent(W, H, cw, ch, NW, NH, mw, mh, double(pw), double(ph), zero, IsSpecifiedRelative(width));
    return;
  }
  // 7. A laid-out picture in a cell only grows, to its share of the cell.
  if (v > 0 && !zero) {
    int32_t w1 = 0, h1 = ch > 0 ? h0 : 0;
    PictureExtent(w1, h1, cw, ch, NW, NH, mw, mh, double(pw), double(ph), false, true);
    if (w1 > w0) {
      W = w1;
      H = h1;
    }
  }
}

void TDOCXDocument::FitImportedSvg(TStyledHTMLNode* E, int32_t& W, int32_t& H) {
  if (W > 0 && H > 0) return;
  int32_t nw = 0, nh = 0;
  SvgIntrinsicSize(E, nw, nh);
  FitImportedPicture(E, nw, nh, W, H);
}

bool ImportPictureStep(TDocxImportCall& S) {
  // 1. and 2.
  EnsureImportRun(S);
  THtImage* image = ImageOf(S.E);
  if (!image) return true;
  // 3. A picture that does not build is left out.
  try {
    // 4.
    THtBytes bytes = image->AsBytes();
    if (bytes.empty() || !ImportableImage(image) || !S.Doc->DocumentRels) return false;
    // 6. and 7.
    const TFloat side = FloatOf(S.E);
    const String extension = PictureExtension(image);
    int32_t w = RoundPx(S.E->CalcWidth()), h = RoundPx(S.E->CalcHeight());
    S.Doc->FitImportedPicture(S.E, image->Width, image->Height, w, h);
    // 8.
    if (image->ImageFormat == ifSVG) {
      bytes = MarkupToEmf(TextOfBytes(bytes), w, h);
      if (bytes.empty()) return false;
    }
    // 5., 9. and 10.
    TDOCXDrawingNode* drawing = AddFloatDrawing(S, side);
    if (!drawing) return false;
    drawing->AddPicture(PictureName(S.Doc, extension), bytes, TRectF{0, 0, float(w), float(h)});
    WrapByFloat(drawing, side);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
  }
  return true;
}

void ImportDrawingStep(TDocxImportCall& S) {
  try {
    // 1. to 3.
    EnsureImportRun(S);
    int32_t w = RoundPx(S.E->CalcWidth()), h = RoundPx(S.E->CalcHeight());
    S.Doc->FitImportedSvg(S.E, w, h);
    if (!S.Doc->DocumentRels) return;
    const THtBytes emf = MarkupToEmf(S.E->OuterHTML(), w, h);
    // Deliberately a drawing the converter gave nothing for is left out.
    if (emf.empty()) return;
    // 4. to 6.
    const TFloat side = FloatOf(S.E);
    TDOCXDrawingNode* drawing = AddFloatDrawing(S, side);
    if (!drawing) return;
    drawing->AddPicture(PictureName(S.Doc, u"emf"), emf, TRectF{0, 0, float(w), float(h)});
    WrapByFloat(drawing, side);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
  }
}

void TDOCXDocument::ImportPositionedRun(TStyledHTMLNode* E, THtXMLNode* C, int32_t& I) {
  TStyledHTMLNode* x = HtAsStyledNode(E->GetNode(I));
  if (!x || !DocumentRels) {
    ++I;
    return;
  }
  if (x->Tag() == u"img") {
    // 1. to 3.
    THtImage* image = ImageOf(x);
    ++I;
    if (!image || !ImportableImage(image)) return;
    int32_t w = RoundPx(x->CalcWidth()), h = RoundPx(x->CalcHeight());
    FitImportedPicture(x, image->Width, image->Height, w, h);
    THtBytes bytes = image->AsBytes();
    if (image->ImageFormat == ifSVG) bytes = MarkupToEmf(TextOfBytes(bytes), w, h);
    if (bytes.empty()) return;
    AddPagePicture(this, C, PictureExtension(image), bytes, w, h);
    return;
  }
  // 1. The group's bounding box, which holds the page's origin.
  float left = 0, top = 0, right = 0, bottom = 0;
  String markup;
  int32_t j = I;
  for (; j < E->Count(); ++j) {
    TStyledHTMLNode* child = HtAsStyledNode(E->GetNode(j));
    if (!child) break;
    // Deliberately a text child's own text: its inner HTML is always empty, which took
    // every text after a positioned box into the group, where nothing drew it.
    if (child->IsText() && IsBlankMarkup(child->InnerText())) continue;
    if (child->IsText() || !child->BaseStyle() || child->BaseStyle()->Position() != epAbsolute) break;
    const TRectF& r = child->OuterRect;
    left = std::min(left, r.Left);
    top = std::min(top, r.Top);
    right = std::max(right, r.Right);
    bottom = std::max(bottom, r.Bottom);
    markup += child->OuterHTML();
  }
  // 2. to 4.
  int32_t w = RoundPx(double(right) - left), h = RoundPx(double(bottom) - top);
  I = j;
  if (w <= 0 || h <= 0) return;
  const THtBytes emf = MarkupToEmf(markup, w, h);
  if (emf.empty()) return;
  AddPagePicture(this, C, u"emf", emf, w, h);
}

}  // namespace vyk
