/*
 * Resolves what a presentation shape leaves unsaid: nodes, level properties and run defaults are
 * looked up on the shape, then on the placeholder it is linked to through Inherited, then in the
 * master's and the presentation's text styles. LevelStyleChain collects the level nodes nearest
 * first; ChainAttribute reads them in that order, ApplyRunDefaults in reverse. PlaceholderClass
 * supplies the class and type that steer the master search and the choice of text style. The links
 * are set while TPPTXSlide reads its shapes, so that has to come first. Colours and pictures are
 * handed on to the owner part.
 */
#include "vyk/htoffice/presentation/PPTXShape.h"

#include <algorithm>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/drawing/Bullets.h"
#include "vyk/htoffice/drawing/TextBody.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace vyk {

String TPPTXShape::Prefix() const { return Owner->Prefix; }

bool TPPTXShape::SymbolText(const THtXMLNode* Symbol, const String& Text, String& Out) const {
  Out = SymbolRunHTML(Text, Symbol);
  return true;
}

void TPPTXShape::FieldText(const THtXMLNode* Field, String& Run) const {
  if (!Field || !platform::SameText(Field->GetAttribute(u"type"), u"slidenum")) return;
  const auto* doc = dynamic_cast<const TPPTXDocument*>(Owner->Document);
  if (!doc || !doc->CurrentSlide) return;
  // The number comes from the slide being written, not from Owner, so a field on a layout or
  // master shows the right slide. FirstSlideNumber 5 and Index 2 give "7"; the sum is taken in 64
  // bits so that a huge first number does not overflow.
  Run = platform::AsciiToString(std::to_string(int64_t(doc->FirstSlideNumber) + doc->CurrentSlide->Index));
}

bool TPPTXShape::IsHidden() const {
  if (!Node) return false;
  const String nv = Prefix() + u"nv";
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(Node->GetNode(i));
    // The non-visual properties are named after the kind of element (p:nvSpPr, p:nvPicPr,
    // p:nvGrpSpPr), so the common start of the name finds them for each kind. The first such child
    // decides.
    if (!child->Tag().starts_with(nv)) continue;
    const THtXMLNode* props = child->NodebyName(Prefix() + u"cNvPr");
    if (!props) return false;
    const String hidden = props->GetAttribute(u"hidden");
    return hidden == u"1" || hidden == u"true";
  }
  return false;
}

String TPPTXShape::PictureToHtml(const THtXMLNode* Blip, const THtXMLNode* Context, int32_t Width, int32_t Height,
                                 const String& Style) {
  // Relationship ids are unique only within one part, so a blip found on an inherited shape needs
  // the Context of the part it came from. A null Context stands for the owner's own relationships.
  return Owner->PictureHtml(Blip, Context ? Context : Owner->Relations.get(), Width, Height, Style);
}

bool TPPTXShape::PictureSizePx(const THtXMLNode* Blip, const THtXMLNode* Context, float& Width, float& Height) {
  return Owner->PictureSizePx(Blip, Context ? Context : Owner->Relations.get(), Width, Height);
}

String TPPTXShape::NodeColor(const THtXMLNode* ColorNode, const String& PlaceholderColor, bool SvgForm) {
  return Owner->NodeColor(ColorNode, PlaceholderColor, false, SvgForm);
}

TOODocument* TPPTXShape::Document() const { return Owner->Document; }

THtXMLNode* TPPTXShape::NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const {
  const TMSOShape* shape = this;
  for (int32_t depth = 0; shape && depth < kMaxInheritDepth; ++depth) {
    // Set before the search, so that on a hit Context already belongs to the part whose shape has
    // the node. The depth limit ends a loop of Inherited links.
    if (const auto* pptx = dynamic_cast<const TPPTXShape*>(shape)) Context = pptx->Owner->Relations.get();
    if (THtXMLNode* found = shape->OwnNode(Path)) return found;
    shape = shape->Inherited;
  }
  return nullptr;
}

void TLevelStyleChain::Add(const THtXMLNode* Node) {
  // Null nodes are dropped here, so callers can add lookups unchecked and readers of Entries need
  // no null test. LevelStyleChain adds at most five nodes, which fits the six places.
  if (Node && Count < kMaxEntries) Entries[Count++] = Node;
}

