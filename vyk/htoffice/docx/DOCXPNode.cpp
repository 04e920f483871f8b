#include "vyk/htoffice/docx/DOCXPNode.h"

#include <algorithm>
#include <string>

#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXFields.h"
#include "vyk/htoffice/docx/DOCXListLabels.h"
#include "vyk/htoffice/docx/DOCXNumbering.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXPNode, TDOCXNode);

namespace {

// Lower case without spaces, as heading style names are compared.
String HeadingKey(std::u16string_view Text) {
  String out;
  for (char16_t c : Text)
    if (c != u' ') out += (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  return out;
}

String StyleIdOf(const THtNode* Node) {
  const THtNode* style = Node->NodebyName(u"w:pPr/w:pStyle");
  return style ? style->GetAttribute(u"w:val") : String();
}

void RemoveEntry(TCSSStyleSet& Style, std::u16string_view Name) {
  int32_t index;
  if (Style.Find(Name, index)) Style.Delete(index);
}

String Decimal(int32_t N) { return platform::AsciiToString(std::to_string(N)); }

// A length of the reader's own writing ("12.5pt", "0", none) that is zero.
bool ZeroLength(std::u16string_view S) {
  for (char16_t c : S)
    if (c >= u'1' && c <= u'9') return false;
  return true;
}

}  // namespace

String TDOCXPNode::GetStyleId() { return StyleIdOf(this); }

void TDOCXPNode::SetStyleId(const String& Value) { DocxOrderedChild(Props(), u"w:pStyle")->SetAttr(u"w:val", Value); }

THtXMLNode* TDOCXPNode::Props() { return FirstChildOrNew(u"w:pPr"); }

THtXMLNode* TDOCXPNode::NumberingElement() {
  if (THtXMLNode* own = NodebyName(u"w:pPr/w:numPr")) return own;
  if (const THtXMLNode* style = StyleNode()) return style->NodebyName(u"w:pPr/w:numPr");
  return nullptr;
}

bool TDOCXPNode::IsNumbered() { return NumberingElement() != nullptr; }

TDOCXNumbering* TDOCXPNode::Numbering() {
  TDOCXDocument* doc = OwnerDocument();
  return doc ? doc->NumberingByNumId(Decimal(DocxNumId(this))) : nullptr;
}

THtXMLNode* TDOCXPNode::ListProps() {
  const int32_t level = ListLevel();
  TDOCXNumbering* numbering = TDOCXNumbering::ValidLevel(level) ? Numbering() : nullptr;
  return numbering ? numbering->FParaProps[level] : nullptr;
}

bool TDOCXPNode::InList() {
  // Deliberately a level outside the numbering's slots is no list level: the paragraph
  // is a plain block.
  return IsNumbered() && DocxNumId(this) != 0 && TDOCXNumbering::ValidLevel(ListLevel()) && OwnerDocument();
}

int32_t TDOCXPNode::ListLevel() {
  const THtXMLNode* numbering = NumberingElement();
  const THtXMLNode* level = numbering ? numbering->NodebyName(u"w:ilvl") : nullptr;
  return level ? DocxWholeNumber(level->GetAttribute(u"w:val")) : 0;
}

int32_t DocxNumId(THtNode* Node) {
  while (Node && !dynamic_cast<TDOCXPNode*>(Node)) Node = Node->Parent();
  if (!Node) return 0;
  const THtXMLNode* numbering = static_cast<TDOCXPNode*>(Node)->NumberingElement();
  const THtXMLNode* id = numbering ? numbering->NodebyName(u"w:numId") : nullptr;
  return id ? DocxWholeNumber(id->GetAttribute(u"w:val")) : 0;
}

bool DocxRunHasPicture(const THtNode* Run) {
  return Run && (Run->NodebyName(u"w:pict") || Run->NodebyName(u"w:drawing"));
}

bool TDOCXPNode::IsEmpty() const {
  const THtNode* run = DocxFindBelow(this, [](THtNode* Node) { return Node->Tag() == u"w:r"; });
  return !run || run->Count() == 0;
}

namespace {

// A drawing placed away from the line: a wp:anchor, or a VML shape positioned absolutely.
bool AnchoredDrawing(const THtNode* D) {
  if (D->Tag() == u"w:drawing") return DocxFindBelow(D, [](THtNode* N) { return N->Tag() == u"wp:anchor"; }) != nullptr;
  if (D->Tag() == u"mc:AlternateContent") {
    const THtNode* choice = D->Count() > 0 ? D->GetNode(0) : nullptr;
    const THtNode* drawing = choice ? choice->NodebyName(u"w:drawing") : nullptr;
    return drawing && AnchoredDrawing(drawing);
  }
  if (D->Tag() != u"w:pict") return false;
  for (int32_t i = 0; i < D->Count(); ++i) {
    const String style = D->GetNode(i)->GetAttribute(u"style");
    if (style.find(u"position:absolute") != String::npos) return true;
  }
  return false;
}

}  // namespace

bool TDOCXPNode::HoldsOnlyAnchoredDrawings() const {
  bool drawing = false;
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* child = GetNode(i);
    const String& tag = child->Tag();
    if (tag.empty() || tag == u"w:pPr" || tag == u"w:bookmarkStart" || tag == u"w:bookmarkEnd" || tag == u"w:proofErr")
      continue;
    if (tag != u"w:r") return false;
    for (int32_t j = 0; j < child->Count(); ++j) {
      const THtNode* item = child->GetNode(j);
      if (item->Tag() == u"w:rPr" || item->Tag() == u"w:lastRenderedPageBreak") continue;
      if (!AnchoredDrawing(item)) return false;
      drawing = true;
    }
  }
  return drawing;
}

