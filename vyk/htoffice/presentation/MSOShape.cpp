/*
 * Gives the shape base its neutral answers, its lookups in the shape's XML and its gradient and
 * line end reading. Lookups come in two kinds: OwnNode sees only the shape's own element, while
 * NodebyName goes through a virtual call that an owner can extend with inheritance. Gradients get
 * their stop colours from the owner's NodeColor.
 */
#include "vyk/htoffice/presentation/MSOShape.h"

#include <string>

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/drawing/Gradients.h"
#include "vyk/htoffice/drawing/LineEndModel.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

TMSOShape::~TMSOShape() = default;

bool TMSOShape::SymbolText(const THtXMLNode*, const String&, String& Out) const {
  Out.clear();
  return false;
}

void TMSOShape::FieldText(const THtXMLNode*, String&) const {}

bool TMSOShape::IsHidden() const { return false; }

String TMSOShape::DiagramDrawingToHtml(const String&, int32_t, int32_t, int32_t, int32_t) { return {}; }

String TMSOShape::DiagramDrawingTarget(const String&, const THtXMLNode*) { return {}; }

bool TMSOShape::PictureSizePx(const THtXMLNode*, const THtXMLNode*, float&, float&) { return false; }

THtXMLNode* TMSOShape::NodebyName(std::u16string_view Path, const THtXMLNode*&) const { return OwnNode(Path); }

THtXMLNode* TMSOShape::OwnNode(std::u16string_view Path) const { return Node ? Node->NodebyName(Path) : nullptr; }

// Calls the virtual overload, so an override's inheritance applies here too; the context it
// reports is dropped.
THtXMLNode* TMSOShape::NodebyName(std::u16string_view Path) const {
  const THtXMLNode* context = nullptr;
  return NodebyName(Path, context);
}

// AChild must not be null. The parent link is not owning, so this shape has to outlive its use by
// the child.
void TMSOShape::AddChild(std::unique_ptr<TMSOShape> AChild) {
  AChild->Parent = this;
  Children.push_back(std::move(AChild));
}

TMSOShape* TMSOShape::Child(int32_t Index) const {
  if (Index < 0 || Index >= ChildCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Children[size_t(Index)].get();
}

// Uses OwnNode, so text of an inherited placeholder is not taken for the shape's own.
String TMSOShape::PlainText() const {
  String text;
  if (const THtXMLNode* body = OwnNode(Prefix() + u"txBody"))
    for (int32_t i = 0; i < body->Count(); ++i)
      if (body->GetNode(i)->Tag() == u"a:p") text += body->GetNode(i)->TextContent() + u" ";
  return HtTrim(text);
}

String TMSOShape::GradFillToCss(const THtXMLNode* GradFill, const String& PlaceholderColor) {
  return GradientCss(GradFill, [&](const THtXMLNode* Stop) { return NodeColor(Stop, PlaceholderColor, false); });
}

String TMSOShape::GradFillToSvg(const THtXMLNode* GradFill) {
  // The counter belongs to the document, so gradients of different shapes get different ids; it is
  // raised first, so a counter at 0 gives "1".
  const String id = platform::AsciiToString(std::to_string(++Document()->SvgIdCounter));
  return GradientSvg(GradFill, [&](const THtXMLNode* Stop) { return NodeColor(Stop, {}, false); }, id);
}

void ReadShapeLineEnds(const TMSOShape* Shape, TOOLineEnd& HeadEnd, TOOLineEnd& TailEnd) {
  const String line = Shape->Prefix() + u"spPr/a:ln/";
  const THtXMLNode* head = Shape->NodebyName(line + u"a:headEnd");
  const THtXMLNode* tail = Shape->NodebyName(line + u"a:tailEnd");
  const THtXMLNode* ref = Shape->NodebyName(Shape->Prefix() + u"style/a:lnRef");
  const TOODocument* doc = Shape->Document();
  // The theme is consulted only for an end that is missing, and an end found on the shape is kept.
  if ((!head || !tail) && ref && doc && doc->ThemeXml) {
    int32_t idx = 0;
    if (!HtTryStrToInt(ref->GetAttribute(u"idx"), idx)) idx = 0;
    const THtXMLNode* list = doc->ThemeXml->NodebyName(u"a:themeElements/a:fmtScheme/a:lnStyleLst");
    // The index counts from 1: idx 2 takes GetNode(1). An idx of 0, a missing one or one past the
    // list leaves the ends as they were found.
    if (list && idx >= 1 && idx <= list->Count()) {
      const auto* style = static_cast<const THtXMLNode*>(list->GetNode(idx - 1));
      if (!head) head = style->NodebyName(u"a:headEnd");
      if (!tail) tail = style->NodebyName(u"a:tailEnd");
    }
  }
  ReadLineEnd(head, HeadEnd);
  ReadLineEnd(tail, TailEnd);
}

}  // namespace vyk