namespace {

const THtXMLNode* At(const THtXMLNode* Node, std::u16string_view Path) {
  return Node ? Node->NodebyName(Path) : nullptr;
}

// The list style of a text body: it comes before the paragraphs, so the search stops at
// the first one (a body of many paragraphs is not searched through for every one).
const THtXMLNode* ListStyleOf(const THtXMLNode* Body) {
  for (int32_t i = 0; Body && i < Body->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(Body->GetNode(i));
    if (child->Tag() == u"a:lstStyle") return child;
    if (child->Tag() == u"a:p") break;
  }
  return nullptr;
}

const TPPTXShape* LinkedShape(const TMSOShape* Shape) { return dynamic_cast<const TPPTXShape*>(Shape->Inherited); }

const THtXMLNode* PresentationRoot(const TPPTXShape* Shape) {
  const TOODocument* doc = Shape->Owner ? Shape->Owner->Document : nullptr;
  return doc ? doc->DocumentXml.get() : nullptr;
}

}  // namespace

int32_t PlaceholderClass(const TPPTXShape* Shape, String& Type) {
  Type.clear();
  const String p = Shape->Prefix();
  const THtXMLNode* ph = Shape->OwnNode(p + u"nvSpPr/" + p + u"nvPr/" + p + u"ph");
  // Class 0 with an empty Type means no placeholder, class 0 with a Type means a date, footer,
  // number or header; LevelStyleChain tells the two apart by Type.
  if (!ph) return 0;
  Type = ph->GetAttribute(u"type");
  // A p:ph may carry just an idx; the type then comes from the linked shape. An idx linked to a
  // "ftr" gives Type "ftr" and class 0; if neither names a type, Type stays empty and the class is
  // 2.
  if (Type.empty())
    if (const TPPTXShape* linked = LinkedShape(Shape))
      if (const THtXMLNode* own = linked->OwnNode(u"p:nvSpPr/p:nvPr/p:ph")) Type = own->GetAttribute(u"type");
  if (Type == u"title" || Type == u"ctrTitle") return 1;
  if (Type == u"dt" || Type == u"ftr" || Type == u"sldNum" || Type == u"hdr") return 0;
  return 2;
}

bool PlaceholderMatches(const TMSOShape* Candidate, int32_t Class, const String& Type) {
  const THtXMLNode* ph = Candidate ? Candidate->OwnNode(u"p:nvSpPr/p:nvPr/p:ph") : nullptr;
  if (!ph) return false;
  const String t = ph->GetAttribute(u"type");
  const bool title = t == u"title" || t == u"ctrTitle";
  // Titles and bodies match by class, so a "ctrTitle" finds a master's "title" and a "subTitle"
  // its "body". Class 0 needs the very same type.
  if (Class == 1) return title;
  if (Class == 2) return !title && t != u"dt" && t != u"ftr" && t != u"sldNum" && t != u"hdr";
  return !Type.empty() && t == Type;
}

TPPTXShape* FindMasterPlaceholder(const TPPTXSlide* Master, int32_t Class, const String& Type) {
  if (!Master || (Class == 0 && Type.empty())) return nullptr;
  for (int32_t i = 0; i < Master->ShapeCount(); ++i) {
    TPPTXShape* shape = Master->GetShape(i);
    if (PlaceholderMatches(shape, Class, Type)) return shape;
    for (int32_t k = 0; k < shape->ChildCount(); ++k)
      if (PlaceholderMatches(shape->Child(k), Class, Type)) return dynamic_cast<TPPTXShape*>(shape->Child(k));
  }
  return nullptr;
}

bool IsTextBox(const THtXMLNode* ShapeNode, const String& Prefix) {
  const String box = At(ShapeNode, Prefix + u"nvSpPr/" + Prefix + u"cNvSpPr") ?
      At(ShapeNode, Prefix + u"nvSpPr/" + Prefix + u"cNvSpPr")->GetAttribute(u"txBox") : String();
  return box == u"1" || box == u"true";
}

bool NoWrap(const TPPTXShape* Shape) {
  int32_t depth = 0;
  for (const TPPTXShape* s = Shape; s && depth < TPPTXShape::kMaxInheritDepth; s = LinkedShape(s), ++depth)
    if (const THtXMLNode* body = s->OwnNode(s->Prefix() + u"txBody/a:bodyPr");
        body && body->GetAttribute(u"wrap") == u"none")
      return true;
  return false;
}

