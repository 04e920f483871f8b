/*
 * Turns the shape tree of a slide, layout, master or diagram drawing into shape objects and writes
 * a slide as HTML. ReadShape links each placeholder to its counterpart in the parent part or the
 * root master, so the parents must have read their shapes first and must keep them while the links
 * are in use. GetHTML then stacks backgrounds and shapes from the master up to the slide, passing
 * the shapes through RenderSlideShape. Meanwhile the document's CurrentSlide names the slide being
 * written, which slide number fields read, and its SvgIdCounter is shared by the shapes drawn.
 */
#include "vyk/htoffice/presentation/PPTXSlide.h"

#include <string>

#include "platform/rtl/Switches.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/drawing/DrawingShape.h"
#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/drawing/TextBody.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXGroup.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// A missing root or attribute means the master's shapes are shown.
bool HidesMaster(const THtXMLNode* Root) {
  const String show = Root ? Root->GetAttribute(u"showMasterSp") : String();
  return show == u"0" || show == u"false";
}

void RaiseSlideTooLarge(int32_t) { RaiseHtmlTooLarge(); }

// Puts the document's current slide back on every way out.
class TCurrentSlideGuard {
 public:
  // ADocument may be null, for a document that is no presentation; the guard then does nothing.
  explicit TCurrentSlideGuard(TPPTXDocument* ADocument)
      : Document(ADocument), Saved(ADocument ? ADocument->CurrentSlide : nullptr) {}
  ~TCurrentSlideGuard() {
    if (Document) Document->CurrentSlide = Saved;
  }
  // A copy would put the saved slide back a second time, at the wrong moment.
  TCurrentSlideGuard(const TCurrentSlideGuard&) = delete;
  TCurrentSlideGuard& operator=(const TCurrentSlideGuard&) = delete;

 private:
  TPPTXDocument* Document;
  TPPTXSlide* Saved;
};

}  // namespace

bool PptxDiagramFixDisabled() {
  // Read once per process; a switch changed after the first call has no effect.
  static const bool disabled = platform::SwitchIsSet("PPTXDIAGRAMFIX");
  return disabled;
}

TPPTXSlide::TPPTXSlide(TOODocument* ADocument, String APrefix) : Document(ADocument), Prefix(std::move(APrefix)) {
  if (const auto* doc = dynamic_cast<const TPPTXDocument*>(ADocument)) {
    Width = float(doc->SlideWidth);
    Height = float(doc->SlideHeight);
  }
}

TPPTXSlide::~TPPTXSlide() = default;

bool TPPTXSlide::GetImages() { return Document->Images; }

THtOfficeDocument* TPPTXSlide::GetDocument() { return Document; }

TPPTXShape* TPPTXSlide::GetShape(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= ShapeCount())
    throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return Shapes[size_t(AIndex)].get();
}

THtXMLNode* TPPTXSlide::NodebyName(std::u16string_view Path) const { return Xml ? Xml->NodebyName(Path) : nullptr; }

TPPTXSlide* TPPTXSlide::RootMaster() const {
  // A part without a Parent gets null, not itself, so callers such as LevelStyleChain put the part
  // in its place where they need a master. For a slide on a layout on a master the walk ends at
  // the master; kMaxPartChain ends a loop of Parent links.
  if (!Parent) return nullptr;
  TPPTXSlide* part = Parent;
  for (int32_t depth = 0; part->Parent && depth < kMaxPartChain; ++depth) part = part->Parent;
  return part;
}

THtXMLNode* TPPTXSlide::FindRelation(std::u16string_view Kind) const {
  if (!Relations) return nullptr;
  for (int32_t i = 0; i < Relations->Count(); ++i) {
    auto* rel = static_cast<THtXMLNode*>(Relations->GetNode(i));
    // Kind may stand anywhere in the type, and the first hit wins: "slide" would also match a type
    // ending in "slideLayout", so Kind has to be specific enough.
    if (rel->GetAttribute(u"Type").find(Kind) != String::npos) return rel;
  }
  return nullptr;
}

