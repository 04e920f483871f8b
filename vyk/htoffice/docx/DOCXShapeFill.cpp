// The outline, fill colour, gradient and picture fill of a word-processing shape, from
// its spPr and, where that is silent, the theme's format scheme through the shape's
// style references (ECMA-376 Part 1, 20.1.4.2.19 lnRef, 20.1.4.2.10 fillRef).
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXWordShapeNode.h"
#include "vyk/htoffice/drawing/Gradients.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/presentation/PPTXPicture.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A style reference's idx; 0 (which selects nothing) when it is not a whole number.
int32_t StyleIndex(const THtXMLNode* Reference) {
  int32_t value = 0;
  if (!HtTryStrToInt(Reference->GetAttribute(u"idx"), value)) return 0;
  return value;
}

// Entry Index of a list of the theme's format scheme; none outside it.
const THtXMLNode* ThemeStyle(const TDOCXDocument* Doc, std::u16string_view List, int32_t Index) {
  if (!Doc || !Doc->ThemeXml || Index < 0) return nullptr;
  const THtXMLNode* list = Doc->ThemeXml->NodebyName(u"a:themeElements/a:fmtScheme/" + String(List));
  if (!list || Index >= list->Count()) return nullptr;
  return static_cast<const THtXMLNode*>(list->GetNode(Index));
}

// A width in EMU; 0 for one that is not a 32-bit number.
float EmuWidth(const THtXMLNode* Line) {
  int32_t value = 0;
  if (!HtTryStrToInt(Line->GetAttribute(u"w"), value)) return 0;
  return EmuToPxF(value);
}

bool DashedPreset(const THtXMLNode* Line) {
  const THtXMLNode* dash = Line->NodebyName(u"a:prstDash");
  return dash && dash->GetAttribute(u"val") == u"dash";
}

// The picture's type for a data address: its extension when that is letters and digits.
String PictureKind(const String& Path) {
  String name = Path;
  std::replace(name.begin(), name.end(), u'/', u'\\');
  const size_t dot = name.rfind(u'.');
  const size_t slash = name.rfind(u'\\');
  String ext = dot == String::npos || (slash != String::npos && dot < slash) ? String() : name.substr(dot + 1);
  for (char16_t& c : ext) {
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return u"bitmap";
  }
  return ext.empty() ? String(u"bitmap") : ext;
}

}  // namespace

String TDOCXWordShapeNode::ShapeColor(const THtXMLNode* Holder, const String& PlaceholderColor, bool Direct) {
  const TDOCXDocument* doc = OwnerDocument();
  if (!Holder || !doc) return {};
  String text;
  try {
    text = doc->NodeColor(Holder, PlaceholderColor, Direct);
  } catch (const platform::EConvertError&) {
    // A modifier or reference that is not a number: the colour is left out.
    return {};
  }
  if (text.empty()) return {};
  // Written from its value, never as the document spelled it.
  const uint32_t color = HtParseColor(text);
  if (color == 1 || color == HtColorNone) return {};
  return HtColorToHTML(color);
}

THtStroke TDOCXWordShapeNode::BorderStyle() {
  // 1. and 2.
  THtStroke s;
  const THtXMLNode* line = OwnElement(u"spPr/a:ln");
  if (!line || line->NodebyName(u"a:noFill")) return s;
  // 3. and 4.
  const bool explicitWidth = !line->GetAttribute(u"w").empty();
  s.Width = explicitWidth ? std::max(1.0f, EmuWidth(line)) : 1.0f;
  if (DashedPreset(line)) s.Dash = 1;
  // 5. The theme's line style, through the reference.
  const THtXMLNode* color = line->NodebyName(u"a:solidFill");
  String placeholder;
  if (!color)
    if (const THtXMLNode* reference = OwnElement(u"style/a:lnRef")) {
      const THtXMLNode* style = ThemeStyle(OwnerDocument(), u"a:lnStyleLst", StyleIndex(reference) - 1);
      if (style && !style->GetAttribute(u"w").empty()) {
        if (!explicitWidth) s.Width = EmuWidth(style);
        if (DashedPreset(style)) s.Dash = 1;
        color = style->NodebyName(u"a:solidFill");
        if (color) placeholder = ShapeColor(reference, {}, true);
      }
    }
  // 6.
  if (color) s.Color = ShapeColor(color, placeholder, false);
  return s;
}

String TDOCXWordShapeNode::SolidFill() {
  if (OwnElement(u"spPr/a:noFill")) return {};
  const THtXMLNode* node = OwnElement(u"spPr/a:solidFill");
  if (!node && !OwnElement(u"spPr/a:blipFill")) node = OwnElement(u"style/a:fillRef");
  return ShapeColor(node, {}, false);
}

