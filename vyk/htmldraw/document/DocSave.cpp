// THtDocument: writing a document back as markup (plain or indented), to files and
// streams in four encodings, with its linked sheets and pictures copied beside it, and
// the one-call conversions of markup to PDF and to text.
#include <filesystem>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/TextFiles.h"

namespace vyk {

namespace {

// Encoding and Codepage as they were, back on every way out.
class TEncodingScope {
 public:
  // The initialisers read the old encoding and code page before the body overwrites them, so the
  // destructor has the document's own values to put back. The document must outlive the scope,
  // which holds it by reference.
  TEncodingScope(THtDocument& Doc, THtmlEncoding AEncoding, int32_t ACodepage)
      : FDoc(Doc), FEncoding(Doc.Encoding), FCodepage(Doc.Codepage) {
    Doc.Encoding = AEncoding;
    Doc.Codepage = ACodepage;
  }
  ~TEncodingScope() {
    FDoc.Encoding = FEncoding;
    FDoc.Codepage = FCodepage;
  }
  TEncodingScope(const TEncodingScope&) = delete;
  TEncodingScope& operator=(const TEncodingScope&) = delete;

 private:
  THtDocument& FDoc;
  THtmlEncoding FEncoding;
  int32_t FCodepage;
};

std::string Utf8Of(std::u16string_view S) { return platform::StringToUtf8(S); }

// Low byte first and no byte order mark, which the callers put in front themselves: U+20AC gives
// AC 20.
std::string Utf16LE(std::u16string_view S) {
  std::string b;
  b.reserve(S.size() * 2);
  for (char16_t c : S) {
    b += char(c & 0xFF);
    b += char(c >> 8);
  }
  return b;
}

// Code units 1 to 127 as bytes, every other one as a decimal character reference; the
// text ends at the first NUL.
std::string AsciiWithReferences(std::u16string_view S) {
  // For example, "a" followed by U+00E9 gives a&#233;, since 233 is past the ASCII range.
  std::string b;
  b.reserve(S.size());
  for (char16_t c : S) {
    if (c == 0) break;
    if (c < 128) {
      b += char(c);
    } else {
      b += "&#";
      b += std::to_string(uint32_t(c));
      b += ';';
    }
  }
  return b;
}

void WriteNewFile(const String& FileName, std::string_view Bytes) { HtSaveRawToFile(Bytes, FileName); }

// A reference made into a file name: no leading "/", nothing from "?" on, and the
// characters that could leave the folder or confuse a URL replaced.
String LocalName(std::u16string_view Ref) {
  while (!Ref.empty() && Ref.front() == u'/') Ref.remove_prefix(1);
  // Without a "?" find gives npos and the whole reference stays. "/img/a.png?x=1" has lost its
  // leading slash by now, is cut to "img/a.png" here and ends as "img_a.png". A reference that is
  // only a query comes out empty, which the caller has to handle.
  Ref = Ref.substr(0, Ref.find(u'?'));
  String name(Ref);
  for (char16_t& c : name)
    if (c == u'*' || c == u'/' || c == u'\\' || c == u'?' || c == u'#' || c == u'%' || c == u'$') c = u'_';
  return name;
}

}  // namespace

// --- markup

String THtDocument::SavingCharset() const {
  switch (Encoding) {
    case heUTF8: return u"utf-8";
    case heUTF16: return u"utf-16";
    // A Codepage of 0 stands for the platform's ANSI code page, so the name never reads
    // "windows-0"; 1251 gives "windows-1251".
    case heANSI: return u"windows-" + platform::Utf8ToString(std::to_string(Codepage ? Codepage : platform::kAnsiCodePage));
    default: return String();
  }
}

// The document writes its own start and end tags only when it has a tag, at least two children and
// no html element directly below it. Otherwise just the children are written.
bool THtDocument::WritesOwnTags() const {
  if (Tag().empty() || Count() < 2) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (ChildNodes(i)->Tag() == u"html") return false;
  return true;
}

// The kept declarations and, when the document writes its own tags, its start tag;
// answers whether it does.
bool THtDocument::WriteHead(TFastString& FS) {
  // The charset follows the document's current Encoding and Codepage, so a save must set those
  // before it asks for the markup. That is what TEncodingScope is for.
  FS.Charset = SavingCharset();
  for (const String& line : ProcessingInstructions) FS.Add(line).Add(u"\r\n");
  const bool own = WritesOwnTags();
  if (own) {
    FS.AddChar(u'<').Add(Tag());
    if (Attributes() && Attributes()->Count() > 0) FS.AddChar(u' ').Add(Attributes()->AsString());
    FS.AddChar(u'>');
  }
  return own;
}

// Pending changes are worked into the styles first. The end tag depends on the answer WriteHead
// gave, which keeps the two tags paired, and children that are not THtmlNode objects are passed
// over.
String THtDocument::GetOuterHTML() {
  if (Changed) RecalcStyles();
  TFastString FS(65500);
  const bool own = WriteHead(FS);
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* child = dynamic_cast<THtmlNode*>(ChildNodes(i))) child->FastInnerHTML(FS);
  if (own) FS.Add(u"</").Add(Tag()).AddChar(u'>');
  return FS.AsString();
}