String TPPTXSlide::TitleText() const {
  const THtXMLNode* tree = Xml ? Xml->NodebyName(Prefix + u"cSld/" + Prefix + u"spTree") : nullptr;
  // Diagram drawings have the tree directly below their root, without a cSld around it. The title
  // is read from the XML, so it does not depend on ReadShapes.
  if (!tree && Xml) tree = Xml->NodebyName(Prefix + u"spTree");
  if (!tree) return {};
  for (int32_t i = 0; i < tree->Count(); ++i) {
    auto* shape = static_cast<THtXMLNode*>(tree->GetNode(i));
    // The placeholder sits in the shape's non-visual properties (p:nvSpPr, p:nvPicPr ...).
    const THtXMLNode* ph = nullptr;
    for (int32_t j = 0; j < shape->Count() && !ph; ++j) {
      auto* nv = static_cast<THtXMLNode*>(shape->GetNode(j));
      if (nv->Tag().starts_with(Prefix + u"nv")) ph = nv->NodebyName(Prefix + u"nvPr/" + Prefix + u"ph");
    }
    // The search ignores case, so "title", "ctrTitle" and "subTitle" all match. The first match
    // ends the search, even when its text turns out empty.
    if (!ph || platform::LowerCase(ph->GetAttribute(u"type")).find(u"title") == String::npos) continue;
    String text;
    if (THtXMLNode* body = shape->NodebyName(Prefix + u"txBody"))
      for (int32_t j = 0; j < body->Count(); ++j)
        if (body->GetNode(j)->Tag() == u"a:p") text += body->GetNode(j)->TextContent() + u" ";
    // Each paragraph was followed by a blank: "Annual" and "Report" become "Annual Report", and
    // the trim takes off the last blank.
    return HtTrim(text);
  }
  return {};
}

// --- shapes ---

void TPPTXSlide::ReadShapes() {
  // Destroys the earlier shapes, so pointers to them, including Inherited links from parts below
  // this one, end here.
  Shapes.clear();
  THtXMLNode* tree = NodebyName(Prefix + u"cSld/" + Prefix + u"spTree");
  if (!tree) tree = NodebyName(Prefix + u"spTree");
  if (!tree) return;
  for (int32_t i = 0; i < tree->Count(); ++i) {
    auto* node = static_cast<THtXMLNode*>(tree->GetNode(i));
    if (node->Tag().empty()) continue;
    // Each tagged child gets a shape, also the tree's own properties such as p:nvGrpSpPr.
    // ShapeCount therefore counts more than drawn shapes, and RenderSlideShape sorts out the rest
    // by tag. The shapes point into Xml, which has to outlive them.
    Shapes.push_back(std::make_unique<TPPTXShape>(this));
    ReadShape(Shapes.back().get(), node, 0);
  }
}

void TPPTXSlide::ReadShape(TPPTXShape* Shape, THtXMLNode* ANode, int32_t Depth) {
  // 1. The element; alternate content takes its choice's shape.
  Shape->Node = ANode;
  // Without a p:sp in the choice, Node stays the mc:AlternateContent itself, whose tag
  // RenderSlideShape does not draw.
  if (ANode->Tag() == u"mc:AlternateContent")
    if (THtXMLNode* choice = ANode->NodebyName(u"mc:Choice/p:sp")) Shape->Node = choice;
  const THtXMLNode* element = Shape->Node;
  // 2. The placeholder.
  const THtXMLNode* ph = nullptr;
  if (element->Tag() == Prefix + u"sp")
    ph = element->NodebyName(Prefix + u"nvSpPr/" + Prefix + u"nvPr/" + Prefix + u"ph");
  else if (element->Tag() == Prefix + u"pic")
    ph = element->NodebyName(Prefix + u"nvPicPr/" + Prefix + u"nvPr/" + Prefix + u"ph");
  if (ph) {
    Shape->PlaceholderType = ph->GetAttribute(u"type");
    Shape->PlaceholderIndex = ph->GetAttribute(u"idx");
  }
  // 3. and 4. The shape it inherits from, and its type.
  if (Parent && (!Shape->PlaceholderType.empty() || !Shape->PlaceholderIndex.empty())) {
    // The nearest part is asked first, then the root master. A "ctrTitle" that neither has settles
    // for the parent's "title", so a title slide on a layout with a plain title still inherits its
    // properties.
    TPPTXShape* inherited = Parent->FindPlaceholder(Shape->PlaceholderType, Shape->PlaceholderIndex);
    if (!inherited)
      if (TPPTXSlide* root = RootMaster())
        inherited = root->FindPlaceholder(Shape->PlaceholderType, Shape->PlaceholderIndex);
    if (!inherited && Shape->PlaceholderType == u"ctrTitle")
      inherited = Parent->FindPlaceholder(u"title", Shape->PlaceholderIndex);
    Shape->Inherited = inherited;
  }
  // A placeholder with just an idx takes over the type it inherits, so idx 1 linked to a "body"
  // becomes "body" too. Parts below this one can then find it by that type. The cast holds because
  // the link came from FindPlaceholder.
  if (Shape->PlaceholderType.empty() && Shape->Inherited)
    Shape->PlaceholderType = static_cast<TPPTXShape*>(Shape->Inherited)->PlaceholderType;
  // 5. A group's children.
  if (element->Tag() != Prefix + u"grpSp") return;
  // Bounds the recursion for damaged or extreme files. Top-level shapes have Depth 0; a group at
  // kMaxGroupDepth is kept, but without children.
  if (Depth >= kMaxGroupDepth) {
    ReportDrawingWarning(u"a group nested too deep is drawn without its children");
    return;
  }
  for (int32_t i = 0; i < element->Count(); ++i) {
    auto* child = static_cast<THtXMLNode*>(element->GetNode(i));
    if (child->Tag().empty()) continue;
    auto shape = std::make_unique<TPPTXShape>(this);
    // Taken before the move, which leaves the unique_ptr empty; the group owns the child from then
    // on.
    TPPTXShape* kept = shape.get();
    Shape->AddChild(std::move(shape));
    ReadShape(kept, child, Depth + 1);
  }
}

