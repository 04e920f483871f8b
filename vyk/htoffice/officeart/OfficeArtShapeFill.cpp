// A binary Office drawing's shape: its fill (colour, opacity, gradients, picture fill),
// its outline as CSS borders, its box shadow and the pictures of its pib entries, with
// metafiles drawn as SVG and cropped.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/PictHtml.h"
#include "vyk/htoffice/drawing/PictureVariants.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr uint32_t kSchemeFlag = 0x08000000;
constexpr int64_t kArrayHeaderSize = 6;
constexpr int64_t kShadeEntrySize = 8;
constexpr int32_t kPictureFrameType = 75;
constexpr int32_t kEmuPerPixel = 9525;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t PropValue(const TOfficeArtShape& Shape, uint16_t Id, int32_t Default = 0) {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Shape.Properties, Id);
  return p ? p->Value : Default;
}

uint32_t Bits(int32_t Value) { return static_cast<uint32_t>(Value); }

bool GeometryLineOk(int32_t V) { return !((Bits(V) & (1u << 19)) && !(Bits(V) & (1u << 3))); }
bool FillStyleUseRect(int32_t V) { return (Bits(V) & (1u << 17)) && (Bits(V) & (1u << 1)); }

int32_t Round(double X) { return static_cast<int32_t>(HtRoundHalfEven(X)); }

bool IsMetafile(const String& Kind) { return Kind == u"EMF" || Kind == u"WMF"; }
// The kinds a data: URI is written for.
bool IsRasterKind(const String& Kind) {
  return Kind == u"JPEG" || Kind == u"PNG" || Kind == u"GIF" || Kind == u"TIFF";
}

const TOfficeArtPicture* Picture(TOfficeObject* Office, int32_t Index) {
  auto* pictures = dynamic_cast<IOfficeArtPictures*>(Office);
  return pictures ? pictures->GetOfficeArtPicture(Index) : nullptr;
}

bool DocumentImages(TOfficeObject* Office) {
  THtOfficeDocument* document = Office->GetDocument();
  return document ? document->GetImages() : Office->GetImages();
}

// A data: URI of the picture when the document writes pictures inline, else its prefix
// and the index; empty for a kind no URI is written for.
String PictureUrl(TOfficeObject* Office, const THtBytes& Bytes, const String& Kind, int32_t Index) {
  if (!IsRasterKind(Kind)) return {};
  THtOfficeDocument* document = Office->GetDocument();
  if (!document || document->EmbedImages) return u"data:image/" + Kind + u";base64," + HtBase64Encode(Bytes);
  return HtEscapeHTML(document->ImageUrlPrefix) + Decimal(Index);
}

// The URL of a raster picture made transparent in colour Transparent (0: none), from the
// owner's cache when it keeps one. The reference lives as long as the cache or Scratch.
const String& RasterPictureUrl(TOfficeObject* Office, const TOfficeArtPicture& Picture, int32_t Index,
                               uint32_t Transparent, String& Scratch) {
  const auto make = [&] {
    THtBytes bytes = Picture.Data;
    String kind = Picture.Kind;
    if (Transparent != 0) Office->MakeTransparent(bytes, kind, Transparent);
    return PictureUrl(Office, bytes, kind, Index);
  };
  auto* pictures = dynamic_cast<IOfficeArtPictures*>(Office);
  TOfficeArtPictureUrls* cache = pictures ? pictures->PictureUrls() : nullptr;
  THtOfficeDocument* document = Office->GetDocument();
  // By name, a transparent colour makes a variant of its own, changed once when the
  // document is asked for it.
  TPictureVariants* variants = pictures ? pictures->PictureVariants() : nullptr;
  if (variants && document && !document->EmbedImages && Transparent != 0 && IsRasterKind(Picture.Kind)) {
    const String name = Decimal(Index) + u"~transparent-" + VariantColorName(HtSwapRB(Transparent) & 0xFFFFFF);
    variants->Add(name, [document, &Picture, Transparent] {
      TPictureVariant variant{Picture.Data, Picture.Kind};
      try {
        document->MakeTransparent(variant.Bytes, variant.Kind, Transparent);
      } catch (const platform::Exception&) {
        // Asked for by the layout: a picture that cannot be changed is drawn as stored.
        variant = {Picture.Data, Picture.Kind};
      }
      return variant;
    });
    return Scratch = HtEscapeHTML(document->ImageUrlPrefix) + name;
  }
  if (!cache) return Scratch = make();
  const auto key = std::make_tuple(Index, Transparent, !document || document->EmbedImages);
  if (const auto hit = cache->find(key); hit != cache->end()) return hit->second;
  return cache->emplace(key, make()).first->second;
}