bool TDOCXPNode::ContextualSpacing() {
  const THtXMLNode* spacing = NodebyName(u"w:pPr/w:contextualSpacing");
  if (!spacing)
    if (const THtXMLNode* style = StyleNode()) spacing = style->NodebyName(u"w:pPr/w:contextualSpacing");
  if (!spacing) return false;
  const String val = spacing->GetAttribute(u"w:val");
  return val != u"off" && val != u"0" && val != u"false";
}

bool TDOCXPNode::AutoSpacing(std::u16string_view Attribute) {
  const auto read = [&](const THtNode* Spacing, bool& On) {
    if (!Spacing || !Spacing->HasAttribute(Attribute)) return false;
    On = !DocxIsOff(Spacing->GetAttribute(Attribute));
    return true;
  };
  bool on = false;
  if (read(NodebyName(u"w:pPr/w:spacing"), on)) return on;
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return false;
  THtXMLNode* style = StyleNode();
  if (!style && GetStyleId().empty()) style = doc->DefaultParagraphStyle();
  TDocxLiNodes chain;
  doc->StyleChain(style, chain);
  for (const THtXMLNode* s : chain)
    if (read(s->NodebyName(u"w:pPr/w:spacing"), on)) return on;
  return false;
}

void TDOCXPNode::MirrorBidiParagraph(TCSSStyleSet& Set) {
  if (!IsBidi(nullptr, -1)) return;
  // The paragraph's base direction: its neutrals, numbers, tab stops and first-line
  // indent go by it.
  Set.SetValue(u"direction", u"rtl");
  TDOCXDocument* doc = OwnerDocument();
  // ECMA-376 17.3.1.6: w:bidi turns w:jc and w:ind, so left is the paragraph's start,
  // on the right. The style's values are turned too, under the paragraph's own.
  TCSSStyleSet inherited;
  THtXMLNode* style = StyleNode();
  if (!style && GetStyleId().empty() && doc) style = doc->DefaultParagraphStyle();
  TDocxLiNodes chain;
  if (doc) doc->StyleChain(style, chain);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) ParseStyle((*it)->NodebyName(u"w:pPr"), inherited, doc, true);
  const auto value = [&](std::u16string_view Name) {
    const String own = Set.GetValue(Name);
    return own.empty() ? inherited.GetValue(Name) : own;
  };
  const String align = value(u"text-align");
  if (align.empty() || align == u"left")
    Set.SetValue(u"text-align", u"right");
  else if (align == u"right")
    Set.SetValue(u"text-align", u"left");
  // The reader writes a right indent as padding, a negative one (or w:end) as a margin.
  const String left = value(u"margin-left"), marginRight = value(u"margin-right");
  const String right = ZeroLength(marginRight) ? value(u"padding-right") : marginRight;
  if (ZeroLength(left) && ZeroLength(right)) return;
  // Both as margins: under direction rtl the layout reads a padding's sides mirrored,
  // a browser does not; a margin stands on its own side for both.
  Set.SetValue(u"margin-left", ZeroLength(right) ? String(u"0") : right);
  if (!ZeroLength(value(u"padding-right"))) Set.SetValue(u"padding-right", u"0");
  Set.SetValue(u"margin-right", ZeroLength(left) ? String(u"0") : left);
}

