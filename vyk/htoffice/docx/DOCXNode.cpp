/*
 * Decides which node class each element of a document part gets, reads the top of that part, and
 * supplies the default node behaviour. RegisterDocxElementClasses copies a fixed list of tags into
 * Rows, fills in the class for each name and publishes the finished lookup in Table; tag lookups
 * go through ClassTable, which triggers that registration when it has not happened yet. While
 * parsing, the root node creates a child for each item it keeps and lets elements read themselves,
 * counting nesting depth on the shared parser. Output then walks the same tree, a node by default
 * passing the call on to its tagged children.
 */
#include "vyk/htoffice/docx/DOCXNode.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htoffice/docx/DOCXAlternateNode.h"
#include "vyk/htoffice/docx/DOCXBookmarkNode.h"
#include "vyk/htoffice/docx/DOCXBrNode.h"
#include "vyk/htoffice/docx/DOCXCanvasNode.h"
#include "vyk/htoffice/docx/DOCXCommentNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXFields.h"
#include "vyk/htoffice/docx/DOCXObject.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXPicNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXHeaderFooterNode.h"
#include "vyk/htoffice/docx/DOCXMath.h"
#include "vyk/htoffice/docx/DOCXSdtNode.h"
#include "vyk/htoffice/docx/DOCXSectionNode.h"
#include "vyk/htoffice/docx/DOCXShapeNode.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXNoteNode.h"
#include "vyk/htoffice/docx/DOCXTableRowNode.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXWordShapeNode.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXNode, THtXMLNode);
HT_NODE_CLASS_IMPL(TDOCXRootNode, TDOCXNode);

