// HTML and text output of THtmlNode trees, and HtEncodeEntities.
#include "vyk/htmlpars/HtmlOutput.h"

#include <algorithm>
#include <array>
#include <string>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/Entities.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

using namespace std::string_view_literals;

// Sorted for binary search.
constexpr std::array<std::u16string_view, 9> kVoidElements = {
    u"br"sv, u"col"sv, u"frame"sv, u"hr"sv, u"img"sv, u"input"sv, u"link"sv, u"meta"sv, u"wbr"sv};

// The block elements of the indented writer.
constexpr std::array<std::u16string_view, 46> kFormattedBlocks = {
    u"address"sv, u"blockquote"sv, u"body"sv, u"caption"sv, u"center"sv, u"col"sv, u"colgroup"sv,
    u"datapacket"sv, u"dd"sv, u"dir"sv, u"div"sv, u"dl"sv, u"dt"sv, u"fieldset"sv, u"foreignobject"sv,
    u"form"sv, u"frame"sv, u"frameset"sv, u"h1"sv, u"h2"sv, u"h3"sv, u"h4"sv, u"h5"sv, u"h6"sv, u"head"sv,
    u"hr"sv, u"html"sv, u"li"sv, u"link"sv, u"menu"sv, u"meta"sv, u"noframes"sv, u"ol"sv, u"p"sv, u"pre"sv,
    u"table"sv, u"tbody"sv, u"td"sv, u"tfoot"sv, u"th"sv, u"thead"sv, u"title"sv, u"tr"sv, u"ul"sv,
    u"xbody"sv, u"xhtml"sv,
};

// Elements that start a new line in the plain-text writers.
constexpr std::array<std::u16string_view, 11> kTextLineBreaks = {
    u"blockquote"sv, u"div"sv, u"h1"sv, u"h2"sv, u"h3"sv, u"h4"sv, u"h5"sv, u"li"sv, u"p"sv, u"pre"sv, u"tr"sv};

template <size_t N>
constexpr bool IsSorted(const std::array<std::u16string_view, N>& a) {
  for (size_t i = 1; i < N; ++i)
    if (!(a[i - 1] < a[i])) return false;
  return true;
}
static_assert(IsSorted(kVoidElements) && IsSorted(kFormattedBlocks) && IsSorted(kTextLineBreaks));

template <size_t N>
bool InSet(const std::array<std::u16string_view, N>& a, std::u16string_view Tag) {
  return std::binary_search(a.begin(), a.end(), Tag);
}

bool IsTextLineBreak(std::u16string_view Tag) { return InSet(kTextLineBreaks, Tag); }

bool IsRawKind(THTMLTokenType T) {
  return T == htScript || T == htStyle || T == htComment || T == htDirective || T == htCData;
}

bool SameTextAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char16_t a = A[i], b = B[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

std::u16string_view TrimLeftBlanks(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= 0x20) ++i;
  return s.substr(i);
}

std::u16string_view TrimBlanks(std::u16string_view s) {
  s = TrimLeftBlanks(s);
  size_t n = s.size();
  while (n > 0 && s[n - 1] <= 0x20) --n;
  return s.substr(0, n);
}

// Children of HTML nodes are HTML nodes; anything else is passed over.
THtmlNode* AsHtml(THtNode* Node) { return HtIsHtmlNode(Node) ? static_cast<THtmlNode*>(Node) : nullptr; }

// --- HtEncodeEntities ---