// How a store's picture is drawn into a box, for the owner's drawn pictures.
enum TDrawnWay : uint8_t { dwPict, dwMetafile };

// The markup Make draws for picture Index into Box, made once for the same picture, way,
// box and flags where the owner keeps drawn pictures (a master's picture is on every
// slide, and reading a metafile or PICT picture is most of drawing it).
template <class TMake>
String DrawnOnce(TOfficeObject* Office, int32_t Index, TDrawnWay Way, const TRect& Box, bool Images, TMake Make) {
  auto* pictures = dynamic_cast<IOfficeArtPictures*>(Office);
  TOfficeArtDrawnPictures* cache = pictures ? pictures->DrawnPictures() : nullptr;
  THtOfficeDocument* document = Office->GetDocument();
  if (!cache) return Make();
  const auto key = std::make_tuple(Index, static_cast<uint8_t>(Way), Box.Left, Box.Top, Box.Right, Box.Bottom, Images,
                                   !document || document->EmbedImages);
  if (const auto hit = cache->find(key); hit != cache->end()) return hit->second;
  return cache->emplace(key, Make()).first->second;
}

String MetafileHtml(TOfficeObject* Office, const TOfficeArtPicture& Picture, int32_t Index, const TRect& Box,
                    bool Images) {
  return DrawnOnce(Office, Index, dwMetafile, Box, Images,
                   [&] { return THtEMFImage::EmfBytesToSvg(Picture.Data, Box, u"", !Images); });
}

// A PICT picture as SVG. By name, its opaque pixel maps are served as bitmaps made
// once for the document: they reach the layout and the PDF without a PNG deflated
// here only to be inflated there, and a master's picture is not encoded on every slide.
String PictPictureHtmlOnce(TOfficeObject* Office, const TOfficeArtPicture& Picture, int32_t Index, const TRect& Rect,
                           bool Images) {
  auto* pictures = dynamic_cast<IOfficeArtPictures*>(Office);
  TPictureVariants* variants = pictures ? pictures->PictureVariants() : nullptr;
  THtOfficeDocument* document = Office->GetDocument();
  if (!variants || !document || document->EmbedImages || !Images)
    return PictBytesToHtmlSafe(Picture.Data, Rect, !Images);
  const String prefix = HtEscapeHTML(document->ImageUrlPrefix);
  return PictBytesToHtmlSafe(Picture.Data, Rect, false,
                             [variants, &prefix, Index](size_t Ordinal, std::unique_ptr<THtBitmapData>& Pixels) {
                               const String name = Decimal(Index) + u"~pict-" + Decimal(int64_t(Ordinal));
                               if (!variants->Has(name))
                                 variants->Add(name, [pixels = std::shared_ptr<THtBitmapData>(std::move(Pixels))] {
                                   return OpaqueBitmapVariant(*pixels);
                                 });
                               return prefix + name;
                             });
}

String PictPictureHtml(TOfficeObject* Office, const TOfficeArtPicture& Picture, int32_t Index, const TRect& Rect,
                       bool Images) {
  return DrawnOnce(Office, Index, dwPict, Rect, Images,
                   [&] { return PictPictureHtmlOnce(Office, Picture, Index, Rect, Images); });
}

String Fixed2(double X) { return HtFloatToStr(X, 2); }

}  // namespace

String TOfficeArtShape::FillColorText(TOfficeObject* Office) const {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kFillColor);
  if (!p) return {};
  const uint32_t v = Bits(p->Value);
  String fill = HtColorToHTML(ResolveColor(p->Value, Office));
  if (Office && (v & kSchemeFlag) && (v & 0xFF) <= 7) fill = ColorRefToHtml(Office->GetColor(static_cast<int32_t>(v << 24)));
  if ((v & 0x80000000u) && Office) fill = ColorRefToHtml(Office->GetColor(static_cast<int32_t>(v & 0xFFFF)));
  if (v >> 24 == 0xFF) fill.clear();
  if (const TOfficeArtProperty* opacity = FindOfficeArtProperty(Properties, kFillOpacity); opacity && !fill.empty())
    fill = HtColorToHTML(HtApplyOpacity(HtParseColor(fill), static_cast<float>(FixedToFloat(opacity->Value))));
  return fill;
}