namespace {

// Filled by RegisterDocxElementClasses from the stages that exist.
constexpr TDocxElementRow kRowsTemplate[] = {
    {u"w:p", "TDOCXPNode", nullptr},
    {u"w:r", "TDOCXRNode", nullptr},
    {u"w:sdt", "TDOCXSDTNode", nullptr},
    {u"w:altchunk", "TDOCXAltChunkNode", nullptr},
    {u"w:t", "TDOCXTNode", nullptr},
    {u"w:tab", "TDOCXTNode", nullptr},
    {u"w:ptab", "TDOCXTNode", nullptr},
    {u"w:sym", "TDOCXTNode", nullptr},
    {u"w:softhyphen", "TDOCXTNode", nullptr},
    {u"w:nobreakhyphen", "TDOCXTNode", nullptr},
    {u"w:pgnum", "TDOCXTNode", nullptr},
    {u"w14:checkbox", "TDOCXTNode", nullptr},
    {u"w:checkbox", "TDOCXTNode", nullptr},
    {u"w:instrtext", "TDOCXInstrNode", nullptr},
    {u"w:tbl", "TDOCXTableNode", nullptr},
    {u"w:tr", "TDOCXTableRowNode", nullptr},
    {u"w:tc", "TDOCXTableCellNode", nullptr},
    {u"w:br", "TDOCXBrNode", nullptr},
    {u"w:cr", "TDOCXBrNode", nullptr},
    {u"w:drawing", "TDOCXDrawingNode", nullptr},
    {u"pic:pic", "TDOCXPicNode", nullptr},
    {u"w:object", "TDOCXShapeNode", nullptr},
    {u"w:pict", "TDOCXPictNode", nullptr},
    {u"w:headerreference", "TDOCXHeaderFooterNode", nullptr},
    {u"w:footerreference", "TDOCXHeaderFooterNode", nullptr},
    {u"wps:wsp", "TDOCXWordShapeNode", nullptr},
    {u"mc:alternatecontent", "TDOCXAlternateNode", nullptr},
    {u"w:bookmarkstart", "TDOCXBookmarkNode", nullptr},
    {u"w:commentrangestart", "TDOCXCommentNode", nullptr},
    {u"w:commentrangeend", "TDOCXCommentNode", nullptr},
    {u"m:omath", "TDOCXMathNode", nullptr},
    {u"m:ssub", "TDOCXMSsubNode", nullptr},
    {u"m:sub", "TDOCXMSubNode", nullptr},
    {u"m:e", "TDOCXMENode", nullptr},
    {u"m:t", "TDOCXMTNode", nullptr},
    {u"m:f", "TDOCXMFNode", nullptr},
    {u"m:ssup", "TDOCXMSsupNode", nullptr},
    {u"m:num", "TDOCXMRowNode", nullptr},
    {u"m:den", "TDOCXMRowNode", nullptr},
    {u"m:r", "TDOCXMRNode", nullptr},
    {u"m:ssubsup", "TDOCXMSsubSupNode", nullptr},
    {u"m:sup", "TDOCXMSubNode", nullptr},
    {u"m:deg", "TDOCXMSubNode", nullptr},
    {u"m:rad", "TDOCXMRadNode", nullptr},
    {u"m:nary", "TDOCXMNaryNode", nullptr},
    {u"m:d", "TDOCXMDelimiterNode", nullptr},
    {u"m:acc", "TDOCXMAccentNode", nullptr},
    {u"m:bar", "TDOCXMAccentNode", nullptr},
    {u"c:chart", "TDOCXChartNode", nullptr},
    {u"v:group", "TDOCXVGroupNode", nullptr},
    {u"v:rect", "TDOCXRectNode", nullptr},
    {u"v:roundrect", "TDOCXRoundRectNode", nullptr},
    {u"v:oval", "TDOCXOvalNode", nullptr},
    {u"v:shape", "TDOCXVShapeNode", nullptr},
    {u"v:textpath", "TDOCXVTextPath", nullptr},
    {u"v:imagedata", "TDOCXVImageNode", nullptr},
    {u"v:line", "TDOCXLineNode", nullptr},
    {u"w:sectpr", "TDOCXSectionNode", nullptr},
    {u"w:fldchar", "TDOCXFieldNode", nullptr},
    {u"w:hyperlink", "TDOCXHyperlinkNode", nullptr},
    {u"w:body", "TDOCXRootNode", nullptr},
    {u"w:textinput", "TDOCXTextInputNode", nullptr},
    {u"w:fldsimple", "TDOCXFldSimpleNode", nullptr},
    {u"w:footnotereference", "TDOCXNoteReferenceNode", nullptr},
    {u"w:endnotereference", "TDOCXNoteReferenceNode", nullptr},
    {u"w:footnoteref", "TDOCXNoteMarkNode", nullptr},
    {u"w:endnoteref", "TDOCXNoteMarkNode", nullptr},
    {u"lc:lockedcanvas", "TDOCXLockedCanvasNode", nullptr},
    {u"a:grpsp", "TDOCXCanvasGroupNode", nullptr},
    {u"a:sp", "TDOCXCanvasShapeNode", nullptr},
    {u"a:cxnsp", "TDOCXCanvasShapeNode", nullptr},
    {u"a:pic", "TDOCXCanvasShapeNode", nullptr},
};
constexpr size_t kRowCount = std::size(kRowsTemplate);
// Pins the table size, so adding or removing a row fails to compile until this number is changed
// too.
static_assert(kRowCount == 72);

// A writable copy of the template, whose Class fields can only be filled at run time. The table's
// containers point into this array, so its rows must keep their addresses.
TDocxElementRow Rows[kRowCount];

// The classes that exist, by class name.
THtNodeClass BuiltClass(std::string_view Name) {
  if (Name == "TDOCXTNode") return &TDOCXTNode::ClassInfo;
  if (Name == "TDOCXRootNode") return &TDOCXRootNode::ClassInfo;
  if (Name == "TDOCXSectionNode") return &TDOCXSectionNode::ClassInfo;
  if (Name == "TDOCXFieldNode") return &TDOCXFieldNode::ClassInfo;
  if (Name == "TDOCXInstrNode") return &TDOCXInstrNode::ClassInfo;
  if (Name == "TDOCXTextInputNode") return &TDOCXTextInputNode::ClassInfo;
  if (Name == "TDOCXHyperlinkNode") return &TDOCXHyperlinkNode::ClassInfo;
  if (Name == "TDOCXFldSimpleNode") return &TDOCXFldSimpleNode::ClassInfo;
  if (Name == "TDOCXPNode") return &TDOCXPNode::ClassInfo;
  if (Name == "TDOCXRNode") return &TDOCXRNode::ClassInfo;
  if (Name == "TDOCXBrNode") return &TDOCXBrNode::ClassInfo;
  if (Name == "TDOCXShapeNode") return &TDOCXShapeNode::ClassInfo;
  if (Name == "TDOCXHeaderFooterNode") return &TDOCXHeaderFooterNode::ClassInfo;
  if (Name == "TDOCXTableNode") return &TDOCXTableNode::ClassInfo;
  if (Name == "TDOCXTableRowNode") return &TDOCXTableRowNode::ClassInfo;
  if (Name == "TDOCXTableCellNode") return &TDOCXTableCellNode::ClassInfo;
  // The math, sdt, canvas and VML families have their own lookups; a null answer means the name is
  // not theirs, and the search goes on with the next test.
  if (THtNodeClass math = DocxMathClass(Name)) return math;
  if (THtNodeClass sdt = DocxSdtClass(Name)) return sdt;
  if (THtNodeClass canvas = DocxCanvasClass(Name)) return canvas;
  if (Name == "TDOCXChartNode") return &TDOCXChartNode::ClassInfo;
  if (Name == "TDOCXCommentNode") return &TDOCXCommentNode::ClassInfo;
  if (Name == "TDOCXWordShapeNode") return &TDOCXWordShapeNode::ClassInfo;
  if (Name == "TDOCXDrawingNode") return &TDOCXDrawingNode::ClassInfo;
  if (Name == "TDOCXPicNode") return &TDOCXPicNode::ClassInfo;
  if (THtNodeClass vml = DocxVmlClass(Name)) return vml;
  if (Name == "TDOCXBookmarkNode") return &TDOCXBookmarkNode::ClassInfo;
  if (Name == "TDOCXAlternateNode") return &TDOCXAlternateNode::ClassInfo;
  if (Name == "TDOCXNoteReferenceNode") return &TDOCXNoteReferenceNode::ClassInfo;
  if (Name == "TDOCXNoteMarkNode") return &TDOCXNoteMarkNode::ClassInfo;
  return nullptr;
}

// A table entry that also leads back to its row. When the row has no class the entry creates plain
// TDOCXNode objects, while Row->Class stays null, so a caller can still tell that the element has
// no class of its own.
class TDocxClassContainer : public THtElementClassContainer {
 public:
  TDocxClassContainer(const TDocxElementRow& ARow)
      : THtElementClassContainer(ARow.Key, ARow.Class ? ARow.Class : &TDOCXNode::ClassInfo), Row(&ARow) {}
  const TDocxElementRow* Row;
};

// Doubles as the flag for finished registration: null until Rows and the lookup are both complete.
std::unique_ptr<TElementClasses> Table;

TElementClasses& ClassTable() {
  if (!Table) RegisterDocxElementClasses();
  return *Table;
}

// Counts the elements open on one parser, as the generic parse does.
class TDepthGuard {
 public:
  // Raises the parser's level for the lifetime of the guard. A level equal to kHtXMLMaxDepth is
  // still accepted; the next one throws. The count is taken back before the throw because a
  // destructor does not run for an object whose constructor failed.
  explicit TDepthGuard(THtmlParser* P) : FParser(P) {
    if (++FParser->FStackLevel > kHtXMLMaxDepth) {
      --FParser->FStackLevel;
      throw EHtXML(std::string_view("XML contains too many nested elements"));
    }
  }
  // Runs on every way out of the parse, early returns and exceptions included, so the level
  // matches the elements really open.
  ~TDepthGuard() { --FParser->FStackLevel; }
  // A copy would lower the level a second time for one element.
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  THtmlParser* FParser;
};

// Text items carry no tag name, so an element of type htIdent is told from a bare word by its
// non-empty Tag.
bool IsTextItem(const THtmlParser* P) {
  return P->Tag.empty() && (P->TagType == htString || P->TagType == htIdent || P->TagType == htSpace);
}

}  // namespace