String THtDocument::FormattedHTML(int32_t Spaces) {
  TFastString FS(65500);
  const bool own = WriteHead(FS);
  bool first = true;
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* child = dynamic_cast<THtmlNode*>(ChildNodes(i))) child->FastFormattedHTML(FS, 1, Spaces, first);
  if (own) FS.Add(u"\r\n</").Add(Tag()).AddChar(u'>');
  return FS.AsString();
}

void THtDocument::SetInnerHTML(const String& s) {
  // The body may be one of the nodes this call replaces, so the pointer is moved to the document
  // before the old content goes.
  BodyElement = this;
  TElement::SetInnerHTML(s);
  NormalizeTree();
}

void THtDocument::SetOuterHTML(const String& s) {
  BodyElement = this;
  {
    // The animation list is shared under this mutex. The inner block releases it before the markup
    // is parsed, so the lock is not held during the longer work below.
    std::lock_guard<std::mutex> guard(FAnimationLock);
    FAnimations.clear();
  }
  TElement::SetOuterHTML(s);
  NormalizeTree();
}

// --- files and streams

bool THtDocument::NeedsHtmlWrapper() const { return Tag() != u"html" && !FindNode(u"html"); }

// The markup is produced inside the scope, so that the charset it names is the one being saved,
// and encoded after it. ACodepage 0 means the platform's ANSI code page, both in the charset name
// and for the bytes. The wrapper can be added as plain bytes because it is ASCII.
void THtDocument::SaveToFileANSI(const String& FileName, int32_t ACodepage) {
  String text;
  {
    TEncodingScope scope(*this, heANSI, ACodepage);
    text = GetOuterHTML();
  }
  const int32_t cp = ACodepage ? ACodepage : platform::kAnsiCodePage;
  std::string bytes = text.empty() ? std::string() : platform::EncodeCodePage(cp, text);
  if (NeedsHtmlWrapper()) bytes = "<html>" + bytes + "</html>";
  WriteNewFile(FileName, bytes);
}

// The result holds ASCII only, with everything else as references. It is built before the scope's
// destructor restores the document's encoding.
std::string THtDocument::ANSIEncodedBytes() {
  TEncodingScope scope(*this, heANSI, Codepage ? Codepage : platform::kAnsiCodePage);
  return AsciiWithReferences(GetOuterHTML());
}

void THtDocument::SaveToFileANSIEncoded(const String& FileName) {
  std::string bytes = ANSIEncodedBytes();
  if (NeedsHtmlWrapper()) bytes = "<html>" + bytes + "</html>";
  WriteNewFile(FileName, bytes);
}