bool TOfficeArtShape::ShadeColorsGradient(String& Css, const TOfficeArtProperty& Property) const {
  Css.clear();
  const std::vector<uint8_t>& d = Property.ComplexData;
  if (static_cast<int64_t>(d.size()) < kArrayHeaderSize) return false;
  const int64_t count = d[0] | d[1] << 8;
  if (static_cast<int64_t>(d.size()) < count * kShadeEntrySize + kArrayHeaderSize) return false;
  String css = u"linear-gradient(to bottom, ";
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* e = d.data() + kArrayHeaderSize + i * kShadeEntrySize;
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
    const int32_t position = static_cast<int32_t>(static_cast<uint32_t>(e[4]) | static_cast<uint32_t>(e[5]) << 8 |
                                                  static_cast<uint32_t>(e[6]) << 16 | static_cast<uint32_t>(e[7]) << 24);
    css += HtColorToHTML(colour) + u" " + HtFloatToStr(FixedToFloat(position) * 100, 1) + u"%,";
  }
  if (count > 0) css.pop_back();
  Css = css + u")";
  return true;
}

String TOfficeArtShape::GradientFill(const String& Fill) const {
  if (const TOfficeArtProperty* shades = FindOfficeArtProperty(Properties, kFillShadeColors)) {
    String css;
    ShadeColorsGradient(css, *shades);
    return css;
  }
  if (PropValue(*this, kFillType) != 7) return Fill;
  String g = u"linear-gradient(";
  if (const TOfficeArtProperty* angle = FindOfficeArtProperty(Properties, kFillAngle)) {
    // A 16.16 number of degrees, 0 pointing from bottom to top as CSS's 0deg does, both
    // turning clockwise.
    int64_t degrees = std::llround(FixedToFloat(angle->Value)) % 360;
    if (degrees < 0) degrees += 360;
    g += Decimal(degrees) + u"deg,";
  } else {
    g += u"to bottom,";
  }
  const TOfficeArtProperty* backProp = FindOfficeArtProperty(Properties, kFillBackColor);
  const String back = backProp ? HtColorToHTML(ResolveColor(backProp->Value, nullptr)) : String(u"#ffffff00");
  const int32_t focus = PropValue(*this, kFillFocus, 100);
  g += Fill + u" 0%, " + back + u" " + Decimal(focus) + u"%";
  return focus == 100 ? g + u")" : g + u"," + Fill + u" 100%)";
}

String TOfficeArtShape::PictureFillHtml(TOfficeObject* Office, TOfficeArtRenderState& State) const {
  const TOfficeArtProperty* blip = FindOfficeArtProperty(Properties, kFillBlip);
  if (!blip || !blip->ComplexData.empty()) return {};
  const int32_t index = blip->Value - 1;
  const TOfficeArtPicture* picture = Picture(Office, index);
  if (!picture) return {};
  State.Fill.clear();
  State.HasContent = true;
  const TRect& b = State.Box;
  const int32_t width = b.Right - b.Left, height = b.Bottom - b.Top;
  String html = u"<div style=\"position: absolute;overflow:hidden;";
  if (width == 0) {
    html += u"left: 0px; top: 0px; width: 100%; height: 100%; \">";
  } else if (State.Sideways) {
    const int32_t d = (width - height) / 2;
    html += u"left: " + Decimal(b.Left + d) + u"px; top: " + Decimal(b.Top - d) + u"px; height: " +
            Decimal(std::max(width, 0)) + u"px; width: " + Decimal(std::max(height, 0)) + u"px;\">";
  } else {
    html += u"left: " + Decimal(b.Left) + u"px; top: " + Decimal(b.Top) + u"px; width: " +
            Decimal(std::max(width, 0)) + u"px; height: " + Decimal(std::max(height, 0)) + u"px;\">";
  }
  const String& kind = picture->Kind;
  const bool images = DocumentImages(Office);
  if (IsMetafile(kind)) {
    html += MetafileHtml(Office, *picture, index, b, images);
  } else if (kind == u"PICT") {
    html += PictPictureHtml(Office, *picture, index, TRect{0, 0, width, height}, images);
  } else if (images) {
    String scratch;
    const String& url = RasterPictureUrl(Office, *picture, index, 0, scratch);
    if (PropValue(*this, kFillType) == 1) {
      State.Fill = url;
      State.FillIsPicture = !url.empty();
    } else if (!url.empty()) {
      html.append(u"<img alt=\"\" style=\"position: absolute;\" ")
          .append(url.starts_with(u"data:") ? u"" : u"loading=\"lazy\" ")
          .append(u"src=\"")
          .append(url)
          .append(u"\" width=\"100%\"/>");
    }
  }
  return html + u"</div>";
}