// Gives an empty span before registration and does not start it, so a caller never sees rows whose
// classes are still unfilled.
std::span<const TDocxElementRow> DocxElementRows() { return {Rows, Table ? kRowCount : 0}; }

void RegisterDocxElementClasses() {
  if (Table) return;
  // Built in a local and moved to Table at the end: if a step throws, Table stays null and the
  // next call starts over.
  auto table = std::make_unique<TElementClasses>();
  // Text items and unknown tags are plain nodes too.
  table->DefaultClass = &TDOCXNode::ClassInfo;
  table->TextNodeClass = &TDOCXNode::ClassInfo;
  for (size_t i = 0; i < kRowCount; ++i) {
    Rows[i] = kRowsTemplate[i];
    // Must come before the container is made, since its constructor reads Class to choose between
    // the row's class and the fallback.
    Rows[i].Class = BuiltClass(Rows[i].ClassName);
    table->AddObject(new TDocxClassContainer(Rows[i]));
  }
  Table = std::move(table);
}

// Looks the tag up without regard to ASCII case. The string is copied only when a capital turns
// up: "w:tbl" is searched as it is, while "w:altChunk" is copied at its C and searched as
// "w:altchunk".
const TDocxElementRow* DocxElementRow(std::u16string_view Tag) {
  if (Tag.empty()) return nullptr;
  // Declared outside the loop because key may end up viewing it and is used after the loop.
  String lowered;
  std::u16string_view key = Tag;
  for (char16_t c : Tag)
    if (c >= u'A' && c <= u'Z') {
      lowered.assign(Tag);
      for (char16_t& l : lowered)
        if (l >= u'A' && l <= u'Z') l = char16_t(l + 32);
      key = lowered;
      break;
    }
  TObject* entry;
  // An unknown tag answers null here, not the table's default class.
  if (!ClassTable().TryGetValue(key, entry)) return nullptr;
  // The cast relies on registration adding only TDocxClassContainer entries to this table.
  return static_cast<const TDocxClassContainer*>(entry)->Row;
}

