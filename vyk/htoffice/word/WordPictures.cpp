// The inline pictures of a Word 97 file: a picture character's PICF ([MS-DOC] 2.9.192) in
// the Data stream, the shape container and the OfficeArtFBSE with its blip after it
// ([MS-DOC] 2.9.158 PICFAndOfficeArtData). Metafiles become SVG, PICT pictures their
// HTML, bitmaps img elements, cropped ones inside a clipping div. Every size the PICF and
// the shape give is computed in doubles and held within kMaxPicturePx.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/PictHtml.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kFbse = 0xF007;
// mfpf.mm of a picture whose name follows the PICF.
constexpr uint16_t kMmShape = 0x66;
constexpr uint16_t kCropFromTop = 256;
constexpr uint16_t kCropFromBottom = 257;
constexpr uint16_t kCropFromLeft = 258;
constexpr uint16_t kCropFromRight = 259;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t LittleU16(const THtBytes& B, size_t At) { return B[At] | B[At + 1] << 8; }

// Round half to even, held within the picture limit: a lying PICF or crop gives a large
// picture, never an overflowing number.
int32_t ClampedRound(double X) {
  const double limit = TWordDocument::kMaxPicturePx;
  if (std::isnan(X)) return 0;
  return static_cast<int32_t>(HtRoundHalfEven(std::clamp(X, -limit, limit)));
}

}  // namespace

bool TWordDocument::HasDataStream() {
  return FDataStream || (Container && Container->IndexOf(u"Data") >= 0);
}

void TWordDocument::WriteInlinePicture(int32_t DataOffset) {
  if (DataOffset < 0 || !FNode || !HasDataStream()) return;
  platform::TMemoryStream& data = DataStream();
  const int64_t size = data.Size();
  const int64_t fc = DataOffset;
  if (fc + kPicfSize > size) return;
  data.Seek(fc, platform::SeekOrigin::Beginning);
  const THtBytes picf = ReadOfficeArtBytes(data, kPicfSize);
  if (static_cast<int64_t>(picf.size()) < kPicfSize) return;
  const uint32_t lcb = static_cast<uint32_t>(picf[0] | picf[1] << 8 | picf[2] << 16) | static_cast<uint32_t>(picf[3]) << 24;
  // A PICF that claims more than the stream holds, or less than itself, is no picture.
  const int64_t end = fc + lcb;
  if (lcb < kPicfSize || end > size) return;
  if (LittleU16(picf, 6) == kMmShape) {
    uint8_t nameLength = 0;
    if (!ReadU8(data, nameLength)) return;
    SkipToEnd(data, std::min<int64_t>(data.Position() + nameLength, end));
  }
  const int32_t dxaGoal = static_cast<int16_t>(LittleU16(picf, 28));
  const int32_t dyaGoal = static_cast<int16_t>(LittleU16(picf, 30));
  const int32_t mx = LittleU16(picf, 32);
  const int32_t my = LittleU16(picf, 34);

  TOfficeArtRecordHeader first;
  if (!ReadOfficeArtRecordHeader(data, end, first)) return;
  TOfficeArtShape* shape = nullptr;
  if (first.RecType == kSpContainer) {
    std::unique_ptr<TOfficeArtShape> read = ReadShape(data, first.End);
    shape = read.get();
    if (!FShapes) FShapes = std::make_unique<TOfficeArtShapes>(true);
    FShapes->Add(read.release());
    // With a picture after it, the picture is written below, not by the shape.
    if (end >= first.End + 8) {
      data.Seek(first.End, platform::SeekOrigin::Beginning);
      TOfficeArtRecordHeader next;
      shape->WordInlinePicture = ReadOfficeArtRecordHeader(data, end, next) && next.RecType == kFbse ? 1 : 0;
    }
    const String html = HtTrim(shape->AsHTML(this, &FShapeCounter, u"position: absolute;"));
    if (!html.empty()) FNode->AddHTML(u"<div style=\"position: relative\">" + html + u"</div>");
  }

  data.Seek(first.End, platform::SeekOrigin::Beginning);
  if (data.Position() >= end) return;
  TOfficeArtRecordHeader h;
  if (!ReadOfficeArtRecordHeader(data, end, h) || h.RecType != kFbse) return;
  FPictures.push_back(TWordPicture{&data, data.Position()});
  const size_t index = FPictures.size() - 1;
  TOfficeArtBse entry;
  TOfficeArtPicture picture;
  if (ReadOfficeArtBse(data, entry)) ReadBseBlip(entry, data, picture);
  if (picture.Data.empty()) {
    FPictures.pop_back();
    return;
  }

  const double w = TwipsToPx(dxaGoal);
  const double h2 = TwipsToPx(dyaGoal);
  double left = 0, top = 0, right = 0, bottom = 0;
  if (shape) {
    left = ClampedRound(OfficeArtFixedProperty(shape->Properties, kCropFromLeft) * w);
    top = ClampedRound(OfficeArtFixedProperty(shape->Properties, kCropFromTop) * h2);
    right = ClampedRound(OfficeArtFixedProperty(shape->Properties, kCropFromRight) * w);
    bottom = ClampedRound(OfficeArtFixedProperty(shape->Properties, kCropFromBottom) * h2);
  }
  const double fx = w > 0 && h2 > 0 ? (w - left - right) / w : 1;
  const double fy = w > 0 && h2 > 0 ? (h2 - top - bottom) / h2 : 1;
  // A negative goal is no size.
  const int32_t ow = std::max(ClampedRound(w * mx / 1000), 0);
  const int32_t oh = std::max(ClampedRound(h2 * my / 1000), 0);
  TRect crop;
  if (fx > 0 && fy > 0) {
    crop.Left = ClampedRound(left * mx / (fx * 1000));
    crop.Top = ClampedRound(top * my / (fy * 1000));
    crop.Right = ClampedRound(mx * right / (fx * 1000));
    crop.Bottom = ClampedRound(my * bottom / (fy * 1000));
  }
  WritePicture(picture.Data, picture.Kind, ow, oh, u"P" + Decimal(static_cast<int64_t>(index)), crop);
}