void TOfficeArtShape::ReadOutline(TOfficeObject* Office, TOfficeArtRenderState& State) const {
  State.LineWidth = 0;
  if (const int32_t width = PropValue(*this, kLineWidth); width != 0) State.LineWidth = EmuToPxF(width);
  const TOfficeArtProperty* geometry = FindOfficeArtProperty(Properties, kGeometryBooleans);
  const int32_t geometryBits = geometry ? geometry->Value : 0;
  if (GeometryLineOk(geometryBits) && ShapeType != kPictureFrameType &&
      (OwnerKind == TOfficeArtOwnerKind::okWord || geometry)) {
    State.Line = u"black";
    State.LineWidth = 1;
  }
  if (const TOfficeArtProperty* colour = FindOfficeArtProperty(Properties, kLineColor)) {
    const uint32_t v = Bits(colour->Value);
    State.Line = HtColorToHTML(ResolveColor(colour->Value, Office));
    if (v >> 24 == 0xFF) State.Line.clear();
    if ((v & kSchemeFlag) && Office) State.Line = ColorRefToHtml(Office->GetColor(static_cast<int32_t>(v << 24)));
  }
  if (const TOfficeArtProperty* line = FindOfficeArtProperty(Properties, kLineBooleans))
    if ((Bits(line->Value) & (1u << 19)) && !(Bits(line->Value) & (1u << 3))) State.Line.clear();
  State.Dash = 0;
  if (!State.Line.empty()) {
    State.LineStyle = u"solid";
    switch (PropValue(*this, kLineDashing)) {
      case 1: case 3: case 4: case 6: case 7: case 8: case 9: case 10:
        State.LineStyle = u"dashed";
        State.Dash = 1;
        break;
      case 2: case 5:
        State.LineStyle = u"dotted";
        State.Dash = 2;
        break;
      default:
        break;
    }
  }
  if (!GeometryLineOk(geometryBits)) {
    State.LineWidth = 0;
    State.Line.clear();
  }
}

String TOfficeArtShape::BorderSideCss(const String& Side, uint16_t Id, const TOfficeArtRenderState& State) const {
  return u"border-" + Side + u": " + State.LineStyle + u" " + HtColorToHTML(ResolveColor(PropValue(*this, Id), nullptr)) +
         u" " + Fixed2(State.LineWidth) + u"px;";
}

String TOfficeArtShape::BoxCss(TOfficeArtRenderState& State) const {
  String css;
  const int32_t fillBits = PropValue(*this, kFillBooleans);
  // A fill meant for the fill rectangle is drawn when the box is that rectangle (the
  // slide background shape), not only when the fill rectangle is not used.
  if (!State.Fill.empty() && (!FillStyleUseRect(fillBits) || State.FromFillRect))
    css += State.FillIsPicture || State.Fill.starts_with(u"data:") ? u" background: url('" + State.Fill + u"');"
                                            : u" background: " + State.Fill + u";";
  if (const TOfficeArtProperty* shadow = FindOfficeArtProperty(Properties, kShadowColor)) {
    uint32_t colour = ResolveColor(shadow->Value, nullptr) & 0x00FFFFFF;
    const TOfficeArtProperty* opacity = FindOfficeArtProperty(Properties, kShadowOpacity);
    const int32_t alpha = opacity ? std::clamp(Round(FixedToFloat(opacity->Value) * 255), 0, 255) : 255;
    colour |= static_cast<uint32_t>(alpha) << 24;
    const TOfficeArtProperty* dx = FindOfficeArtProperty(Properties, kShadowOffsetX);
    const TOfficeArtProperty* dy = FindOfficeArtProperty(Properties, kShadowOffsetY);
    const int32_t x = dx ? EmuToPx(dx->Value) : 2;
    const int32_t y = dy ? dy->Value / kEmuPerPixel : 2;
    const TOfficeArtProperty* style = FindOfficeArtProperty(Properties, kShadowBooleans);
    if (style && ((Bits(style->Value) & 0x2) || !(Bits(style->Value) & 0x20000)))
      css += u"box-shadow: " + Decimal(x) + u"px " + Decimal(y) + u"px 2px " + HtColorToHTML(colour) + u";";
  }
  const int32_t width = State.Box.Right - State.Box.Left;
  if (FindOfficeArtProperty(Properties, kLineColor) && !State.Line.empty()) {
    if (State.LineWidth == 0) State.LineWidth = 1;
    for (const char16_t* side : {u"top", u"left", u"bottom", u"right"})
      css += BorderSideCss(side, kLineColor, State);
    State.HasContent = true;
  } else if (!State.Line.empty() && ShapeType > 0 && width > 0) {
    css += u" border: " + State.LineStyle + u" " + State.Line + u" " + Fixed2(State.LineWidth) + u"px;";
    State.HasContent = true;
  }
  return css;
}