bool PassesThrough(char16_t c) {
  return (c >= 0x100 && c <= 0x24F) || (c >= 0x370 && c <= 0x4FF) || (c >= 0x530 && c <= 0x74F) ||
         (c >= 0x2000 && c <= 0x209F);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

const THtmlEntity* NamedEntity(char16_t c) {
  const THtEntityReverseDictionary* codes = HtEntitiesReverse();
  return codes ? codes->FindEntity(c) : nullptr;
}

// The extra characters the escaped form of s needs.
int64_t EntityExtraLength(std::u16string_view s) {
  int64_t extra = 0;
  const char16_t* p = s.data();
  const char16_t* end = p + s.size();
  for (; p < end; ++p) {
    const char16_t c = *p;
    if (c < 0x100) {
      extra += HtEntityEscapeLengthTable[c];
    } else if (PassesThrough(c)) {
    } else if (IsHighSurrogate(c) && HtLowSurrogateFollows(p, end)) {
      extra += 8;
      ++p;
    } else if (const THtmlEntity* e = NamedEntity(c)) {
      extra += static_cast<int64_t>(e->Name().size()) + 1;
    }
  }
  return extra;
}

// Writes the escaped form of s at d; answers the end of the written text.
char16_t* WriteEncoded(std::u16string_view s, char16_t* d) {
  auto put = [&d](std::u16string_view t) { d = std::copy(t.begin(), t.end(), d); };
  const char16_t* p = s.data();
  const char16_t* end = p + s.size();
  for (; p < end; ++p) {
    const char16_t c = *p;
    if (c < 0x100) {
      if (HtEntityEscapeLengthTable[c] == 0) {
        *d++ = c;
      } else if (c <= 8) {
        put(u"&#");
        *d++ = static_cast<char16_t>(u'0' + c);
        *d++ = u';';
      } else if (c == u'&') {
        put(u"&amp;");
      } else if (c == u'<') {
        put(u"&lt;");
      } else if (c == u'>') {
        put(u"&gt;");
      } else {
        put(u"&nbsp;");
      }
    } else if (PassesThrough(c)) {
      *d++ = c;
    } else if (IsHighSurrogate(c) && HtLowSurrogateFollows(p, end)) {
      const uint32_t cp = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (p[1] - 0xDC00u);
      put(u"&#x");
      for (int shift = 20; shift >= 0; shift -= 4) *d++ = u"0123456789ABCDEF"[(cp >> shift) & 0xF];
      *d++ = u';';
      ++p;
    } else if (const THtmlEntity* e = NamedEntity(c)) {
      *d++ = u'&';
      put(e->Name());
      *d++ = u';';
    } else {
      *d++ = c;
    }
  }
  return d;
}

}  // namespace

bool HtIsVoidElement(std::u16string_view Tag) { return InSet(kVoidElements, Tag); }

bool HtIsFormattedBlock(std::u16string_view Tag) { return InSet(kFormattedBlocks, Tag); }

String HtEncodeEntities(const String& s) {
  const int64_t extra = EntityExtraLength(s);
  if (extra == 0) return s;
  String result(s.size() + static_cast<size_t>(extra), u'\0');
  WriteEncoded(s, result.data());
  return result;
}

void HtAddEncodedEntities(TFastString& FS, std::u16string_view s) {
  const int64_t extra = EntityExtraLength(s);
  if (extra == 0) {
    FS.Add(s);
    return;
  }
  String result(s.size() + static_cast<size_t>(extra), u'\0');
  WriteEncoded(s, result.data());
  FS.Add(result);
}

// --- compact markup ---

