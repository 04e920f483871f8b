// THtmlNode: the entry points that parse text into the tree (the tree building itself,
// InternalParse and ImplyParent, lives with the tree builder).
#include <memory>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

THtmlNode* HtmlRootOf(THtNode* Node) {
  THtNode* root = Node->Root();
  return HtIsHtmlNode(root) ? static_cast<THtmlNode*>(root) : nullptr;
}

// A temporary child that holds parsed content: the tree's class for "div", or the
// plain HTML node when the tree answers a class that cannot parse.
THtmlNode* AddTemporaryChild(THtmlNode* Node) {
  THtNodeClass nodeClass = Node->GetElementClass(u"div", nullptr);
  if (!nodeClass || !nodeClass->InheritsFrom(&THtmlNode::ClassInfo)) nodeClass = &THtmlNode::ClassInfo;
  return static_cast<THtmlNode*>(Node->AddChild(nodeClass));
}

}  // namespace

namespace {

// Parses a whole text into Node. The node bounds the parse: a node in a tree (AddHTML's
// holder, too) never has its ancestors closed by the text, which would end the parse
// and lose the rest.
void ParseWhole(THtmlNode* Node, THtmlParser& HP) {
  HP.Root = Node;
  HP.GlobalRoot = HtmlRootOf(Node);
  Node->InternalParse(&HP);
}

// A parentless node that received neither a body nor an html is the body.
void NameTheBody(THtmlNode* Node) {
  if (!Node->Parent() && !Node->NodebyName(u"body") && !Node->NodebyName(u"html")) Node->SetTag(u"body");
}

}  // namespace

void THtmlNode::Parse(const String& HTML, bool AIgnoreMetaEncoding) {
  DeleteAllChildren();
  {
    THtmlParser HP(THtBorrowedText{HTML});
    HP.IgnoreMetaEncoding = AIgnoreMetaEncoding;
    ParseWhole(this, HP);
  }
  NameTheBody(this);
}

void THtmlNode::ParseBrowserText(const String& HTML) {
  DeleteAllChildren();
  {
    THtmlParser HP(THtBorrowedText{HTML});
    HP.IgnoreMetaEncoding = true;
    HP.Tokenizer->BrowserMode = true;
    ParseWhole(this, HP);
  }
  NameTheBody(this);
}

THtmlEncoding THtmlNode::LoadFromBytes(std::string_view Bytes, uint32_t& Codepage) {
  THtmlEncoding encoding;
  const String text = HtDecodeHtmlBytes(Bytes, encoding, Codepage);
  DeleteAllChildren();
  {
    THtmlParser HP(THtBorrowedText{text});
    HP.Encoding = encoding;
    HP.Codepage = Codepage;
    ParseWhole(this, HP);
    encoding = HP.Encoding;
    Codepage = HP.Codepage;
  }
  NameTheBody(this);
  return encoding;
}

void THtmlNode::ParseAttributes(THtmlParser* HP) {
  if (!HP || !HP->Attributes) return;
  HtBumpIdsOf(FAttributes.get());
  FAttributes = std::move(HP->Attributes);
}

void THtmlNode::ParseAttributes(const String& s) {
  // Deliberately a space before "/>": an unquoted last value would take the '/' in.
  THtmlParser HP(u"<x " + s + u" />");
  if (HP.NextItem()) ParseAttributes(&HP);
}

// Deliberately without a wrapper element around the text, unlike the old reading: a
// wrapper's end tag became text in a raw-text element ("<title>" ... "</div>"), and the
// wrapper hid the element's own content rules. The text is read as WHATWG HTML reads a
// fragment: inside the element, in its mode (the text of a title, textarea, xmp ... is
// its text to the end, a script's or style's its body), and nothing in it closes the
// element.
void THtmlNode::SetInnerHTML(const String& s) {
  DeleteAllChildren();
  const bool foreign = HasParentTag(u"svg") && !HasParentTag(u"foreignobject");
  const THtRawText raw = foreign || FTag == u"svg" ? rtNone : HtRawTextOf(FTag);
  // As "<script>" + s + "</script>" would read, whatever end tags s holds.
  if (raw == rtScript || raw == rtStyle) {
    SetContent(raw == rtScript ? HtScriptBodyText(s) : HtStyleBodyText(s));
    return;
  }
  THtmlParser HP{THtBorrowedText{s}};
  HP.Root = this;
  HP.GlobalRoot = HtmlRootOf(this);
  HP.FragmentContext = true;
  HP.SetCaseSensitive(false);
  // A fragment keeps the blanks it begins with.
  TStringParser& sp = HP.Tokenizer->Parser();
  sp.MoveTo(sp.Text().data());
  if (raw != rtNone) HP.Tokenizer->ReadRestAsRawText(raw == rtEscapable ? rtEscapable : rtPlain);
  // The element keeps its own kind; the parse would take the first item's.
  const THTMLTokenType kind = TagType;
  InternalParse(&HP);
  TagType = kind;
}

void THtmlNode::SetOuterHTML(const String& s) {
  if (FNodes) FNodes = std::make_unique<THtNodeList>(true, false);
  HtBumpIdsOf(FAttributes.get());
  FAttributes.reset();

  THtmlParser HP(THtBorrowedText{s});
  HP.Root = this;
  HP.GlobalRoot = HtmlRootOf(this);
  if (!HP.NextItem()) return;
  // Declarations (a DOCTYPE) and the blank text after them come before the element.
  while (HP.TagType == htCustom) {
    // Deliberately stops at the end of the text: nothing but declarations leaves the
    // node empty with its tag instead of reading on forever.
    if (!HP.NextItem()) return;
    if ((HP.TagType == htSpace || HP.TagType == htString) && HtIsBlank(HP.Value) && !HP.NextItem()) return;
  }
  SetTag(u"");
  InternalParse(&HP);
}

THtmlNode* THtmlNode::AddHTML(const String& HTML) {
  THtmlNode* temporary = AddTemporaryChild(this);
  temporary->Parse(HTML, false);
  THtmlNode* first = temporary->Count() > 0 ? temporary->GetNode(0) : nullptr;
  temporary->MoveChildrentoParent(true);
  DeleteChild(temporary);
  return first;
}

String THtmlNode::HTMLtoText(const String& HTML) {
  std::unique_ptr<THtmlNode> node = std::make_unique<THtmlNode>();
  node->Parse(HTML, false);
  return node->GetInnerText();
}

}  // namespace vyk