float TOfficeArtShape::CropFraction(uint16_t Id) const {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, Id);
  return p ? static_cast<float>(p->Value) / 65536.0f : 0.0f;
}

String TOfficeArtShape::CroppedMetafileHtml(const THtBytes& Bytes, const TRect& Box, bool TextOnly) const {
  const float top = CropFraction(kCropFromTop), bottom = CropFraction(kCropFromBottom);
  const float left = CropFraction(kCropFromLeft), right = CropFraction(kCropFromRight);
  const int32_t w = Box.Right - Box.Left, h = Box.Bottom - Box.Top;
  if ((top == 0 && bottom == 0 && left == 0 && right == 0) || 1 - left - right < 0.01f || 1 - top - bottom < 0.01f ||
      w <= 0 || h <= 0)
    return {};
  const float sw = static_cast<float>(w) / (1 - left - right), sh = static_cast<float>(h) / (1 - top - bottom);
  // Crops below -99 would make the picture absurdly large; the numbers stay finite.
  if (!std::isfinite(sw) || !std::isfinite(sh) || sw > 1e6f || sh > 1e6f) return {};
  const int32_t fw = Round(sw), fh = Round(sh);
  const String style = u"position:absolute;left:" + Decimal(-Round(left * static_cast<float>(fw))) + u"px;top:" +
                       Decimal(-Round(top * static_cast<float>(fh))) + u"px;";
  const String svg = THtEMFImage::EmfBytesToSvg(Bytes, TRect{0, 0, fw, fh}, style, TextOnly);
  return u"<div style=\"position:absolute;overflow:hidden;left:0px;top:0px;width:" + Decimal(w) + u"px;height:" +
         Decimal(h) + u"px;\">" + svg + u"</div>";
}

String TOfficeArtShape::PibPicturesHtml(TOfficeObject* Office, TOfficeArtRenderState& State) const {
  if (WordInlinePicture != 0) return {};
  String html;
  for (const TOfficeArtProperty& p : Properties) {
    if (p.Id != kPib) continue;
    const int32_t index = p.Value - 1;
    const TOfficeArtPicture* picture = Picture(Office, index);
    if (!picture || picture->Data.empty()) continue;
    State.HasContent = true;
    // Only raster pictures take the transparent colour.
    const TOfficeArtProperty* key = FindOfficeArtProperty(Properties, kPictureTransparent);
    const String& kind = picture->Kind;
    if (State.Box.Right == State.Box.Left) State.Box = HtRectFToRect(ShapeRectF());
    const TRect& box = State.Box;
    const bool images = DocumentImages(Office);
    if (IsMetafile(kind)) {
      String svg = CroppedMetafileHtml(picture->Data, box, !images);
      if (svg.empty()) svg = MetafileHtml(Office, *picture, index, box, images);
      html += svg;
    } else if (kind == u"PICT") {
      html += PictPictureHtml(Office, *picture, index, TRect{0, 0, box.Right - box.Left, box.Bottom - box.Top}, images);
    } else if (images) {
      String scratch;
      const String& url = RasterPictureUrl(Office, *picture, index, key ? Bits(key->Value) : 0, scratch);
      if (!url.empty())
        html.append(u"<img alt=\"\" data-index=\"")
            .append(Decimal(index))
            .append(u"\" style=\"position: absolute;left: 0px; top: 0px; \" src=\"")
            .append(url)
            .append(u"\" loading=\"lazy\" width=\"")
            .append(Decimal(box.Right - box.Left))
            .append(u"\"/>");
    }
  }
  return html;
}

}  // namespace vyk