namespace {

// "xbody" (a body nested in a body) is written as "body".
std::u16string_view WrittenTag(const String& Tag) { return Tag == u"xbody" ? u"body"sv : std::u16string_view(Tag); }

// The text form of a tagless node, and of comments and instructions.
void AddTextForm(TFastString& FS, THTMLTokenType Type, const String& Content) {
  switch (Type) {
    case htComment:
      FS.Add(u"<!--").Add(Content).Add(u"-->");
      break;
    case htDirective:
      FS.Add(u"<?").Add(Content).Add(u"?>");
      break;
    case htCData:
      FS.Add(u"<![CDATA[").Add(Content).Add(u"]]>");
      break;
    default:
      HtAddEncodedEntities(FS, Content);
  }
}

// Whether an element's text is raw text where it stands: outside svg, or inside a
// foreignobject in it, as the reader takes it.
bool RawWhereItStands(const THtNode* Holder) {
  return !(Holder->HasParentTag(u"svg") && !Holder->HasParentTag(u"foreignobject"));
}

// The text of an element whose content the reader takes as written (xmp, iframe,
// noembed, noframes, plaintext, outside svg) is written as it is, unless it holds the end
// tag that would end it early: escaped, it reads back as its references at least.
// Nothing ends plaintext.
bool WrittenAsIs(const THtNode* Text) {
  const THtNode* holder = Text->Parent();
  if (!holder) return false;
  const THtRawText kind = HtRawTextOf(holder->Tag());
  if ((kind != rtPlain && kind != rtPlaintext) || !RawWhereItStands(holder)) return false;
  return kind == rtPlaintext || HtRawTextEnd(Text->Content(), 0, holder->Tag()) == Text->Content().size();
}

// An empty plaintext element is written self-closed: "<plaintext>" would make all that
// follows its text, and "</plaintext>" after it would be text too.
bool IsEmptyPlaintext(const THtNode* N) {
  return N->Count() == 0 && HtRawTextOf(N->Tag()) == rtPlaintext && RawWhereItStands(N);
}

// A plaintext element with content: everything after its start tag reads as its text.
bool IsEndlessPlaintext(const THtNode* N) {
  return N->Count() > 0 && HtRawTextOf(N->Tag()) == rtPlaintext && RawWhereItStands(N);
}

// A script whose text ends inside a "<!--<script>" run, the last node of its tree: read
// from text it ran to the end of the text, and written without its end tag (which
// would read as more of its text) it reads back the same. Elsewhere "-->" closes the
// run before the end tag (AddRawBody), or what follows would become its text.
bool IsEndlessScript(const THtNode* N) {
  if (N->Tag() != u"script" || !HtScriptBodyEndsDoubleEscaped(N->Content())) return false;
  for (const THtNode* p = N; p->Parent(); p = p->Parent())
    if (p->Parent()->GetNode(p->Parent()->Count() - 1) != p) return false;
  return true;
}

// Whether the markup written for N ends inside such a plaintext or script (N itself, or
// the last child of the last child ... of N): an end tag written after it would read as
// text, so none is written. A tree read from text holds nothing after either.
bool EndsInPlaintext(const THtNode* N) {
  for (; N; N = N->Count() > 0 ? N->GetNode(N->Count() - 1) : nullptr)
    if (IsEndlessPlaintext(N) || IsEndlessScript(N)) return true;
  return false;
}

// Deliberately, a comment or instruction node is written in its text form even when an
// attribute set came along from the parser: written as an element it would lose its text.
bool IsCommentLike(const THtNode* N) {
  return (N->TagType == htComment || N->TagType == htDirective) && N->Count() == 0;
}

void AddAttributes(TFastString& FS, const String& Tag, const THtAttributes* Attributes) {
  if (!Attributes) return;
  if (Tag == u"meta" && SameTextAscii(Attributes->GetAttribute(u"http-equiv"), u"content-type")) {
    FS.Add(u" http-equiv=\"Content-Type\" content=\"text/html;");
    if (!FS.Charset.empty()) FS.Add(u" charset=").Add(FS.Charset);
    FS.AddChar(u'"');
    return;
  }
  Attributes->FastAsString(FS);
}

// A raw body as it is read back: a script body that ends inside a "<!--<script>" run
// would not end at "</script>", so "-->" closes the run first, unless the script is
// written without its end tag (Endless).
void AddRawBody(TFastString& FS, const String& Tag, std::u16string_view Body, bool Endless) {
  FS.Add(Body);
  if (!Endless && Tag == u"script" && HtScriptBodyEndsDoubleEscaped(Body)) FS.Add(u"-->");
}

// The reader steps over the blanks and control characters that begin a document, and
// over a byte order mark (also one read as Windows-1251, U+043F U+00BB U+0457); the
// first code unit is written as a reference so that they stay.
String KeepLeadingBlanks(String Text) {
  if (Text.empty()) return Text;
  const bool stepped = Text[0] <= 0x20 || Text[0] == 0xFEFF || Text.starts_with(u"\u043F\u00BB\u0457");
  if (!stepped) return Text;
  const String first = u"&#" + platform::AsciiToString(std::to_string(static_cast<int>(Text[0]))) + u";";
  return Text.replace(0, 1, first);
}

void AddNewLine(TFastString& FS, int32_t Depth, int32_t Spaces) {
  FS.Add(u"\r\n");
  FS.AddSpaces(Depth * Spaces);
}

void AddCRLFUnlessThere(TFastString& FS) {
  if (!FS.EndsWith(u"\r\n")) FS.Add(u"\r\n");
}

}  // namespace