int32_t ParagraphLevel(const THtXMLNode* Paragraph) {
  const THtXMLNode* pPr = At(Paragraph, u"a:pPr");
  if (!pPr) return 0;
  int32_t level = 0;
  // A missing or unreadable lvl counts 0; lvl "12" is cut to 8, for which LevelPPrName gives
  // a:lvl9pPr, the last level there is.
  if (!HtTryStrToInt(pPr->GetAttribute(u"lvl"), level)) return 0;
  return std::clamp(level, 0, 8);
}

String LevelPPrName(int32_t Level) { return u"a:lvl" + platform::AsciiToString(std::to_string(Level + 1)) + u"pPr"; }

void LevelStyleChain(const TPPTXShape* Shape, const THtXMLNode* Paragraph, int32_t Level, bool TextBoxRule,
                     TLevelStyleChain& Chain) {
  Chain.Clear();
  const String name = LevelPPrName(Level);
  const THtXMLNode* root = PresentationRoot(Shape);
  const THtXMLNode* body = Paragraph ? Paragraph->XMLParent() : nullptr;
  Chain.Add(At(ListStyleOf(body), name));
  // Text in a table cell follows no placeholder: after the list style of its own body just the
  // presentation's defaults count.
  if (const THtXMLNode* cell = body ? body->XMLParent() : nullptr; cell && cell->Tag() == u"a:tc") {
    Chain.Add(At(root, u"p:defaultTextStyle/" + name));
    return;
  }
  // A part without a Parent, such as a master, serves as its own master.
  const TPPTXSlide* master = Shape->Owner->Parent ? Shape->Owner->RootMaster() : Shape->Owner;
  String type;
  const int32_t cls = PlaceholderClass(Shape, type);
  const TPPTXShape* layoutPh = nullptr;
  const TPPTXShape* masterPh = nullptr;
  // The link may lead to a layout or straight to the master. In the first case the master's
  // placeholder is still to be found, by class and type; a shape of the master itself skips that
  // search, as it could find itself.
  if (const TPPTXShape* linked = LinkedShape(Shape)) (linked->Owner == master ? masterPh : layoutPh) = linked;
  if (!masterPh && (cls > 0 || !type.empty()) && Shape->Owner != master)
    masterPh = FindMasterPlaceholder(master, cls, type);
  if (layoutPh) Chain.Add(layoutPh->OwnNode(u"p:txBody/a:lstStyle/" + name));
  if (masterPh && masterPh != Shape) Chain.Add(masterPh->OwnNode(u"p:txBody/a:lstStyle/" + name));
  const bool textBox = TextBoxRule && cls == 0 && type.empty() && IsTextBox(Shape->Node, Shape->Prefix());
  if (textBox) Chain.Add(At(root, u"p:defaultTextStyle/" + name));
  if (master && master->Xml) {
    // A body placeholder's paragraph at level 1 thus collects a:lvl2pPr from its own body, the
    // layout's placeholder, the master's placeholder, p:bodyStyle and p:defaultTextStyle; missing
    // ones leave no gap.
    const std::u16string_view kind = cls == 1 ? u"p:titleStyle/" : cls == 2 ? u"p:bodyStyle/" : u"p:otherStyle/";
    Chain.Add(master->NodebyName(u"p:txStyles/" + String(kind) + name));
  }
  if (!textBox) Chain.Add(At(root, u"p:defaultTextStyle/" + name));
}

String ChainAttribute(const THtXMLNode* PPr, const TLevelStyleChain& Chain, std::u16string_view Name) {
  if (PPr)
    if (String value = PPr->GetAttribute(Name); !value.empty()) return value;
  for (int32_t i = 0; i < Chain.Count; ++i)
    if (String value = Chain.Entries[i]->GetAttribute(Name); !value.empty()) return value;
  return {};
}

void ApplyRunDefaults(TPPTXShape* Shape, const TLevelStyleChain& Chain, TCSSStyleSet& Style) {
  // Runs from the farthest entry to the nearest, so that nearer defaults are applied last and win.
  for (int32_t i = Chain.Count - 1; i >= 0; --i)
    if (const THtXMLNode* defaults = Chain.Entries[i]->NodebyName(u"a:defRPr")) RunPropsToStyle(Shape, Style, defaults);
  // Comes after the loop, so that a colour from the font reference replaces one from the chain; a
  // reference without a colour changes nothing.
  if (const THtXMLNode* ref = Shape->OwnNode(Shape->Owner->Prefix + u"style/a:fontRef"))
    if (const String color = Shape->Owner->NodeColor(ref, {}, false, false); !color.empty())
      Style.SetValue(u"color", color);
}

}  // namespace vyk
