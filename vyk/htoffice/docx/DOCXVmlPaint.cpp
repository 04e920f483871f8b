// The paint steps of the VML shape base: whether and how an element is filled (colour,
// transparency, picture), its stroke as an outline or a line's border, a text box's
// insets as padding, and the frame of a picture shape.
#include <array>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htoffice/docx/DOCXVmlNode.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The text of a node tree for the shape-type table: its root's address. The document
// keeps its parts for the whole conversion, so no other tree can take that address.
String TreeKey(const THtNode* Root) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  // The address is written with its lowest hex digit first, so 0x1a2 becomes "@2a1|". The text is
  // never read back; it only has to differ between trees, so the digit order does not matter.
  String key = u"@";
  for (auto v = reinterpret_cast<uintptr_t>(Root); v; v >>= 4) key.push_back(kHex[v & 15]);
  key.push_back(u'|');
  return key;
}

}  // namespace

void CollectShapeTypeFills(const String& Key, const THtNode* Node, std::set<String>& Table) {
  // The callback returns false for every node, so no match ends the search and it serves as a
  // plain walk over the tree.
  DocxFindBelow(
      Node,
      [&](THtNode* n) {
        if (n->Tag() != u"v:shapetype") return false;
        // Key, id and separator are lowered together, so ids compare without case;
        // ShapeTypeUnfilled lowers its lookup text the same way and would miss entries otherwise.
        const String id = VmlAsciiLower(Key + n->GetAttribute(u"id") + u"|");
        // Both endings are tested before inserting: a later v:shapetype with the same id must not
        // add the opposite answer beside the first one.
        if (!Table.contains(id + u"0") && !Table.contains(id + u"1"))
          Table.insert(id + (VmlIsFalse(n->GetAttribute(u"filled")) ? u"1" : u"0"));
        return false;
      },
      [](const THtNode* n) { return n->Tag() != u"v:shapetype"; });
}

// The v:stroke child wins over the strokeweight attribute, and a missing weight ends up as 1 px,
// not as no stroke.
float TDOCXVMLNode::StrokeWeight() const {
  String weight = VmlChildAttr(this, u"v:stroke", u"weight");
  if (weight.empty()) weight = GetAttribute(u"strokeweight");
  return VmlLengthToPx(weight, 1);
}

bool TDOCXVMLNode::HasImageData() const {
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* child = GetNode(i);
    if (child->Tag() == u"v:imagedata" && !child->GetAttribute(u"r:id").empty()) return true;
  }
  return false;
}

bool TDOCXVMLNode::IsPlainTextBoxShape() const {
  const String type = GetAttribute(u"type");
  if (type != u"#_x0000_t202" && type != u"#_x0000_t1") return false;
  return GetAttribute(u"path").empty() && !NodebyName(u"v:textpath");
}

// An explicit filled attribute decides first. Without one, a v:shape holding a picture counts as
// unfilled, and then the shape type has its say; an element with no hint at all is filled.
bool TDOCXVMLNode::IsFilled() {
  const String filled = GetAttribute(u"filled");
  if (VmlIsTrue(filled)) return true;
  if (VmlIsFalse(filled)) return false;
  if (dynamic_cast<const TDOCXVShapeNode*>(this) && HasImageData()) return false;
  return !ShapeTypeUnfilled();
}

bool TDOCXVMLNode::ShapeTypeUnfilled() {
  String type = GetAttribute(u"type");
  if (!type.empty() && type.front() == u'#') type.erase(0, 1);
  TDOCXDocument* doc = OwnerDocument();
  // Without a type or a document nothing can be looked up, and the answer "not unfilled" lets
  // IsFilled report a filled element.
  if (type.empty() || !doc) return false;
  THtNode* root = Root();
  const String key = VmlAsciiLower(TreeKey(root));
  // The bare tree key marks a tree that has been scanned. It goes in before the scan's results, so
  // a tree without any v:shapetype is not walked again for each shape.
  if (!doc->FVmlShapeTypes.contains(key)) {
    doc->FVmlShapeTypes.insert(key);
    CollectShapeTypeFills(key, root, doc->FVmlShapeTypes);
  }
  return doc->FVmlShapeTypes.contains(VmlAsciiLower(key + type + u"|1"));
}