void THtmlNode::FastInnerHTML(TFastString& FS) {
  // A box the layout made round elements is not the document's: only what it holds is.
  if (AnonymousBox) {
    for (int32_t i = 0; i < Count(); ++i)
      if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) child->FastInnerHTML(FS);
    return;
  }
  if (FTag.empty()) {
    if (FParent && !IsRawKind(TagType) && WrittenAsIs(this)) FS.Add(FContent);
    else AddTextForm(FS, TagType, FContent);
    if (FParent) return;
    for (int32_t i = 0; i < Count(); ++i)
      if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) child->FastInnerHTML(FS);
    return;
  }
  const std::u16string_view tag = WrittenTag(FTag);
  if (FTag == u"style" || FTag == u"script") {
    FS.AddChar(u'<').Add(tag);
    if (FAttributes && FAttributes->Count() > 0) FS.AddChar(u' ').Add(FAttributes->AsString());
    FS.AddChar(u'>');
    const bool endless = IsEndlessScript(this);
    AddRawBody(FS, FTag, FContent, endless);
    if (!endless) FS.Add(u"</").Add(tag).AddChar(u'>');
    return;
  }
  if (IsCommentLike(this)) {
    AddTextForm(FS, TagType, FContent);
    return;
  }
  if (FAttributes || FNodes) {
    FS.AddChar(u'<').Add(tag);
    AddAttributes(FS, FTag, FAttributes.get());
    if (Count() > 0) {
      FS.AddChar(u'>');
      // A textarea or title reads back all it holds as its text: markup of a child that
      // is not text ("<textarea<t>" holds an element) is written as the text it becomes.
      const bool escapable = HtRawTextOf(FTag) == rtEscapable && RawWhereItStands(this);
      for (int32_t i = 0; i < Count(); ++i) {
        THtmlNode* child = AsHtml(THtNode::GetNode(i));
        if (!child) continue;
        if (escapable && !(child->FTag.empty() && !IsRawKind(child->TagType) && child->Count() == 0)) {
          TFastString markup(256);
          child->FastInnerHTML(markup);
          HtAddEncodedEntities(FS, markup.AsString());
        } else {
          child->FastInnerHTML(FS);
        }
      }
      if (!EndsInPlaintext(this)) FS.Add(u"</").Add(tag).AddChar(u'>');
    } else if (HtIsVoidElement(FTag) || IsEmptyPlaintext(this)) {
      FS.Add(u"/>");
    } else {
      FS.Add(u"></").Add(tag).AddChar(u'>');
    }
    return;
  }
  if (HtIsVoidElement(FTag) || IsEmptyPlaintext(this))
    FS.AddChar(u'<').Add(tag).Add(u"/>");
  else
    FS.AddChar(u'<').Add(tag).Add(u"></").Add(tag).AddChar(u'>');
}

String THtmlNode::GetInnerHTML() {
  TFastString FS(65500);
  for (int32_t i = 0; i < Count(); ++i)
    if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) child->FastInnerHTML(FS);
  // The content of a document root is a document of its own.
  return FParent ? FS.AsString() : KeepLeadingBlanks(FS.AsString());
}

String THtmlNode::GetOuterHTML() {
  TFastString FS(65500);
  FastInnerHTML(FS);
  return FParent || !FTag.empty() ? FS.AsString() : KeepLeadingBlanks(FS.AsString());
}

// --- indented markup ---

void THtmlNode::FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces, bool& AfterBlock) {
  auto textForm = [&]() {
    switch (TagType) {
      case htComment:
        if (AfterBlock && !FS.EndsWith(u"\r\n")) AddNewLine(FS, Level, Spaces);
        FS.Add(u"<!--").Add(FContent).Add(u"-->");
        if (AfterBlock) FS.Add(u"\r\n");
        break;
      case htDirective:
        FS.TrimTrailingSpaces();
        AddCRLFUnlessThere(FS);
        FS.Add(u"<?").Add(FContent).Add(u"?>\r\n");
        AfterBlock = true;
        break;
      case htCData:
        FS.Add(u"<![CDATA[").Add(FContent).Add(u"]]>");
        break;
      default:
        if (FParent && WrittenAsIs(this)) {
          FS.Add(FContent);
          AfterBlock = false;
        } else if (AfterBlock) {
          if (HtIsBlank(FContent)) break;
          AddCRLFUnlessThere(FS);
          FS.AddSpaces(Level * Spaces);
          HtAddEncodedEntities(FS, TrimLeftBlanks(FContent));
          AfterBlock = false;
        } else {
          HtAddEncodedEntities(FS, FContent);
        }
    }
  };

  if (AnonymousBox) {
    for (int32_t i = 0; i < Count(); ++i)
      if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) child->FastFormattedHTML(FS, Level, Spaces, AfterBlock);
    return;
  }
  if (FTag.empty()) {
    textForm();
    if (FParent || (!FAttributes && !FNodes)) return;
  } else if (FTag == u"style" || FTag == u"script") {
    AddCRLFUnlessThere(FS);
    FS.AddSpaces(Level * Spaces);
    FS.AddChar(u'<').Add(FTag);
    if (FAttributes && FAttributes->Count() > 0) FS.AddChar(u' ').Add(FAttributes->AsString());
    FS.Add(u">\r\n");
    const bool endless = IsEndlessScript(this);
    AddRawBody(FS, FTag, TrimLeftBlanks(FContent), endless);
    if (!endless) {
      AddCRLFUnlessThere(FS);
      FS.AddSpaces(Level * Spaces);
      FS.Add(u"</").Add(FTag).AddChar(u'>');
    }
    AfterBlock = true;
    return;
  } else if (IsCommentLike(this)) {
    textForm();
    return;
  } else if (!FAttributes && !FNodes) {
    if (AfterBlock) AddNewLine(FS, Level, Spaces);
    const std::u16string_view tag = WrittenTag(FTag);
    if (HtIsVoidElement(FTag) || IsEmptyPlaintext(this))
      FS.AddChar(u'<').Add(tag).Add(u"/>");
    else
      FS.AddChar(u'<').Add(tag).Add(u"></").Add(tag).AddChar(u'>');
    return;
  }

  // An element with attributes or a child list, or a parentless tagless root.
  const bool isBlock = HtIsFormattedBlock(FTag);
  const std::u16string_view tag = WrittenTag(FTag);
  const int32_t before = FS.TotalLength();
  if (FParent) {
    if (AfterBlock || isBlock) AddNewLine(FS, Level, Spaces);
    FS.AddChar(u'<').Add(tag);
    AddAttributes(FS, FTag, FAttributes.get());
  }
  const int64_t startLength = FS.TotalLength() - before;
  AfterBlock = isBlock;
  if (Count() > 0) {
    if (FParent) FS.AddChar(u'>');
    THtNode* first = THtNode::GetNode(0);
    const bool isShort = Count() == 1 && first->Tag().empty() &&
                         startLength + static_cast<int64_t>(TrimBlanks(first->Content()).size()) < 64;
    if (isShort) AfterBlock = false;
    for (int32_t i = 0; i < Count(); ++i)
      if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) child->FastFormattedHTML(FS, Level + 1, Spaces, AfterBlock);
    if (FParent && !FTag.empty() && !EndsInPlaintext(this)) {
      if (isBlock) {
        FS.TrimTrailingBlanks();
        if (!isShort) AddNewLine(FS, Level, Spaces);
      }
      FS.Add(u"</").Add(tag).AddChar(u'>');
    }
  } else if (FParent) {
    if (HtIsVoidElement(FTag) || IsEmptyPlaintext(this))
      FS.Add(u"/>");
    else
      FS.Add(u"></").Add(tag).AddChar(u'>');
  }
  AfterBlock = isBlock;
}