// The stream receives the bare bytes; the html wrapper is added only by the file form.
void THtDocument::SaveToStreamANSIEncoded(platform::TStream& Stream) {
  const std::string bytes = ANSIEncodedBytes();
  Stream.WriteBuffer(bytes.data(), bytes.size());
}

void THtDocument::SaveToFileUTF8(const String& FileName) {
  String text;
  {
    TEncodingScope scope(*this, heUTF8, Codepage);
    text = GetOuterHTML();
  }
  std::string bytes = Utf8Of(text);
  if (NeedsHtmlWrapper()) bytes = "<html>" + bytes + "</html>";
  // The UTF-8 byte order mark is added last so that it stands before the wrapper, at the very
  // start of the file.
  WriteNewFile(FileName, "\xEF\xBB\xBF" + bytes);
}

void THtDocument::SavetoFileUnicode(const String& FileName) {
  String text;
  {
    TEncodingScope scope(*this, heUTF16, Codepage);
    text = GetOuterHTML();
  }
  if (NeedsHtmlWrapper()) text = u"<html>" + text + u"</html>";
  // FF FE is the byte order mark for low byte first, so it has to agree with the order Utf16LE
  // writes.
  WriteNewFile(FileName, "\xFF\xFE" + Utf16LE(text));
}

void THtDocument::SavetoFile(const String& FileName, THtmlEncoding AEncoding) {
  switch (AEncoding) {
    // The 0 selects the platform's ANSI code page, not the document's own Codepage.
    case heANSI: return SaveToFileANSI(FileName, 0);
    case heUTF16: return SavetoFileUnicode(FileName);
    default: return SaveToFileUTF8(FileName);
  }
}

void THtDocument::SavetoStream(platform::TStream& Stream, THtmlEncoding AEncoding) {
  String text;
  {
    TEncodingScope scope(*this, AEncoding, Codepage);
    text = GetOuterHTML();
  }
  // The wrapper is added while the text is still UTF-16, so it passes through the same encoding as
  // the rest, and the byte order mark added below still comes first.
  if (NeedsHtmlWrapper()) text = u"<html>" + text + u"</html>";
  std::string bytes;
  switch (AEncoding) {
    case heUTF16: bytes = "\xFF\xFE" + Utf16LE(text); break;
    case heANSI: bytes = platform::EncodeCodePage(platform::kAnsiCodePage, text); break;
    default: bytes = "\xEF\xBB\xBF" + Utf8Of(text); break;
  }
  Stream.WriteBuffer(bytes.data(), bytes.size());
}