// --- TDOCXNode

THtNodeClass TDOCXNode::GetElementClass(std::u16string_view Tag, THtNode*) {
  return ClassTable().GetElementClass(Tag);
}

// Climbs to the root on each call, so the cost grows with depth. The answer is null when the
// root's TagObject is not a TDOCXDocument, as in a detached subtree, and callers have to allow for
// that.
TDOCXDocument* TDOCXNode::OwnerDocument() {
  THtNode* n = this;
  while (n->Parent()) n = n->Parent();
  return dynamic_cast<TDOCXDocument*>(n->TagObject);
}

// Skips children without a tag, which are the text items, and children that are not TDOCXNode.
// Visible characters therefore come from classes that override AsHTML, not from loose text between
// elements.
void TDOCXNode::ChildrenAsHTML(TFastString& Out) {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* child = dynamic_cast<TDOCXNode*>(GetNode(i)); child && !child->Tag().empty()) child->AsHTML(Out);
}

void TDOCXNode::ChildrenAsText(TFastString& Out) {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* child = dynamic_cast<TDOCXNode*>(GetNode(i)); child && !child->Tag().empty()) child->AsText(Out);
}

THtXMLNode* TDOCXNode::FirstChildOrNew(std::u16string_view Tag) {
  if (THtXMLNode* child = NodebyName(Tag)) return child;
  // The class comes from the same table the parser uses, so a node made here behaves like one that
  // was read. Its type and tag are set by hand because no parser item supplies them.
  auto* child = static_cast<THtXMLNode*>(GetElementClass(Tag, nullptr)->Create());
  child->TagType = htIdent;
  child->SetTag(String(Tag));
  return InsertNode(0, child);
}

