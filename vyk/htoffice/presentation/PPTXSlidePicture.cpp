// Presentation pictures (ECMA-376 Part 1, 20.1.8.14 a:blip, 20.1.8.55 a:srcRect): metafiles
// as inline svg, raster pictures as img elements cropped by a clipping div, with a
// colour made transparent, an opacity, and duotone recolouring for theme backgrounds.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/imaging/PictureHeader.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/drawing/PictureVariants.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXPicture.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

int32_t WholeOrZero(const THtXMLNode* Node, std::u16string_view Name) {
  int32_t value = 0;
  return HtTryStrToInt(Node->GetAttribute(Name), value) ? value : 0;
}

void AddNumber(TFastString& Out, double Value) { Out.Add(Value, 2, true); }

// The relationship of the blip's r:embed among Relations. Outside targets are never
// fetched: they count as no relationship.
const THtXMLNode* EmbeddedRelation(const THtXMLNode* Blip, const THtXMLNode* Relations) {
  const String id = Blip->GetAttribute(u"r:embed");
  if (id.empty()) return nullptr;
  for (int32_t i = 0; i < Relations->Count(); ++i) {
    const auto* rel = static_cast<const THtXMLNode*>(Relations->GetNode(i));
    if (rel->GetAttribute(u"Id") != id) continue;
    if (platform::SameText(rel->GetAttribute(u"TargetMode"), u"External")) return nullptr;
    return rel;
  }
  return nullptr;
}

String NameAfterLastSlash(const String& Target) {
  const size_t slash = Target.find_last_of(u"/\\");
  return slash == String::npos ? Target : Target.substr(slash + 1);
}

bool IsJpeg(const THtBytes& B) { return B.size() >= 8 && B[0] == 0xFF && B[1] == 0xD8; }
bool IsPng(const THtBytes& B) { return B.size() >= 8 && B[0] == 0x89 && B[1] == 'P' && B[2] == 'N' && B[3] == 'G'; }

// Too many pixels to recolour: the plain picture is written instead.
bool WithinPixelLimit(const THtBitmapData& Bitmap) {
  return int64_t(Bitmap.Width()) * Bitmap.Height() <= HtBitmapMaxPixels;
}

}  // namespace

bool ReadSrcRect(const THtXMLNode* Node, TPictureCrop& Crop) {
  Crop = {};
  const THtXMLNode* rect = Node ? Node->NodebyName(u"a:srcRect") : nullptr;
  if (!rect || !rect->Attributes() || rect->Attributes()->Count() == 0) return false;
  Crop.Left = float(WholeOrZero(rect, u"l") / 1000.0);
  Crop.Top = float(WholeOrZero(rect, u"t") / 1000.0);
  Crop.Right = float(WholeOrZero(rect, u"r") / 1000.0);
  Crop.Bottom = float(WholeOrZero(rect, u"b") / 1000.0);
  return true;
}

bool SrcRectCropBox(const TPictureCrop& Crop, double Width, double Height, double& Left, double& Top,
                    double& FullWidth, double& FullHeight) {
  Left = Top = FullWidth = FullHeight = 0;
  if (Width <= 0 || Height <= 0) return false;
  const double visibleW = 1 - (double(Crop.Left) + Crop.Right) / 100;
  const double visibleH = 1 - (double(Crop.Top) + Crop.Bottom) / 100;
  if (visibleW <= 0.0001 || visibleH <= 0.0001) return false;
  const double fullW = Width / visibleW, fullH = Height / visibleH;
  if (fullW > kMaxCropBox || fullH > kMaxCropBox) return false;
  FullWidth = fullW;
  FullHeight = fullH;
  Left = -(Crop.Left / 100.0) * fullW;
  Top = -(Crop.Top / 100.0) * fullH;
  return true;
}