TPPTXShape* TPPTXSlide::FindPlaceholder(const String& Type, const String& Idx) const {
  if (Type.empty() && Idx.empty()) return nullptr;
  // An empty Type or Idx matches anything, but one that is given has to agree. This pass also
  // looks at the direct children of groups, no deeper.
  const auto matches = [&](const TPPTXShape* S) {
    return (S->PlaceholderType == Type || Type.empty()) && (Idx.empty() || S->PlaceholderIndex == Idx);
  };
  for (const auto& shape : Shapes) {
    if (matches(shape.get())) return shape.get();
    for (int32_t i = 0; i < shape->ChildCount(); ++i) {
      auto* child = static_cast<TPPTXShape*>(shape->Child(i));
      if (matches(child)) return child;
    }
  }
  // Parts may number their placeholders differently, so a type is then tried without its idx,
  // among top-level shapes: "body" with idx 13 settles for a "body" with idx 1.
  for (const auto& shape : Shapes)
    if (shape->PlaceholderType == Type) return shape.get();
  return nullptr;
}

void TPPTXSlide::ApplyTextStyle(TCSSStyleSet& Style, const String& Kind, TMSOShape* Shape) {
  // Deepest first, so that the root master's style comes first.
  std::vector<TPPTXSlide*> chain;
  // The limit on the chain's length also ends a loop of Parent links.
  for (TPPTXSlide* part = this; part && int32_t(chain.size()) < kMaxPartChain; part = part->Parent)
    chain.push_back(part);
  // Kind "Title" reads p:txStyles/p:titleStyle of each part. Parts nearer to this one are applied
  // later, so their settings win over the root master's.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const THtXMLNode* props =
            (*it)->NodebyName(Prefix + u"txStyles/" + Prefix + platform::LowerCase(Kind) + u"Style/a:lvl1pPr/a:defRPr"))
      RunPropsToStyle(Shape, Style, props);
}

bool TPPTXSlide::IsUserDrawn(const TPPTXShape* Shape) {
  const THtXMLNode* nvPr = Shape->OwnNode(u"p:nvSpPr/p:nvPr");
  return nvPr && nvPr->GetAttrB(u"userDrawn");
}

bool TPPTXSlide::HasCustomGeometry(const TPPTXShape* Shape) {
  return Shape->Node && Shape->Node->FindNode(u"a:custGeom");
}

bool TPPTXSlide::IsPlainVisibleShape(const TPPTXShape* Shape) const {
  if (!Shape->Node) return false;
  static constexpr std::pair<std::u16string_view, std::u16string_view> kKinds[] = {
      {u"sp", u"nvSpPr"}, {u"pic", u"nvPicPr"}, {u"cxnSp", u"nvCxnSpPr"}, {u"grpSp", u"nvGrpSpPr"}};
  for (const auto& [tag, nv] : kKinds) {
    if (Shape->Node->Tag() != Prefix + String(tag)) continue;
    const THtXMLNode* props = Shape->Node->NodebyName(Prefix + String(nv));
    if (!props || props->NodebyName(Prefix + u"nvPr/" + Prefix + u"ph")) return false;
    const THtXMLNode* c = props->NodebyName(Prefix + u"cNvPr");
    const String hidden = c ? c->GetAttribute(u"hidden") : String();
    // A shape without p:cNvPr counts as visible. Graphic frames are not among the kinds, so they
    // are never plain.
    return hidden != u"1" && hidden != u"true";
  }
  return false;
}

bool TPPTXSlide::LayoutShapeText(const TPPTXShape* Shape) const {
  // The text of a layout's placeholder is a prompt for the author, such as "Click to add text",
  // and must not appear on the slide; other layout shapes keep their text.
  return Shape->Node && Shape->Node->Tag() == Prefix + u"sp" &&
         !Shape->Node->NodebyName(Prefix + u"nvSpPr/" + Prefix + u"nvPr/" + Prefix + u"ph");
}