float TDOCXPNode::MarkFontSizePt() {
  if (const THtXMLNode* size = NodebyName(u"w:pPr/w:rPr/w:sz"))
    return float(DocxWholeNumber(size->GetAttribute(u"w:val"))) / 2;
  if (const THtXMLNode* style = StyleNode())
    if (const THtXMLNode* size = style->NodebyName(u"w:rPr/w:sz"))
      return float(DocxWholeNumber(size->GetAttribute(u"w:val"))) / 2;
  return 10;
}

String TDOCXPNode::RunsText() {
  String out;
  DocxFindBelow(this, [&out](THtNode* Node) {
    if (auto* run = dynamic_cast<TDOCXRNode*>(Node)) out += run->Text();
    return false;
  });
  return out;
}

String TDOCXPNode::HTMLTag() {
  const String id = GetStyleId();
  const String idKey = HeadingKey(id);
  String nameKey;
  if (const THtXMLNode* style = StyleNode())
    if (const THtXMLNode* name = style->NodebyName(u"w:name")) nameKey = HeadingKey(name->GetAttribute(u"w:val"));
  String tag = u"div";
  bool heading = false;
  for (char16_t level = u'1'; level <= u'6' && !heading; ++level) {
    const String key = String(u"heading") + level;
    if (idKey == key || nameKey == key) {
      tag = String(u"h") + level;
      heading = true;
    }
  }
  // Deliberately only a paragraph in a list is an item: numbering id 0 and a level
  // outside the slots open no list.
  if (!heading && InList() && !Numbering()->FInterrupted) tag = u"li";
  if (id.size() == 4 && platform::LowerCase(id).starts_with(u"toc")) AddTocEntry();
  return tag;
}

void TDOCXPNode::CloseList(TFastString& Out, const TDOCXListStackItem& Item) {
  Out.Add(IsOrderedListFormat(Item.Numbering->FFormat[Item.Level]) ? u"</ol>" : u"</ul>");
}

void TDOCXPNode::OpenList(TFastString& Out, TDOCXNumbering& Numbering, int32_t NumId, int32_t Level) {
  if (Numbering.HasTextLabel(Level)) {
    Out.Add(u"<ul style=\"list-style-type:none\">");
    return;
  }
  const TListStyleType format = Numbering.FFormat[Level];
  switch (format) {
    case lstCircle:
      Out.Add(u"<ul>");
      return;
    case lstNone:
      Out.Add(u"<ul style=\"list-style-type:none\">");
      return;
    case lstDisc:
      Out.Add(u"<ul style=\"list-style-type: disc\">");
      return;
    case lstSquare:
      Out.Add(u"<ul style=\"list-style-type:square\">");
      return;
    default:
      break;
  }
  static constexpr std::u16string_view kTypes[] = {u"decimal",     u"lower-alpha", u"upper-alpha", u"lower-latin",
                                                   u"upper-latin", u"lower-roman", u"upper-roman"};
  // The class names the marker rule the numbering wrote for this level.
  const String id = Numbering.FNum ? Numbering.FNum->GetAttribute(u"w:numId") : Decimal(NumId);
  const int32_t start = std::max(Numbering.FStart[Level], Numbering.Counter(Level));
  Out.Add(u"<ol start=\"").Add(Decimal(start)).Add(u"\" class=\"lfm").Add(DocxStyleIdToClass(id)).AddChar(u'_');
  Out.Add(Decimal(Level)).Add(u"\" style=\"list-style-position:inside;marker-offset:1em;list-style-type:");
  Out.Add(kTypes[format - lstDecimal]).Add(u";\">");
}

void TDOCXPNode::CloseOpenLists(TDOCXDocument& Document, TFastString& Out) {
  while (!Document.FListStack.empty()) CloseList(Out, Document.PopList());
}