const THtXMLNode* TDOCXWordShapeNode::GradientElement(String& PlaceholderColor) {
  PlaceholderColor.clear();
  if (OwnElement(u"spPr/a:noFill")) return nullptr;
  if (const THtXMLNode* gradient = OwnElement(u"spPr/a:gradFill")) return gradient;
  const THtXMLNode* reference = OwnElement(u"style/a:fillRef");
  if (!reference) return nullptr;
  // Entries from 1001 on are background fills: never a shape's gradient.
  const int32_t index = StyleIndex(reference);
  if (index > 1000) return nullptr;
  const THtXMLNode* style = ThemeStyle(OwnerDocument(), u"a:fillStyleLst", index - 1);
  if (!style || style->Tag() != u"a:gradFill") return nullptr;
  PlaceholderColor = ShapeColor(reference, {}, true);
  return style;
}

String TDOCXWordShapeNode::GradientFill() {
  String placeholder;
  const THtXMLNode* gradient = GradientElement(placeholder);
  return gradient ? GradientCss(gradient, placeholder) : String();
}

String TDOCXWordShapeNode::GradientCss(const THtXMLNode* Gradient, const String& PlaceholderColor) {
  return vyk::GradientCss(
      Gradient, [&](const THtXMLNode* Stop) { return ShapeColor(Stop, PlaceholderColor, false); }, true);
}

String TDOCXWordShapeNode::PictureFillHTML(const THtXMLNode* Blip, int32_t Width, int32_t Height,
                                           const String& Style) {
  // 1. and 2.
  TDOCXDocument* doc = OwnerDocument();
  if (!Blip || !doc || !doc->Images) return {};
  String path;
  THtBytes bytes = doc->RelationPicture(Blip->GetAttribute(u"r:embed"), path);
  if (path.empty()) return {};
  String kind = PictureKind(path);
  // 3.
  if (Width == 0) Width = static_cast<int32_t>(HtRoundHalfEven(doc->FPageWidth));
  if (Height == 0) Height = static_cast<int32_t>(HtRoundHalfEven(doc->FPageHeight));
  // 4.
  if (kind == u"EMF" || kind == u"WMF")
    return THtEMFImage::EmfBytesToSvg(bytes, TRect{0, 0, Width, Height}, u"position: absolute;" + Style,
                                      !doc->Images);
  // 5. A colour made transparent.
  if (doc->EmbedImages)
    if (const THtXMLNode* change = Blip->NodebyName(u"a:clrChange")) {
      const String from = ShapeColor(change->NodebyName(u"a:clrFrom"), {}, false);
      const String to = ShapeColor(change->NodebyName(u"a:clrTo"), {}, false);
      if (!from.empty() && !to.empty() && (HtParseColor(to) >> 24) == 0 && THtDocumentConverter::ImageConverter()) {
        try {
          THtBytes changed = bytes;
          String changedKind = kind;
          doc->MakeTransparent(changed, changedKind, ConverterTransparentColor(HtParseColor(from)));
          bytes = std::move(changed);
          kind = changedKind;
        } catch (const platform::Exception&) {
          // A picture that cannot be changed is drawn as it is.
        }
      }
    }
  // The opacity and the source.
  const auto source = [&](TFastString& Out) {
    if (const THtXMLNode* fix = Blip->NodebyName(u"a:alphaModFix"); fix && fix->HasAttribute(u"amt")) {
      // Thousandths of a percent (100000 opaque).
      int32_t amount = 0;
      HtTryStrToInt(fix->GetAttribute(u"amt"), amount);
      Out.Add(u"opacity:").Add(THtStroke::Number(std::clamp(amount / 100000.0, 0.0, 1.0), 2)).Add(u";");
    }
    if (doc->EmbedImages)
      Out.Add(u"\" src=\"data:image/").Add(kind).Add(u";base64,").Add(HtBase64Encode(bytes));
    else
      Out.Add(u"\" loading=\"lazy\" src=\"").Add(HtEscapeHTML(doc->ImageUrlPrefix + path));
  };
  TFastString out(static_cast<int64_t>(bytes.size()) * 4 / 3 + 512);
  // 6. Cropped.
  TPictureCrop crop;
  if (ReadSrcRect(Blip->XMLParent(), crop)) {
    AppendCroppedPicture(out, crop, Width, Height, {}, source);
    return out.AsString();
  }
  // 7.
  out.Add(u"<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%;");
  if (Width != 0) out.Add(u"width:").Add(Width).Add(u"px;");
  if (Height != 0) out.Add(u"height:").Add(Height).Add(u"px;");
  source(out);
  out.Add(u"\"/>");
  return out.AsString();
}

}  // namespace vyk