bool TPPTXSlide::LayoutHidesMasterShapes() const {
  // With the master as direct parent there is no layout in between whose showMasterSp could count.
  if (!Parent || Parent == RootMaster()) return false;
  return HidesMaster(Parent->Xml.get());
}

void TPPTXSlide::RenderSlideShape(TFastString& Out, TPPTXShape* Shape, bool Text, const THtXMLNode* WritingRelations) {
  if (Shape->IsHidden() || !Shape->Node) return;
  const String& tag = Shape->Node->Tag();
  const bool group = tag == Prefix + u"grpSp", frame = tag == Prefix + u"graphicFrame";
  if (tag != Prefix + u"sp" && tag != Prefix + u"pic" && tag != Prefix + u"cxnSp" && !group && !frame) return;
  // Shapes of a layout or master come with the relationships of the slide being written; a part
  // drawing its own shapes passes none and gets its own here.
  if (!WritingRelations) WritingRelations = Relations.get();
  // Each helper returns a finished string before Out grows, so a shape that fails while rendering
  // leaves no half-written markup behind.
  try {
    if (group)
      Out.Add(GroupToHtml(Shape, WritingRelations, &Document->SvgIdCounter));
    else if (frame)
      Out.Add(GraphicFrameToHtml(Shape, WritingRelations));
    else
      Out.Add(DrawingShapeToHtml(Shape, Text, WritingRelations, &Document->SvgIdCounter, false, 0, 0, 1, 1, -1, -1));
  } catch (const EHtOfficeTooLarge&) {
    // Output that is too large has to end the whole slide. Taken for a damaged shape, it would
    // just be reported and the writing would go on.
    throw;
  } catch (const platform::Exception& E) {
    // One damaged shape costs only itself.
    ReportDrawingWarning(u"a shape that does not render is left out: " + E.Message());
  }
}

// --- the slide ---

String TPPTXSlide::GetHTML() {
  auto* doc = dynamic_cast<TPPTXDocument*>(Document);
  const TCurrentSlideGuard guard(doc);
  TFastString out(65535);
  // Set before the first Add, so that the limit covers the whole output.
  out.SetLengthLimit(MaxHtmlLength, RaiseSlideTooLarge);
  // A diagram drawing leaves the enclosing slide in place, so its number fields show that slide's
  // number.
  if (!DrawingPart && doc) doc->CurrentSlide = this;
  // A drawing part is placed inside a slide's markup, so it gets no slide div, background or
  // master shapes of its own.
  if (DrawingPart && !PptxDiagramFixDisabled()) {
    for (const auto& shape : Shapes) RenderSlideShape(out, shape.get(), true);
    return out.AsString();
  }
  const bool showMaster = !HidesMaster(Xml.get());
  const String index = Decimal(Index);
  const int32_t width = doc ? doc->SlideWidth : int32_t(Width), height = doc ? doc->SlideHeight : int32_t(Height);
  out.Add(u"<div class=\"slide part\" style=\"position: relative; overflow: hidden; width: ").Add(width);
  out.Add(u"px; height: ").Add(height).Add(u"px;\" id=\"slide").Add(index).Add(u"\" data-toc-id=\"slide");
  out.Add(index).Add(u"\">\r\n");
  // Elements written later lie on top, so the backgrounds go from master to layout to slide. Where
  // the parent is the root master itself, the test against root keeps its background from being
  // written twice.
  TPPTXSlide* root = RootMaster();
  if (root) out.Add(root->BackgroundHtml());
  if (Parent && Parent != root) out.Add(Parent->BackgroundHtml());
  out.Add(BackgroundHtml());
  if (showMaster && root && !LayoutHidesMasterShapes())
    for (const auto& shape : root->Shapes) {
      // A plain shape is drawn with its text. A master placeholder that is user drawn or has
      // custom geometry appears without text, as its text is a prompt; an ordinary title or body
      // placeholder is left out.
      const bool plain = IsPlainVisibleShape(shape.get());
      if (IsUserDrawn(shape.get()) || HasCustomGeometry(shape.get()) ||
          (shape->Node && shape->Node->Tag() == u"p:pic") || plain)
        root->RenderSlideShape(out, shape.get(), plain, Relations.get());
    }
  // Here too the test against root matters: without it a master that is the direct parent would
  // have its shapes drawn a second time.
  if (Parent && Parent != root && showMaster)
    for (const auto& shape : Parent->Shapes)
      Parent->RenderSlideShape(out, shape.get(), LayoutShapeText(shape.get()), Relations.get());
  // The slide's own shapes come last and so cover those of layout and master; among themselves
  // they keep the order of the tree.
  for (const auto& shape : Shapes) RenderSlideShape(out, shape.get(), true);
  out.Add(u"</div>\r\n");
  return out.AsString();
}

}  // namespace vyk