void TWordDocument::WritePicture(const THtBytes& Bytes, const String& Format, int32_t W, int32_t H, const String& Name,
                                 const TRect& Crop) {
  if (!FNode) return;
  if (Format == u"EMF" || Format == u"WMF") {
    const String svg = THtEMFImage::EmfBytesToSvg(Bytes, TRect{0, 0, W, H}, u"", !GetImages());
    if (!svg.empty()) FNode->AddHTML(svg);
    return;
  }
  if (Format == u"PICT") {
    const String html = PictBytesToHtmlSafe(Bytes, TRect{0, 0, W, H}, !GetImages());
    if (!html.empty()) FNode->AddHTML(html);
    return;
  }
  if (!GetImages()) return;
  // Unlike the blip's kind, the bytes say what a browser will be given; bytes of no
  // picture type a browser shows are not written.
  const String mediaType(THtImage::RasterMediaType(Bytes));
  if (mediaType.empty()) return;
  const bool cropped = Crop.Left != 0 || Crop.Top != 0 || Crop.Right != 0 || Crop.Bottom != 0;
  THtmlNode* img = THtmlNode::Create(u"img");
  if (cropped) {
    THtmlNode* frame = AddChild(u"div");
    frame->SetAttr(u"style", u"position:relative;display:inline-block;overflow:hidden;width:" +
                                 Decimal(std::max(W, 0)) + u"px;height:" + Decimal(std::max(H, 0)) + u"px;");
    frame->AddNode(img);
    // Deliberately in px: a length without unit is no CSS length.
    img->SetAttr(u"style", u"position:absolute;left:" + Decimal(-static_cast<int64_t>(Crop.Left)) + u"px;top:" +
                               Decimal(-static_cast<int64_t>(Crop.Top)) + u"px;");
  } else {
    FNode->AddNode(img);
  }
  img->SetAttr(u"width", Decimal(static_cast<int64_t>(W) + Crop.Left + Crop.Right));
  img->SetAttr(u"height", Decimal(static_cast<int64_t>(H) + Crop.Top + Crop.Bottom));
  // A lazy link names only the document's own picture; nothing of the file goes into it.
  if (EmbedImages || Name.empty()) {
    img->SetAttr(u"src", u"data:" + mediaType + u";base64," + HtBase64Encode(Bytes));
  } else {
    img->SetAttr(u"loading", u"lazy");
    img->SetAttr(u"src", ImageUrlPrefix + Name);
  }
}

THtBytes TWordDocument::ReadPictureBlip(const TWordPicture& Picture) {
  if (!Picture.Stream || Picture.Offset < 0 || Picture.Offset >= Picture.Stream->Size()) return {};
  Picture.Stream->Seek(Picture.Offset, platform::SeekOrigin::Beginning);
  TOfficeArtBse entry;
  TOfficeArtPicture picture;
  if (ReadOfficeArtBse(*Picture.Stream, entry)) ReadBseBlip(entry, *Picture.Stream, picture);
  return picture.Data;
}

}  // namespace vyk