int32_t TDOCXVMLNode::FillOpacityMode(const String& Opacity, double& Alpha) const {
  Alpha = 1;
  // With a v:textpath child the fill colour ends up on the text, so the opacity is left to
  // ApplyFill as a declaration for the whole element.
  if (Opacity.empty() || NodebyName(u"v:textpath")) return 0;
  if (IsZeroOpacityText(Opacity)) return 2;
  double alpha = 1;
  // A parsed 0.5 gives mode 3 with Alpha 0.5, unless the fill is a picture, whose opacity cannot
  // go into a colour and gives mode 0. Values of 1 or more and unreadable ones fall through to
  // opaque.
  if (ParseVmlOpacity(Opacity, alpha) && alpha < 1) {
    Alpha = alpha;
    return VmlChildAttr(this, u"v:fill", u"r:id").empty() ? 3 : 0;
  }
  return 1;
}

void TDOCXVMLNode::ApplyFill() {
  const String color = VmlCutBeforeBracket(GetAttribute(u"fillcolor"));
  const String opacity = VmlChildAttr(this, u"v:fill", u"opacity");
  double alpha;
  const int32_t mode = FillOpacityMode(opacity, alpha);
  // The opacity as written, when it is a number.
  double ignored;
  // A non-empty opacity with mode 0 means a text path or a picture fill; here the CSS opacity
  // applies to the element with its content.
  if (!opacity.empty() && mode == 0 && ParseVmlOpacity(opacity, ignored)) Style.SetValue(u"opacity", HtTrim(opacity));
  // Full transparency leaves before any background is set, so neither the picture nor the white
  // default appears.
  if (mode == 2) return;
  const String id = VmlChildAttr(this, u"v:fill", u"r:id");
  TDOCXDocument* doc = OwnerDocument();
  // A fill picture takes precedence over fillcolor, and the colour is then not written at all.
  if (!id.empty() && doc) {
    if (doc->EmbedImages) {
      String path;
      Style.SetValue(u"background",
                     u"url('data:image/bitmap;base64," + HtBase64Encode(doc->RelationPicture(id, path)) + u"')");
    } else {
      // The package path is quoted CSS inside an HTML attribute: escaped for both.
      Style.SetValue(u"background",
                     u"url('" + HtEscapeHTML(VmlCssStringEscape(doc->ImageUrlPrefix + doc->RelationTarget(id))) + u"');");
    }
    return;
  }
  // A missing colour means white, while a colour text that does not read as one sets nothing, so
  // it cannot reach the style attribute.
  if (color.empty()) {
    Style.SetValue(u"background-color", VmlColorWithAlpha(u"white", mode, alpha));
  } else if (VmlReadsAsColor(color)) {
    Style.SetValue(u"background-color", VmlColorWithAlpha(color, mode, alpha));
  }
}

// Padding is for a box that holds text. The loop runs over all children even after the v:textbox
// is found, because a picture child placed later still cancels the padding.
void TDOCXVMLNode::ApplyTextBoxInset() {
  const THtNode* box = nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* child = GetNode(i);
    if (child->Tag() == u"v:imagedata" && !child->GetAttribute(u"r:id").empty()) return;
    if (!box && child->Tag() == u"v:textbox") box = child;
  }
  if (!box) return;
  String flow;
  // Blanks are dropped so that "layout-flow: vertical" matches too; values that merely begin with
  // "vertical" are caught by the same search.
  for (char16_t c : VmlAsciiLower(box->GetAttribute(u"style")))
    if (c != u' ') flow.push_back(c);
  if (flow.find(u"layout-flow:vertical") != String::npos) return;
  // Left, top, right, bottom.
  std::array<float, 4> inset = {9.6f, 4.8f, 9.6f, 4.8f};
  const String text = box->GetAttribute(u"inset");
  size_t start = 0;
  // Each piece falls back to the default already in its slot: "0,0" clears left and top and keeps
  // 9.6 on the right and 4.8 at the bottom. Pieces after the fourth are ignored.
  for (size_t part = 0; part < 4 && start <= text.size() && !text.empty(); ++part) {
    size_t end = text.find(u',', start);
    if (end == String::npos) end = text.size();
    inset[part] = VmlLengthToPx(std::u16string_view(text).substr(start, end - start), inset[part]);
    start = end + 1;
  }
  if (inset[0] <= 0 && inset[1] <= 0 && inset[2] <= 0 && inset[3] <= 0) return;
  // With border-box the padding is taken from inside the width and height already resolved, so the
  // box keeps its size.
  Style.SetValue(u"box-sizing", u"border-box");
  // CSS wants top, right, bottom, left, while the array holds left, top, right, bottom; hence the
  // indices 1, 2, 3, 0.
  Style.SetValue(u"padding", VmlPxText(inset[1], 1) + u" " + VmlPxText(inset[2], 1) + u" " + VmlPxText(inset[3], 1) +
                                 u" " + VmlPxText(inset[0], 1));
}