// Copies go into a folder beside the page: "page.html" gets "page.html.files", and a copied
// "logo.png" is then referred to as "page.html.files\logo.png". The references are changed in the
// live document and stay changed after the save.
void THtDocument::SavetoLocalFile(const String& FileName, THtmlEncoding AEncoding) {
  namespace fs = std::filesystem;
  const fs::path target(platform::StringToUtf8(FileName));
  const fs::path folder = fs::path(target.string() + ".files");
  const String ownName = platform::Utf8ToString(target.filename().string());
  const auto save = [&](THtNode* Node, std::u16string_view Attr, const String& Ref, int32_t Position,
                        const std::string& Bytes) {
    std::error_code ec;
    // The folder is made only when there is something to copy, and an existing one is no error.
    // With the error_code overload a failure here does not throw.
    fs::create_directories(folder, ec);
    String name = LocalName(Ref);
    // A reference such as "?id=3" leaves no name, so the element's position among its kind is
    // used: the second picture becomes "1".
    if (name.empty()) name = platform::Utf8ToString(std::to_string(Position));
    WriteNewFile(platform::Utf8ToString((folder / platform::StringToUtf8(name)).string()), Bytes);
    // The attribute changes only after the write, so an exception while writing leaves the
    // original reference in place.
    Node->SetAttribute(Attr, ownName + u".files\\" + name);
  };
  int32_t links = 0, images = 0;
  for (THtNode* n = NextNode(); n; n = n->NextNode()) {
    try {
      if (n->Tag() == u"link") {
        // Counted before the tests below, so the position is the index among all link elements,
        // including those that are skipped.
        const int32_t position = links++;
        const String href = n->GetAttribute(u"href");
        if (href.empty() || n->GetAttribute(u"rel").starts_with(u"alternate")) continue;
        const String content = GetURL(href, nullptr);
        // The sheet arrives as decoded text and is written as UTF-8 whatever AEncoding is, with a
        // byte order mark to say so. Empty content leaves the link as it was.
        if (!content.empty()) save(n, u"href", href, position, "\xEF\xBB\xBF" + Utf8Of(content));
      } else if (n->Tag() == u"img") {
        const int32_t position = images++;
        const String src = n->GetAttribute(u"src");
        // A data URI already carries its picture, and without an OnGetImage handler there is no
        // source for the bytes; in both cases the reference stays.
        if (src.empty() || src.starts_with(u"data") || !OnGetImage) continue;
        const THtBytes bytes = OnGetImage(this, src, From(n));
        if (!bytes.empty()) save(n, u"src", src, position, std::string(bytes.begin(), bytes.end()));
      }
    } catch (const std::exception&) {
      // One resource that cannot be copied keeps its reference; the page is still saved.
    }
  }
  // Must come after the walk, because the markup has to contain the rewritten references.
  SavetoFile(FileName, AEncoding);
}

// --- conversions

namespace {

// Callers use the class at once to reach PrintCanvasClass, so a missing default is raised here
// rather than returned as null.
THtCanvasClass DefaultCanvasClassOrRaise() {
  if (!HtDefaultCanvasClass)
    throw platform::Exception(u"VCL default canvas class is null: add htcanvasgdip to uses list");
  return HtDefaultCanvasClass;
}

}  // namespace

void THtDocument::GenerateDefaultPages() {
  if (DocumentLayoutSeams().GeneratePages)
    DocumentLayoutSeams().GeneratePages(this);
  else
    GeneratePagesForPrint(0, 0, false, 0);
}

THtBytes THtDocument::HTMLtoPDF(const String& HTML, const String& Style, THtCanvasClass ACanvasClass) {
  const THtCanvasClass cls = ACanvasClass ? ACanvasClass : DefaultCanvasClassOrRaise();
  THtDocument doc(cls->PrintCanvasClass(), true);
  // The extra sheet is added before the markup is parsed and the pages are laid out, so both find
  // it in place.
  if (!Style.empty()) doc.Styles->Parse(Style, -1);
  doc.Parse(HTML);
  doc.GenerateDefaultPages();
  // Without a surface there are no pages to export; the caller gets empty bytes, not an exception.
  if (!doc.Surface) return {};
  platform::TMemoryStream stream;
  doc.Surface->SavetoPDFStream(stream);
  return stream.Bytes();
}

void THtDocument::HTMLtoPDFFile(const String& HTML, const String& FileName, THtCanvasClass ACanvasClass) {
  // A class passed in is used as it is, and only the default is turned into its printing class.
  // HTMLtoPDF asks for the printing class in both cases.
  const THtCanvasClass cls = ACanvasClass ? ACanvasClass : DefaultCanvasClassOrRaise()->PrintCanvasClass();
  THtDocument doc(cls, true);
  doc.Parse(HTML);
  doc.GenerateDefaultPages();
  if (doc.Surface) doc.Surface->SavetoPDF(FileName);
}

// No pages are generated here: the text comes from the parsed tree. A null default canvas class is
// not raised as an error, unlike in the PDF conversions.
String THtDocument::HTMLtoText(const String& HTML) {
  THtDocument doc;
  doc.CanvasClass = HtDefaultCanvasClass;
  doc.Parse(HTML);
  return doc.GetInnerText();
}

}  // namespace vyk
