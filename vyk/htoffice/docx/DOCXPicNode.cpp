#include "vyk/htoffice/docx/DOCXPicNode.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXAlternateNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXWordShapeTransforms.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXPicNode, TDOCXWordShapeNode);

namespace {

int32_t RoundEven(double X) {
  if (!std::isfinite(X)) return 0;
  return static_cast<int32_t>(std::clamp(HtRoundHalfEven(X), -2147483648.0, 2147483647.0));
}

bool EndsWithNoCase(const String& Text, std::u16string_view Tail) {
  return Text.size() >= Tail.size() && platform::SameText(std::u16string_view(Text).substr(Text.size() - Tail.size()), Tail);
}

// One axis of a crop: the clipped length Size grows to the whole source's and Start
// and End become pixels. An axis whose cuts reach the whole picture is not cropped:
// dividing by what is left would give a negative or endless size.
void CropAxis(int32_t& Size, float& Start, float& End) {
  const double kept = 100.0 - double(Start) - End;
  if (kept <= 0) {
    Start = End = 0;
    return;
  }
  const double s = Size * 100.0 / kept;
  Start = float(Start * s / 100);
  End = float(End * s / 100);
  Size = RoundEven(Size + HtRoundHalfEven(double(Start) + End));
}

// The picture's pic:blipFill: its own, else the one of the branch an alternate content
// child writes (older files keep two fills there, one for a Mac drawing feature).
const THtXMLNode* BlipFill(const TDOCXPicNode& Pic) {
  if (const THtXMLNode* fill = Pic.NodebyName(u"pic:blipFill")) return fill;
  for (int32_t i = 0; i < Pic.Count(); ++i)
    if (auto* alternate = dynamic_cast<TDOCXAlternateNode*>(Pic.GetNode(i)))
      if (const THtXMLNode* fill = alternate->WrittenBranch()->NodebyName(u"pic:blipFill")) return fill;
  return nullptr;
}

}  // namespace

String TDOCXPicNode::ElementPrefix() { return u"pic:"; }

bool TDOCXPicNode::StoryGroupPic() {
  return InGroup() && (InHeader() || InFooter()) && !UpTo(u"w:tc") && !UpTo(u"w:txbxContent");
}

TPictureCrop TDOCXPicNode::CropPercent() {
  TPictureCrop crop;
  ReadSrcRect(BlipFill(*this), crop);
  return crop;
}

String TDOCXPicNode::EmbedId() {
  const THtXMLNode* fill = BlipFill(*this);
  const THtXMLNode* blip = fill ? fill->NodebyName(u"a:blip") : nullptr;
  return blip ? blip->GetAttribute(u"r:embed") : String();
}

int32_t TDOCXPicNode::PictureRotationBox() {
  for (THtNode* up = Parent(); up; up = up->Parent()) {
    if (platform::SameText(up->Tag(), u"wpg:wgp") || platform::SameText(up->Tag(), u"wpg:grpSp"))
      return PictureRotationMode(false, false, true, DocxCompatibilityMode(OwnerDocument()));
    if (auto* drawing = dynamic_cast<TDOCXDrawingNode*>(up)) return drawing->FRotationMode;
  }
  return 0;
}

void TDOCXPicNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  // 1. and 2.
  const TRectF rect = ShapeRect();
  int32_t left = RoundEven(rect.Left), top = RoundEven(rect.Top);
  int32_t w = RoundEven(double(rect.Right) - rect.Left), h = RoundEven(double(rect.Bottom) - rect.Top);
  const THtStroke stroke = BorderStyle();
  if (CustomGeometry()) {
    left -= RoundEven(stroke.Width / 2);
    top -= RoundEven(stroke.Width / 2);
  }
  // 3.
  const int32_t rotation = Rotation();
  const bool flipH = FlipHorizontal(), flipV = FlipVertical();
  int32_t mode = 0;
  if (rotation != 0 && !flipH && !flipV) mode = PictureRotationBox();
  const bool rotBox = mode != 0;
  // 4. A metafile is drawn as svg.
  const String id = EmbedId();
  const String target = doc ? doc->RelationTarget(id) : String();
  if (EndsWithNoCase(target, u".emf") || EndsWithNoCase(target, u".wmf")) {
    String path;
    const THtBytes bytes = doc->RelationPicture(id, path);
    Out.Add(THtEMFImage::EmfBytesToSvg(bytes, TRect{0, 0, w, h}, u"", !doc->Images));
    return;
  }
  // 5. The clipping box of a crop holds the whole picture, shifted.
  TPictureCrop crop = CropPercent();
  const bool cropped = crop.Left != 0 || crop.Top != 0 || crop.Right != 0 || crop.Bottom != 0;
  if (cropped) {
    const int32_t w0 = w, h0 = h;
    Out.Add(rotBox ? u"<div style=\"position:absolute;overflow:hidden;"
                   : u"<div style=\"position:absolute;max-width:100%;max-height:100%;overflow:hidden;");
    if (w != 0) {
      Out.Add(u"width:").Add(w).Add(u"px;");
      CropAxis(w, crop.Left, crop.Right);
    }
    if (h != 0) {
      Out.Add(u"height:").Add(h).Add(u"px;");
      CropAxis(h, crop.Top, crop.Bottom);
    }
    left = RoundEven(double(left) - RoundEven(crop.Left));
    top = RoundEven(double(top) - RoundEven(crop.Top));
    if (rotBox) Out.Add(PictureRotateCss(rotation, w0, h0, mode));
    Out.Add(u"\">");
  }
  // 6. and 7.
  Out.Add(rotation != 0 || StoryGroupPic() ? u"<img alt=\"\" style=\"position: absolute;"
                                           : u"<img alt=\"\" style=\"position: relative;");
  Out.Add(u"left: ").Add(left).Add(u"px; top: ").Add(top).Add(u"px; width: ").Add(w).Add(u"px; height:").Add(h).Add(
      u"px;");
  if (rotation != 0 && (flipH || flipV))
    Out.Add(PictureFlipRotateCss(flipH, flipV, rotation, w, h));
  else if (flipH && flipV)
    Out.Add(u"transform: scale(-1, -1);");
  else if (flipH)
    Out.Add(u"transform: scale(-1, 1);");
  else if (flipV)
    Out.Add(u"transform: scale(1, -1);");
  else if (rotation != 0 && !(rotBox && cropped))
    Out.Add(PictureRotateCss(rotation, w, h, mode));
  // 8. and 9.
  if (!stroke.IsNone()) Out.Add(u"border: ").Add(stroke.CssBorder()).Add(u";");
  Out.Add(u"\" loading=\"lazy\" src=\"");
  if (doc && doc->EmbedImages) {
    String path;
    Out.Add(u"data:image/bitmap;base64,").Add(HtBase64Encode(doc->RelationPicture(id, path)));
  } else if (doc) {
    Out.Add(HtEscapeHTML(doc->ImageUrlPrefix + target));
  }
  Out.Add(u"\"/>");
  // 10.
  if (cropped) Out.Add(u"</div>");
}

}  // namespace vyk