void TDOCXVMLNode::ApplyStrokeOutline() {
  const bool line = dynamic_cast<const TDOCXLineNode*>(this);
  // Ovals are not in this list because they print a ring of their own, and a v:shape qualifies
  // only as a plain text box; others draw their stroke as SVG.
  if (!line && !dynamic_cast<const TDOCXRectNode*>(this) && !dynamic_cast<const TDOCXRoundRectNode*>(this) &&
      !(dynamic_cast<const TDOCXVShapeNode*>(this) && IsPlainTextBoxShape()))
    return;
  // Here a missing stroked attribute means stroked. Picture shapes are left to ApplyPictureFrame,
  // where it means the opposite.
  if (HasImageData() || VmlIsFalse(GetAttribute(u"stroked")) || VmlIsFalse(VmlChildAttr(this, u"v:stroke", u"on"))) return;
  const float weight = StrokeWeight();
  if (!(weight > 0)) return;
  const String dash = VmlDashStyleCss(VmlChildAttr(this, u"v:stroke", u"dashstyle"));
  const String color = VmlStrokeColor(this);
  if (line) {
    Style.SetValue(u"border-color", color);
    Style.SetValue(u"border-width", VmlPxText(weight, 2));
    // Only the top side gets a style, so a line element shows one edge although colour and width
    // are set for all four.
    Style.SetValue(u"border-top-style", dash);
  } else {
    // An outline takes no room in the layout, so the stroke does not shift the children as a
    // border would.
    Style.SetValue(u"outline", VmlPxText(weight, 2) + u" " + dash + u" " + color);
    Style.SetValue(u"outline-offset", VmlPxText(double(weight) / 2, 2));
  }
}

bool TDOCXVMLNode::UniformW10Border(float& Width, String& Color) const {
  String width, color;
  bool first = true;
  for (std::u16string_view side : {u"top", u"left", u"bottom", u"right"}) {
    const String tag = u"w10:border" + String(side);
    // A side without its w10 element yields an empty type and fails here, so all four must be
    // present.
    if (VmlChildAttr(this, tag, u"type") != u"single") return false;
    const String w = VmlChildAttr(this, tag, u"width");
    // Colours are lowered, cut and trimmed before comparing, and empty, "this" and "auto" all
    // become black; widths are compared as written.
    String c = HtTrim(VmlCutBeforeBracket(VmlAsciiLower(HtTrim(GetAttribute(u"o:border" + String(side) + u"color")))));
    if (c.empty() || c == u"this" || c == u"auto") c = u"black";
    if (first) {
      width = w, color = c;
      first = false;
    } else if (w != width || c != color) {
      return false;
    }
  }
  const int32_t eighths = DocxWholeNumber(width);
  if (eighths < 1 || eighths > 24000 || !VmlReadsAsColor(color)) return false;
  // The width counts eighths of a point, and an eighth of a point is a sixth of a pixel at 96 dpi:
  // 12 is 1.5 pt, or 2 px.
  Width = float(eighths) / 6;
  Color = color;
  return true;
}

void TDOCXVMLNode::ApplyPictureFrame() {
  if (!dynamic_cast<const TDOCXVShapeNode*>(this) && !dynamic_cast<const TDOCXRectNode*>(this) &&
      !dynamic_cast<const TDOCXRoundRectNode*>(this))
    return;
  if (!HasImageData()) return;
  float width;
  String color;
  // Uniform w10 borders win over the stroke attributes, which are then not looked at.
  if (UniformW10Border(width, color)) {
    Style.SetValue(u"outline", VmlPxText(width, 2) + u" solid " + color);
    Style.SetValue(u"outline-offset", VmlPxText(width, 2));
    return;
  }
  // A picture is framed by its stroke only when stroked is explicitly true, so pictures that say
  // nothing stay without a frame.
  if (!VmlIsTrue(GetAttribute(u"stroked")) || VmlIsFalse(VmlChildAttr(this, u"v:stroke", u"on"))) return;
  const float weight = StrokeWeight();
  if (!(weight > 0)) return;
  Style.SetValue(u"outline", VmlPxText(weight, 2) + u" " + VmlDashStyleCss(VmlChildAttr(this, u"v:stroke", u"dashstyle")) +
                                 u" " + VmlStrokeColor(this));
  Style.SetValue(u"outline-offset", VmlPxText(weight, 2));
}

}  // namespace vyk