// Keeps an explicit stack of nodes, each with the index of its next child. Root itself is not
// visited. For a root holding A, with a child A1, and then B, the order is A, A1, B.
THtNode* DocxFindBelow(const THtNode* Root, const std::function<bool(THtNode*)>& Visit,
                       const std::function<bool(const THtNode*)>& Enter) {
  std::vector<std::pair<const THtNode*, int32_t>> stack{{Root, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->Count()) {
      stack.pop_back();
      continue;
    }
    // The index is advanced before anything is pushed: emplace_back may move the stack's storage,
    // after which the references node and next are no longer valid.
    THtNode* child = node->GetNode(next++);
    // Visit comes before Enter, so a node that Enter refuses has still been visited itself; only
    // its descendants are left out.
    if (Visit(child)) return child;
    if (child->Count() > 0 && (!Enter || Enter(child))) stack.emplace_back(child, 0);
  }
  return nullptr;
}

void TDOCXNode::AsHTML(TFastString& Out) { ChildrenAsHTML(Out); }

void TDOCXNode::AsText(TFastString& Out) { ChildrenAsText(Out); }

// The node must not be used after this call, as the parent frees it. A node without a parent is
// left alone.
void TDOCXNode::Delete() {
  if (Parent()) Parent()->DeleteChild(this);
}

// --- TDOCXRootNode

void TDOCXRootNode::Parse(THtmlParser* P) {
  TDepthGuard depth(P);
  TDOCXDocument* doc = OwnerDocument();
  // Without an owning document there are no limits, and the whole element is read.
  const int32_t maxBlocks = doc ? doc->MaxRows : INT32_MAX;
  const int32_t maxPages = doc ? doc->MaxParts : INT32_MAX;
  // Noted now because NextItem replaces P->Tag with the items that follow.
  const bool isDocument = P->Tag == u"w:document";
  SetTag(P->Tag);
  TagType = P->TagType;
  // Takes the attributes over from the parser instead of copying them, so P->Attributes must not
  // be relied on afterwards.
  if (P->Attributes && P->Attributes->Count() > 0) FAttributes = std::move(P->Attributes);
  // A self-closed element has no content and no closing tag, so reading on would consume its
  // siblings.
  if (P->TagClosed) return;
  const bool preserveSpace = PreserveSpace() || HasAttributeValue(u"xml:space", u"preserve");
  while (P->NextItem()) {
    if (P->TagType == htIdent && P->IsCloseTag) {
      if (P->Tag == Tag()) return;
      throw EHtXML(platform::FormatString(u"Tag order error: /%s expected, /%s found at position %s",
                                          {Tag(), P->Tag, platform::AsciiToString(std::to_string(P->StartPos))}));
    }
    if (IsTextItem(P)) {
      // Blank text between blocks is added to this node's own content, so indentation in the XML
      // makes no child nodes and does not count towards the block limit.
      if (!preserveSpace && (P->TagType == htSpace || HtIsBlank(P->Value))) {
        FContent += P->Value;
        continue;
      }
      // The first real text becomes the node's content if nothing came before it. After a line
      // break that was kept as content, or after any child, the same text becomes a child node
      // instead.
      if (Count() == 0 && FContent.empty()) {
        FContent = P->Value;
        continue;
      }
    }
    THtXMLNode* child = NewChild(P->Tag, P->TagType);
    // An XML declaration that names utf-8 switches the parser's encoding before the next item is
    // read.
    if (P->TagType == htDirective && HtStartsWith(P->Value, u"xml ") &&
        platform::LowerCase(P->Value).find(u"utf-8") != String::npos)
      P->ChangeEncoding(heUTF8, 0);
    if (!P->Tag.empty())
      child->Parse(P);
    else
      child->SetContent(P->Value);
    // Stop once the block limit is reached, or one section was read with a one-page limit.
    if (Count() >= maxBlocks) return;
    // When w:body stops at the limit, its closing tag is still unread, so w:document has to stop
    // too; otherwise it would take the remaining blocks as its own children. With MaxRows at 50,
    // the body returns holding 50 children and this test ends the outer loop.
    if (isDocument && child->Count() >= maxBlocks) return;
    // Both nesting levels make this test, so once the body leaves because of it, w:document leaves
    // right after.
    if (maxPages < 2 && doc && doc->FSectPrCount > 0) return;
  }
}

}  // namespace vyk