namespace {

// A path of plain folder and file names: nothing a link could climb out of the prefix
// with, whether its reader takes "/" or "\\" for the separator.
bool PlainPackagePath(const String& Path) {
  if (Path.empty() || Path.find_first_of(u"\\:") != String::npos) return false;
  for (size_t at = 0; at <= Path.size();) {
    const size_t end = std::min(Path.find(u'/', at), Path.size());
    const std::u16string_view segment(Path.data() + at, end - at);
    if (segment.empty() || segment == u"." || segment == u"..") return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

// Deliberately the bare file name for a picture of the media folder, which GetImage
// finds there: a target cannot point the link elsewhere. A picture stored anywhere else
// in the package would not be found by that name: it is served as a variant of its own,
// named by its plain path in the package and read as stored when asked for.
String LinkedPictureName(const TPictureSource& Source) {
  const String path = TPPTXDocument::MediaPath(Source.Target);
  if (path == u"media/" + Source.FileName || !PlainPackagePath(path)) return Source.FileName;
  const String name = TPPTXDocument::PictureVariantName(Source.Target, u"stored");
  TPPTXDocument* doc = Source.Document;
  doc->PictureVariants.Add(name, [doc, target = Source.Target] {
    THtBytes stored = doc->MediaBytes(target);
    const String kind = IsJpeg(stored) ? u"JPEG" : u"PNG";
    return TPictureVariant{std::move(stored), kind};
  });
  return name;
}

void AppendPictureSource(TFastString& Out, const TPictureSource& Source) {
  if (const THtXMLNode* fix = Source.Blip->NodebyName(u"a:alphaModFix"); fix && fix->HasAttribute(u"amt")) {
    Out.Add(u"opacity:");
    AddNumber(Out, WholeOrZero(fix, u"amt") / 100000.0);
    Out.Add(u";");
  }
  if (!Source.Variant.empty()) {
    if (Source.Document->EmbedImages)
      Out.Add(u"\" src=\"").Add(Source.Document->PictureVariants.DataUri(Source.Variant));
    else
      Out.Add(u"\" loading=\"lazy\" src=\"").Add(HtEscapeHTML(Source.Document->ImageUrlPrefix + Source.Variant));
  } else if (Source.Document->EmbedImages) {
    Out.Add(u"\" src=\"data:image/").Add(Source.Kind).Add(u";base64,");
    if (Source.Target.empty())
      Out.Add(HtBase64Encode(Source.Bytes));
    else
      Out.Add(Source.Document->MediaBase64(Source.Target, Source.Bytes));
  } else {
    Out.Add(u"\" loading=\"lazy\" src=\"").Add(HtEscapeHTML(Source.Document->ImageUrlPrefix + LinkedPictureName(Source)));
  }
}

void AppendCroppedPicture(TFastString& Out, const TPictureCrop& Crop, int32_t Width, int32_t Height,
                          const String& DivStyle, const std::function<void(TFastString&)>& Source) {
  Out.Add(u"<div style=\"position:absolute;max-width:100%;max-height:100%;overflow:hidden;");
  double left = 0, top = 0, fullW = 0, fullH = 0;
  const bool ok = SrcRectCropBox(Crop, Width, Height, left, top, fullW, fullH);
  double cropL = Crop.Left, cropT = Crop.Top, cropR = Crop.Right, cropB = Crop.Bottom;
  if (Width != 0) {
    Out.Add(u"width:").Add(std::max(0, Width)).Add(u"px;");
    cropL = cropL * Width / 100;
    cropR = cropR * Width / 100;
  }
  if (Height != 0) {
    Out.Add(u"height:").Add(Height).Add(u"px;");
    cropT = cropT * Height / 100;
    cropB = cropB * Height / 100;
  }
  Out.Add(DivStyle).Add(u"\"><img alt=\"\" style=\"position:relative;left:");
  if (ok) {
    AddNumber(Out, left);
    Out.Add(u"px;top:");
    AddNumber(Out, top);
    Out.Add(u"px;width:");
    AddNumber(Out, fullW);
    Out.Add(u"px;height:");
    AddNumber(Out, fullH);
    Out.Add(u"px;");
  } else {
    AddNumber(Out, -cropL);
    Out.Add(u"px;top:");
    AddNumber(Out, -cropT);
    Out.Add(u"px;");
    if (Width != 0 && Height != 0) {
      Out.Add(u"width:");
      AddNumber(Out, Width + cropL + cropR);
      Out.Add(u"px;height:");
      AddNumber(Out, Height + cropT + cropB);
      Out.Add(u"px;");
    } else {
      Out.Add(u"width:100%;height:100%;");
    }
  }
  Source(Out);
  Out.Add(u"\"/></div>");
}

uint32_t ConverterTransparentColor(uint32_t Argb) { return HtSwapRB(Argb) | (Argb & 0xFF000000u); }

uint8_t DuotoneChannel(uint32_t First, uint32_t Second, uint8_t Grey, int32_t Shift) {
  const uint32_t a = (First >> Shift) & 0xFF, b = (Second >> Shift) & 0xFF;
  return uint8_t((a * (255u - Grey) + b * Grey) / 255u);
}

String TPPTXSlide::PictureHtml(const THtXMLNode* Blip, const THtXMLNode* ARelations, int32_t AWidth, int32_t AHeight,
                               const String& Style) {
  // 1. The relationship and the file name.
  auto* doc = dynamic_cast<TPPTXDocument*>(Document);
  if (!Blip || !ARelations || !doc) return {};
  const THtXMLNode* rel = EmbeddedRelation(Blip, ARelations);
  if (!rel) return {};
  const String target = rel->GetAttribute(u"Target");
  TPictureSource source;
  source.Blip = Blip;
  source.Document = doc;
  source.FileName = NameAfterLastSlash(target);
  source.Target = target;
  // 2. Without pictures only metafiles are drawn.
  if (!GetImages()) {
    const String lower = platform::LowerCase(source.FileName);
    if (!lower.ends_with(u".wmf") && !lower.ends_with(u".emf")) return {};
  }
  // 3. and 4. Bytes, kind and size.
  doc->ReadMedia(target, source.Bytes, source.Kind);
  const int32_t width = AWidth == 0 ? doc->SlideWidth : AWidth;
  const int32_t height = AHeight == 0 ? doc->SlideHeight : AHeight;
  // 5. Metafiles.
  if (source.Kind == u"EMF" || source.Kind == u"WMF")
    return THtEMFImage::EmfBytesToSvg(source.Bytes, TRect{0, 0, width, height}, u"position: absolute;" + Style,
                                      !doc->Images);
  // 6.1 A colour made transparent: a variant of its own, changed once however many
  // slides show it.
  if (const THtXMLNode* change = Blip->NodebyName(u"a:clrChange")) {
    const THtXMLNode* from = change->NodebyName(u"a:clrFrom");
    const THtXMLNode* to = change->NodebyName(u"a:clrTo");
    const String fromColor = from ? NodeColor(from, {}, false, false) : String();
    const String toColor = to ? NodeColor(to, {}, false, false) : String();
    const String path = TPPTXDocument::MediaPath(target);
    if (to && (HtParseColor(toColor) >> 24) == 0 && THtDocumentConverter::ImageConverter() && !path.empty()) {
      const uint32_t transparent = ConverterTransparentColor(HtParseColor(fromColor));
      source.Variant = TPPTXDocument::PictureVariantName(
          target, u"transparent-" + VariantColorName(HtParseColor(fromColor) & 0xFFFFFF));
      doc->PictureVariants.Add(source.Variant, [doc, target, kind = source.Kind, transparent] {
        TPictureVariant variant{doc->MediaBytes(target), kind};
        try {
          THtBytes changed = variant.Bytes;
          doc->MakeTransparent(changed, variant.Kind, transparent);
          variant.Bytes = std::move(changed);
        } catch (const platform::Exception&) {
          // A picture that cannot be changed is drawn as it is.
          variant.Kind = kind;
        }
        return variant;
      });
    }
  }
  // 6.2 to 6.4 The img, in its clipping div when cropped.
  TFastString out(source.Variant.empty() ? source.Bytes.size() * 4 / 3 + 512 : 512);
  TPictureCrop crop;
  if (ReadSrcRect(Blip->XMLParent(), crop)) {
    AppendCroppedPicture(out, crop, width, height, HtEscapeHTML(Style),
                         [&source](TFastString& Out) { AppendPictureSource(Out, source); });
  } else {
    out.Add(u"<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; ");
    if (width != 0) out.Add(u"width:").Add(width).Add(u"px;");
    if (height != 0) out.Add(u"height:").Add(height).Add(u"px;");
    // Deliberately the caller's style on raster pictures too (metafiles always had it):
    // an embedded object's fallback picture is placed by it.
    out.Add(HtEscapeHTML(Style));
    AppendPictureSource(out, source);
    out.Add(u"\"/>");
  }
  return out.AsString();
}

namespace {

// The picture of Bytes recoloured from First (black) to Second (white) by each pixel's
// grey, in its own format; empty when it is no JPEG or PNG, does not decode or has
// too many pixels.
TPictureVariant DuotoneVariant(const THtBytes& Bytes, uint32_t First, uint32_t Second) {
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  const bool jpeg = IsJpeg(Bytes);
  if (!converter || (!jpeg && !IsPng(Bytes))) return {};
  std::unique_ptr<THtBitmapData> bitmap;
  if (!(jpeg ? converter->DecodeJPEG(Bytes, bitmap) : converter->DecodePNG(Bytes, bitmap)) || !bitmap) return {};
  if (!WithinPixelLimit(*bitmap)) return {};
  if (bitmap->PixelBits() != 24 && bitmap->PixelBits() != 32) bitmap->Convertto32(nullptr);
  if (bitmap->PixelBits() != 24 && bitmap->PixelBits() != 32) return {};
  // Each pixel mixed from the two colours by its grey.
  const int32_t step = bitmap->PixelBytes();
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    uint8_t* row = bitmap->GetScanLine(y);
    for (int32_t x = 0; x < bitmap->Width(); ++x) {
      uint8_t* px = row + size_t(x) * size_t(step);
      const auto grey = uint8_t((px[0] * 29 + px[1] * 151 + px[2] * 76) >> 8);
      px[0] = DuotoneChannel(First, Second, grey, 0);
      px[1] = DuotoneChannel(First, Second, grey, 8);
      px[2] = DuotoneChannel(First, Second, grey, 16);
    }
  }
  TPictureVariant variant;
  variant.Kind = jpeg ? u"JPEG" : u"PNG";
  if (!(jpeg ? converter->EncodeJPEG(*bitmap, variant.Bytes) : converter->EncodePNG(*bitmap, variant.Bytes)))
    return {};
  return variant;
}

}  // namespace

namespace {

// Pixels per inch a JPEG (JFIF APP0) or PNG (pHYs) header states; 0 when it states none.
double StatedResolution(const THtBytes& Bytes) {
  const auto u16 = [&Bytes](size_t At) { return size_t(Bytes[At]) << 8 | Bytes[At + 1]; };
  const auto u32 = [&u16](size_t At) { return uint64_t(u16(At)) << 16 | u16(At + 2); };
  if (Bytes.size() >= 20 && Bytes[0] == 0xFF && Bytes[1] == 0xD8 && Bytes[2] == 0xFF && Bytes[3] == 0xE0 &&
      std::equal(Bytes.begin() + 6, Bytes.begin() + 11, "JFIF")) {
    const double x = double(u16(14));
    if (Bytes[13] == 1) return x;
    if (Bytes[13] == 2) return x * 2.54;
    return 0;
  }
  constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (Bytes.size() < 8 || !std::equal(kPng, kPng + 8, Bytes.begin())) return 0;
  // The chunks before the pixels; pHYs counts pixels per metre when its unit is 1.
  for (size_t at = 8; at + 12 <= Bytes.size() && at < (size_t(1) << 20);) {
    const uint64_t length = u32(at);
    if (length > Bytes.size() - at - 12) return 0;
    const std::string_view type(reinterpret_cast<const char*>(Bytes.data() + at + 4), 4);
    if (type == "pHYs" && length >= 9) return Bytes[at + 16] == 1 ? double(u32(at + 8)) * 0.0254 : 0;
    if (type == "IDAT" || type == "IEND") return 0;
    at += size_t(length) + 12;
  }
  return 0;
}

}  // namespace

bool TPPTXSlide::PictureSizePx(const THtXMLNode* Blip, const THtXMLNode* ARelations, float& Width, float& Height) {
  auto* doc = dynamic_cast<TPPTXDocument*>(Document);
  if (!Blip || !ARelations || !doc) return false;
  const THtXMLNode* rel = EmbeddedRelation(Blip, ARelations);
  if (!rel) return false;
  const THtBytes bytes = doc->MediaBytes(rel->GetAttribute(u"Target"));
  platform::imaging::TPictureHeaderSize size;
  if (bytes.empty() || !platform::imaging::ReadPictureHeaderSize(bytes.data(), bytes.size(), size)) return false;
  double ppi = StatedResolution(bytes);
  // A resolution no picture has (a header's placeholder) counts as none.
  if (ppi < 10 || ppi > 10000) ppi = 96;
  Width = float(size.Width * 96 / ppi);
  Height = float(size.Height * 96 / ppi);
  return Width > 0 && Height > 0;
}

String TPPTXSlide::DuotonePictureHtml(const THtXMLNode* Blip, const THtXMLNode* ARelations,
                                      const String& PlaceholderColor) {
  // 1. What recolouring needs.
  auto* doc = dynamic_cast<TPPTXDocument*>(Document);
  const THtXMLNode* duotone = Blip ? Blip->NodebyName(u"a:duotone") : nullptr;
  if (!duotone || !ARelations || !THtDocumentConverter::ImageConverter() || !doc) return {};
  // 2. The two colours.
  uint32_t colors[2] = {};
  int32_t found = 0;
  for (int32_t i = 0; i < duotone->Count() && found < 2; ++i) {
    const auto* child = static_cast<const THtXMLNode*>(duotone->GetNode(i));
    const String& tag = child->Tag();
    if (tag != u"a:srgbClr" && tag != u"a:schemeClr" && tag != u"a:prstClr" && tag != u"a:sysClr") continue;
    const std::unique_ptr<THtXMLNode> holder = THtXMLNode::CreateFromName(u"a:duotoneClr", {}, nullptr);
    holder->AddNode(child->Clone().release());
    colors[found++] = HtParseColor(NodeColor(holder.get(), PlaceholderColor, false, false));
  }
  if (found < 2) return {};
  // 3. The picture: a variant of its own, recoloured once however many slides show it.
  const THtXMLNode* rel = EmbeddedRelation(Blip, ARelations);
  if (!rel) return {};
  const String target = rel->GetAttribute(u"Target");
  const String lower = platform::LowerCase(target);
  if (TPPTXDocument::MediaPath(target).empty() || lower.ends_with(u".emf") || lower.ends_with(u".wmf")) return {};
  const String name = TPPTXDocument::PictureVariantName(
      target, u"duotone-" + VariantColorName(colors[0] & 0xFFFFFF) + u"-" + VariantColorName(colors[1] & 0xFFFFFF));
  const bool embedded = doc->EmbedImages;
  doc->PictureVariants.Add(name, [doc, target, embedded, first = colors[0], second = colors[1]] {
    const THtBytes stored = doc->MediaBytes(target);
    TPictureVariant variant = DuotoneVariant(stored, first, second);
    // By name the img is written before the picture is read: one that cannot be
    // recoloured is served as stored. Embedded, the plain picture's own HTML is written.
    if (variant.Bytes.empty() && !embedded) variant = {stored, IsJpeg(stored) ? u"JPEG" : u"PNG"};
    return variant;
  });
  // 4. The img.
  TFastString out(512);
  out.Add(u"<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; width:").Add(doc->SlideWidth);
  out.Add(u"px;height:").Add(doc->SlideHeight).Add(u"px;\" src=\"");
  if (embedded) {
    const String& uri = doc->PictureVariants.DataUri(name);
    if (uri.empty()) return {};
    out.Add(uri);
  } else {
    out.Add(HtEscapeHTML(doc->ImageUrlPrefix + name));
  }
  out.Add(u"\"/>");
  return out.AsString();
}

}  // namespace vyk