// --- plain text ---

String THtmlNode::GetInnerText() {
  String result;
  const bool raw = IsRawKind(TagType);
  if (FTag == u"br")
    result = u"\r\n";
  else if (!(FTag == u"a" || FTag == u"img" || raw))
    result = FContent;
  if (raw || FTag == u"noscript") return result;

  for (int32_t i = 0; i < Count(); ++i)
    if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) result += child->GetInnerText();

  if (!result.empty() && IsTextLineBreak(FTag)) {
    bool trimOnly = false;
    if (FParent && (IsTextLineBreak(FParent->Tag()) || FParent->Tag() == u"body")) {
      // Only blank text before the node in its parent: no line break in front.
      for (int32_t i = 0; i < FParent->Count(); ++i) {
        const THtNode* sibling = FParent->THtNode::GetNode(i);
        if (sibling == this) {
          trimOnly = true;
          break;
        }
        if (!(sibling->Tag().empty() && HtIsBlank(sibling->Content()))) break;
      }
    }
    if (trimOnly)
      result = String(TrimLeftBlanks(result));
    else
      result = u"\r\n" + String(TrimBlanks(result));
  }

  // Without a parent there is no next cell to separate from.
  if ((FTag == u"td" || FTag == u"th") && FParent && FParent->LastChildTag() != this) result += u'\t';
  return result;
}

void THtmlNode::FastInnerText(TFastString& FS) {
  if (FTag == u"br") {
    FS.Add(u"\r\n");
  } else if (FTag == u"a") {
    if (HasAttribute(u"href")) FS.AddChar(u' ').Add(GetAttribute(u"href")).AddChar(u' ');
    if (HasAttribute(u"title")) FS.AddChar(u' ').Add(GetAttribute(u"title")).AddChar(u' ');
  } else if (FTag == u"text") {
    FS.AddChar(u' ');
  } else if (!IsRawKind(TagType) && FTag != u"img") {
    FS.Add(FContent);
  }
  if (FTag != u"head")
    for (int32_t i = 0; i < Count(); ++i)
      if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) child->FastInnerText(FS);
  if (IsTextLineBreak(FTag) || FTag == u"td" || FTag == u"th" || FTag == u"text") FS.Add(u"\r\n");
}

String THtmlNode::GetRawInnerText() {
  if (IsRawKind(TagType) || FTag == u"noscript") return String();
  String result;
  for (int32_t i = 0; i < Count(); ++i)
    if (THtmlNode* child = AsHtml(THtNode::GetNode(i))) result += child->GetRawInnerText();
  return result;
}

}  // namespace vyk