bool TDOCXPNode::TakeNumbering(TFastString& Out, bool Numbered) {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return false;
  auto& stack = doc->FListStack;
  const auto closeAll = [&]() {
    stack.back().Numbering->FInterrupted = true;
    CloseOpenLists(*doc, Out);
  };
  if (!Numbered || !InList()) {
    if (!stack.empty()) closeAll();
    return false;
  }
  TDOCXNumbering& numbering = *Numbering();
  const int32_t level = ListLevel();
  numbering.Advance(level);
  if (const THtXMLNode* levelProps = numbering.FParaProps[level]) {
    TCSSStyleSet fromLevel;
    ParseStyle(levelProps, fromLevel, doc, false);
    FStyle.MergeMissing(fromLevel);
  }
  if (!numbering.FInterrupted) {
    if (!stack.empty() && stack.back().Numbering != &numbering) closeAll();
    while (!stack.empty() && stack.back().Level > level) CloseList(Out, doc->PopList());
    if (stack.empty() || stack.back().Level < level) {
      OpenList(Out, numbering, DocxNumId(this), level);
      doc->PushList(&numbering, level);
    }
  }
  return true;
}

String TDOCXPNode::TextLabel() {
  TDOCXNumbering* numbering = Numbering();
  const int32_t level = ListLevel();
  if (!numbering || !(numbering->FInterrupted || numbering->HasTextLabel(level))) return {};
  return numbering->LabelText(level);
}

bool TDOCXPNode::SameFrame(THtNode* Sibling) {
  auto* other = dynamic_cast<TDOCXPNode*>(Sibling);
  if (!other) return false;
  const THtXMLNode* mine = DocxParagraphFramePr(this);
  const THtXMLNode* theirs = DocxParagraphFramePr(other);
  return mine && theirs && mine->Code() == theirs->Code();
}

void TDOCXPNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  const bool empty = IsEmpty();
  THtXMLNode* props = NodebyName(u"w:pPr");
  // 1. properties; an empty paragraph takes its mark's run properties, which set the
  // height of its line
  if (props) {
    ParseStyle(props, FStyle, doc, !empty);
    if (const THtXMLNode* mark = props->NodebyName(u"w:rPr")) ParseStyle(mark, FMarkStyle, doc, false);
  }
  // 2. columns
  if (const THtXMLNode* cols = NodebyName(u"w:pPr/w:sectPr/w:cols")) {
    // Deliberately only a whole count of one or more: other text is no column count.
    const String num = HtTrim(cols->GetAttribute(u"w:num"));
    if (!num.empty() && DocxWholeNumber(num) >= 1)
      FStyle.SetValue(u"column-count", platform::AsciiToString(std::to_string(DocxWholeNumber(num))));
    const String space = cols->GetAttribute(u"w:space");
    if (!space.empty()) FStyle.SetValue(u"column-gap", DocxTwipsToPt(space, 20, true) + u"pt");
  }
  // 3. frame group
  const THtXMLNode* frame = DocxParagraphFramePr(this);
  if (frame && !SameFrame(PreviousSibling())) {
    // On paper a frame at the margin's foot stands in the page's foot area, as a
    // footnote does, on the page where the text around it falls. The group's last
    // paragraph closes what its first opened.
    if (doc) doc->FFootFrameOpen = FootFrame(frame);
    if (doc && doc->FFootFrameOpen) {
      Out.Add(u"<div class=\"docfootframe\"><span class=\"docfoot\" style=\"float:footnote;font-size:inherit;margin-left:0\">");
      doc->FFootFrames = true;
    }
    Out.Add(u"<div style=\"").Add(HtEscapeHTML(FrameStyle(frame))).Add(u"\">");
  }
  // 4. border group
  bool inBorderGroup = false;
  if (HasBorder() && (SameBorders(PreviousSibling()) || SameBorders(NextSibling()))) {
    inBorderGroup = true;
    if (!SameBorders(PreviousSibling())) Out.Add(u"<div style=\"").Add(HtEscapeHTML(GroupBorderCss())).Add(u"\">");
    FStyle.SetValue(u"border", u"none");
    RemoveEntry(FStyle, u"border-top");
    RemoveEntry(FStyle, u"border-bottom");
  }
  // Deliberately not for a right-to-left paragraph, whose indents are mirrored below, nor
  // a numbered one, whose level gives them.
  if (!IsNumbered() && !IsBidi(nullptr, -1)) SpaceBorders(inBorderGroup);
  // 5. contextual spacing
  const String id = GetStyleId();
  if (ContextualSpacing()) {
    if (const THtNode* previous = PreviousSibling(); previous && StyleIdOf(previous) == id)
      FStyle.SetValue(u"margin-top", u"0");
    if (const THtNode* next = NextSibling(); next && StyleIdOf(next) == id) FStyle.SetValue(u"margin-bottom", u"0");
  }
  // 5b. automatic spacing inside a list: Word spaces a list's items as HTML does, before
  // the first and after the last, none between them (nested lists included).
  if (InList()) {
    const auto listed = [](THtNode* Node) {
      auto* p = dynamic_cast<TDOCXPNode*>(Node);
      return p && p->InList();
    };
    if (listed(PreviousSibling()) && AutoSpacing(u"w:beforeAutospacing")) FStyle.SetValue(u"margin-top", u"0");
    if (listed(NextSibling()) && AutoSpacing(u"w:afterAutospacing")) FStyle.SetValue(u"margin-bottom", u"0");
  }
  // 5c. automatic spacing in a table cell: Word leaves none before the cell's first
  // block and none after its last.
  if (dynamic_cast<TDOCXTableCellNode*>(Parent())) {
    const auto block = [](THtNode* Node) { return dynamic_cast<TDOCXPNode*>(Node) || Node->Tag() == u"w:tbl"; };
    const auto none = [&](THtNode* Node, bool Forward) {
      for (; Node; Node = Forward ? Node->NextSibling() : Node->PreviousSibling())
        if (block(Node)) return false;
      return true;
    };
    if (none(PreviousSibling(), false) && AutoSpacing(u"w:beforeAutospacing")) FStyle.SetValue(u"margin-top", u"0");
    if (none(NextSibling(), true) && AutoSpacing(u"w:afterAutospacing")) FStyle.SetValue(u"margin-bottom", u"0");
  }
  // 6. light text on a dark background
  if (FStyle.GetValue(u"color").empty()) {
    const String background = FStyle.GetValue(u"background-color");
    if (!background.empty()) {
      double h, s, v;
      HtRGBToHSV(HtParseColor(background) & 0xFFFFFF, h, s, v);
      if (v < 30) FStyle.SetValue(u"color", u"white");
    }
  }
  // 7. section end: the markup of the section that follows, and its page break
  if (auto* section = dynamic_cast<TDOCXNode*>(NodebyName(u"w:pPr/w:sectPr"))) {
    section->AsHTML(Out);
    if (doc && DocxAltChunkDepth() == 0)
      if (const THtXMLNode* next = doc->NextSectionNode(section)) {
        const THtXMLNode* type = next->NodebyName(u"w:type");
        if (!type || type->GetAttribute(u"w:val") != u"continuous")
          FStyle.SetValue(u"page-break-after", u"always");
      }
  }
  // 8. lists
  const bool numbered = IsNumbered();
  const bool taken = TakeNumbering(Out, numbered);
  // 9. the element
  const String tag = HTMLTag();
  Out.AddChar(u'<').Add(tag).Add(u" class=\"");
  // Deliberately list items too: without the class they lose the document's default
  // font and size that every other paragraph takes.
  if (tag == u"p" || tag == u"div" || tag == u"li") Out.Add(u"docpara ");
  if (!id.empty() && doc)
    Out.Add(HtEscapeHTML(doc->FStyleIndexer->ResolveAlias(u"s_" + DocxStyleIdToClass(id))));
  Out.AddChar(u'"');
  // 10. inside a table cell: the spacing Word gives it there
  if (UpTo(u"w:tc")) DocxCellParagraphSpacing(this, FStyle);
  // 11. the content starts after the properties
  int32_t start = 0;
  while (start < Count() && GetNode(start)->Tag() == u"w:pPr") ++start;
  if (start < Count())
    if (auto* run = dynamic_cast<TDOCXRNode*>(GetNode(start)); run && DocxRunHasPicture(run))
      FStyle.SetValue(u"text-indent", u"0");
  // 12. to 14. indent of an empty list item, tab stops, label spans
  TDOCXNumbering* numbering = taken ? Numbering() : nullptr;
  const int32_t level = ListLevel();
  if (numbered && taken && empty) RtlListIndent(numbering, level, FStyle);
  ApplyTabStops(FStyle);
  const String listLabel = numbered && taken && tag == u"li" ? WideListLabel(numbering, level, FStyle) : String();
  const String headingLabel =
      numbered && taken && tag.size() == 2 && tag[0] == u'h' ? HeadingLabel(numbering, level, FStyle) : String();
  // Deliberately an item left to a marker that would draw a placeholder as written (a
  // centred or right-to-left "%1.%2.", say) writes its label as text instead.
  const bool labelAsText =
      numbered && taken && tag == u"li" && listLabel.empty() && numbering->MarkerShowsPlaceholders(level);
  if (labelAsText) FStyle.SetValue(u"list-style-type", u"none");
  // A bullet's text label ends with a tab to the hanging indent, as Word writes it: with
  // a blank its item's first line started left of the lines below. So does the label of
  // an item its list was interrupted before, which is a block of its own.
  const bool hiddenLabel = numbered && taken && DocxLabelHidden(*this, *numbering, level);
  const bool bulletLabel = tag == u"li" && listLabel.empty() && !labelAsText && numbering->HasTextLabel(level);
  const bool interruptedLabel = tag != u"li" && headingLabel.empty() && numbering && numbering->FInterrupted;
  const bool tabbedLabel = numbered && taken && !hiddenLabel && (bulletLabel || interruptedLabel) &&
                           DocxTextLabelTabs(*this, *numbering, level, FStyle);
  // A label its mark or level hides draws no marker either.
  if (hiddenLabel && tag == u"li") FStyle.SetValue(u"list-style-type", u"none");
  // 14b. a right-to-left paragraph
  if (!(numbered && taken)) MirrorBidiParagraph(FStyle);
  // 15. the style attribute
  const String declarations = FStyle.AsString();
  if (!declarations.empty()) Out.Add(u" style=\"").Add(HtEscapeHTML(declarations)).AddChar(u'"');
  Out.AddChar(u'>');
  // 16. to 19. text label, hoisted drawings and labels
  String textLabel = !(numbered && taken && headingLabel.empty()) ? String()
                     : labelAsText                                  ? DocxMarkerFallbackLabel(*numbering, level)
                                                                    : TextLabel();
  if (tabbedLabel && textLabel.ends_with(u' ')) textLabel.replace(textLabel.size() - 1, 1, u"&#9;");
  // A level whose suffix is nothing puts the text right after its label.
  if (textLabel.ends_with(u' ') && TDOCXNumbering::ValidLevel(level) && numbering->FSuffix[level] == u"nothing")
    textLabel.pop_back();
  const bool hoisted = TDOCXDrawingNode::BodyHoist(this, Out, true);
  // The label shows in the font of the paragraph mark and the level, not the paragraph's.
  const String shownLabel = textLabel.empty() ? textLabel : DocxTextLabelSpan(*this, *numbering, level, textLabel);
  Out.Add(shownLabel).Add(listLabel).Add(headingLabel);
  // Written; step 22 measures the label's tab as the blank it stands for.
  if (tabbedLabel && textLabel.ends_with(u"&#9;")) textLabel.replace(textLabel.size() - 4, 4, u" ");
  {
    // 19. and 21.: the story drawings, and their marks cleared after the content.
    const TDOCXDrawingNode::TStoryHoistScope story(this, Out);
    // 20. the content
    for (int32_t i = start; i < Count(); ++i)
      if (auto* child = dynamic_cast<TDOCXNode*>(GetNode(i)); child && !child->Tag().empty()) child->AsHTML(Out);
    if (doc) DocxEndParagraphFields(*doc, this, Out);
  }
  // 21. the drawings hoisted out of the content
  if (hoisted) TDOCXDrawingNode::BodyHoist(this, Out, false);
  // 22. an empty paragraph keeps its line; so does one of anchored drawings alone, as
  // Word gives its mark a line (the footer of a page-number shape stood 0 high, and the
  // body ran into it).
  if ((IsEmpty() || HoldsOnlyAnchoredDrawings()) && !(listLabel.empty() && TextLabelOverflowsCell(textLabel, FStyle)))
    Out.Add(u"&nbsp;");
  // 23. to 25.
  Out.Add(u"</").Add(tag).AddChar(u'>');
  if (inBorderGroup && !SameBorders(NextSibling())) Out.Add(u"</div>");
  if (frame && !SameFrame(NextSibling())) {
    Out.Add(doc && doc->FFootFrameOpen ? u"</div></span></div>" : u"</div>");
    if (doc) doc->FFootFrameOpen = false;
  }
  // 26. the number of the section being written
  if (doc && NodebyName(u"w:pPr/w:sectPr")) ++doc->FParagraphCount;
}

void TDOCXPNode::AsText(TFastString& Out) {
  ChildrenAsText(Out);
  Out.Add(u"\r\n");
}

}  // namespace vyk
