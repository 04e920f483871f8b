// THtDocument: construction with a canvas class, loading from files and streams, the
// prologue of the text, linked and imported sheets, tree helpers and small setters.
#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSheetDecoding.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/DocLocalFiles.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/TextFiles.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

namespace {

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\f'; }

// Text fetched for a style sheet that is really a page.
bool LooksLikePage(const String& Text) {
  // The text counts as a page when its first characters, after an optional byte order mark and
  // blanks, match one of five openings in any letter case. Nothing past those characters is
  // examined.
  size_t i = 0;
  if (i < Text.size() && Text[i] == 0xFEFF) ++i;
  while (i < Text.size() && IsBlank(Text[i])) ++i;
  // Nine characters suffice because the longest opening, "<!doctype", has nine. At the end of the
  // text i equals the size, so substr gives an empty string and no opening matches.
  const String head = CSSLowerText(Text.substr(i, 9));
  for (std::u16string_view start : {u"<!doctype", u"<html", u"<head", u"<body", u"<?xml"})
    if (head.starts_with(start)) return true;
  return false;
}

}  // namespace

// Runs the default constructor first, then settles the canvas class, fonts and surface. With
// Threaded set the document gets a font collection of its own; otherwise FontCollection stays as
// the default constructor left it.
THtDocument::THtDocument(THtCanvasClass ACanvasClass, bool Threaded) : THtDocument() {
  CanvasClass = ACanvasClass ? ACanvasClass : HtDefaultCanvasClass;
  if (!CanvasClass) throw platform::Exception(u"No canvas class provided to HTML document");
  if (Threaded) {
    FOwnFontCollection.reset(CanvasClass->CreateFontCollection());
    // FontCollection and Surface are plain pointers to what the FOwn members hold, so other code
    // can point them elsewhere without changing ownership.
    FontCollection = FOwnFontCollection.get();
  }
  // The document's own canvas, which paging draws its pages onto.
  FOwnSurface.reset(CanvasClass->Create());
  Surface = FOwnSurface.get();
  if (FontCollection) Surface->SetFontCollection(FontCollection);
}

// --- loading

void THtDocument::LoadfromFile(const String& FileName) {
  // The file is read once; its bytes go before parsing starts.
  String text;
  // Tells Parse which mark the file began with. The text itself is decoded separately by
  // HtDecodeTextBytes, and a file with neither mark is passed on as heDefault.
  THtmlEncoding encoding = heDefault;
  {
    const std::string raw = HtFileToRaw(FileName);
    if (raw.starts_with("\xEF\xBB\xBF")) encoding = heUTF8;
    else if (raw.starts_with("\xFF\xFE")) encoding = heUTF16;
    text = HtDecodeTextBytes(raw);
  }
  // Set before Parse, so whatever runs during the parse already sees the new file name.
  CurrentFile = FileName;
  Parse(text, encoding, 0);
}

// Reads the stream to its end, then picks the decoding. A byte order mark wins over AEncoding;
// without one, heUTF16 means low byte first, heANSI goes through HtDecodeTextBytes, and any other
// value is read as UTF-8.
void THtDocument::LoadfromStream(platform::TStream& Stream, THtmlEncoding AEncoding, int32_t ACodepage) {
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = Stream.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  std::string_view b = bytes;
  String text;
  if (b.starts_with("\xEF\xBB\xBF")) {
    text = platform::Utf8ToString(b.substr(3));
  } else if (b.starts_with("\xFF\xFE") || (!b.starts_with("\xFE\xFF") && AEncoding == heUTF16)) {
    if (b.starts_with("\xFF\xFE")) b.remove_prefix(2);
    // Bytes 41 00 give U+0041. The uint8_t casts stop a byte of 80 hex or more from being
    // sign-extended into the upper half, and an odd last byte is dropped.
    for (size_t i = 0; i + 1 < b.size(); i += 2) text += char16_t(uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8));
  } else if (b.starts_with("\xFE\xFF")) {
    // Starts at 2 to pass the mark, high byte first: 04 10 gives U+0410.
    for (size_t i = 2; i + 1 < b.size(); i += 2) text += char16_t((uint8_t(b[i]) << 8) | uint8_t(b[i + 1]));
  } else if (AEncoding == heANSI) {
    text = HtDecodeTextBytes(b);
  } else {
    text = platform::Utf8ToString(b);
  }
  // The characters are already decoded, so Parse gets heDefault whatever AEncoding was.
  Parse(text, heDefault, ACodepage);
}

// The document's own handler wins over the shared service. The service is only looked up, not
// created, so without either the answer is empty.
String THtDocument::GetURL(const String& Url, TElement* E) {
  if (OnGetUrl) return OnGetUrl(this, Url, E);
  if (THtGlobal* g = HtGlobalIfExists()) return g->GetURL(this, Url, E);
  return {};
}

namespace {

// RFC 2397: the sheet a data URL holds, percent-escaped UTF-8 or base64. A link to one
// read nothing (Acid2's sheet of this kind left its picture red).
String DataUrlSheet(std::u16string_view Href, THtmlEncoding AEncoding, uint32_t ACodepage) {
  const size_t comma = Href.find(u',');
  if (comma == std::u16string_view::npos) return String();
  // The caller has checked for "data:", which holds no comma, so comma is at least 5. For
  // "data:text/css;base64,YQ==" the comma is at 20, meta is the 15 characters "text/css;base64"
  // and data is "YQ==".
  const std::u16string_view meta = Href.substr(5, comma - 5), data = Href.substr(comma + 1);
  const bool base64 = meta.size() >= 7 && platform::SameText(meta.substr(meta.size() - 7), u";base64");
  if (!base64) return HtUrlDecode(data);
  // Percent escapes go first, since the Base64 padding "=" may arrive as "%3D".
  const THtBytes bytes = HtBase64Decode(HtUrlDecode(data));
  return CSSDecodeSheetBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), AEncoding,
                             ACodepage);
}

}  // namespace

// Answers the text of a style sheet, or an empty string when nothing was read or the text opens
// like a page. AEncoding and ACodepage matter only where raw bytes are decoded here; a handler
// answers finished text.
String THtDocument::FetchSheet(const String& Href, TElement* E, THtmlEncoding AEncoding, uint32_t ACodepage) {
  if (Href.size() >= 5 && platform::SameText(std::u16string_view(Href).substr(0, 5), u"data:")) {
    const String text = DataUrlSheet(Href, AEncoding, ACodepage);
    return text.empty() || LooksLikePage(text) ? String() : text;
  }
  String text;
  THtGlobal* global = HtGlobalIfExists();
  // Raw bytes are read only when neither the document nor the service has a URL handler, so a
  // host's handler is not bypassed.
  if (!OnGetUrl && global && !global->OnGetUrl) {
    // The file GetURL would read, read as bytes: the platform's 8-bit code page is not
    // a sheet's encoding.
    const THtBytes bytes = HtReadAllowedFile(this, HtUrlDecodeForm(Href));
    if (!bytes.empty())
      text = CSSDecodeSheetBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 AEncoding, ACodepage);
  }
  // Reached when a handler is set, when there is no service, and also when the file gave no bytes
  // or decoded to nothing.
  if (text.empty()) text = GetURL(Href, E);
  return text.empty() || LooksLikePage(text) ? String() : text;
}

// Walks the comments and "<!...>" declarations at the start of the text, collects the declarations
// and stops at the first thing that is neither. HTML itself is left unchanged. The result is true
// when the last DOCTYPE seen names a root starting with X in either case: "DOCTYPE xml" gives
// true, "DOCTYPE html" false.
bool THtDocument::ReadPrologue(const String& HTML) {
  ProcessingInstructions.clear();
  bool caseSensitive = false;
  size_t i = 0;
  if (i < HTML.size() && HTML[i] == 0xFEFF) ++i;
  for (;;) {
    while (i < HTML.size() && IsBlank(HTML[i])) ++i;
    // Comments are tested before "<!", which they also start with; otherwise a ">" inside a
    // comment would end it. At the end of the text compare sees an empty rest and the loop breaks.
    if (HTML.compare(i, 4, u"<!--") == 0) {
      const size_t end = HTML.find(u"-->", i + 4);
      if (end == String::npos) break;
      i = end + 3;
      continue;
    }
    if (HTML.compare(i, 2, u"<!") != 0) break;
    const size_t end = HTML.find(u'>', i + 2);
    if (end == String::npos) break;
    // For "<!DOCTYPE html>" at 0, end is 14 and the 12 characters "DOCTYPE html" are taken.
    const String text = HTML.substr(i + 2, end - i - 2);
    ProcessingInstructions.push_back(u"<!" + text + u">");
    if (text.starts_with(u"DOCTYPE")) {
      // A host that forces quirks keeps them.
      if (QuirksModeSelector != qmQuirks) FQuirksMode = false;
      String upper = text;
      for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
      caseSensitive = upper.starts_with(u"DOCTYPE X");
    }
    i = end + 1;
  }
  return caseSensitive;
}

// --- the tree

TElement* THtDocument::CreateElement(const String& Tag) {
  // The class is looked up by the lower-cased name while SetTag gets the spelling of the caller.
  // The new element is not put into the tree here.
  THtNodeClass cls = GetElementClass(CSSLowerText(Tag), this);
  auto* e = From(static_cast<THtNode*>(cls->Create()));
  e->SetTag(Tag);
  return e;
}

TElement* THtDocument::CreateTextNode(const String& Content) {
  auto* t = new TTextElement();
  t->SetContent(Content);
  return t;
}

// Finds the head in the document, beside the body element or under html, and makes one when all
// three searches fail, so the result is not null.
TElement* THtDocument::Head() {
  if (TElement* h = From(NodebyName(u"head"))) return h;
  if (BodyElement && BodyElement != this)
    if (THtNode* p = BodyElement->Parent())
      if (TElement* h = From(p->NodebyName(u"head"))) return h;
  if (TElement* h = From(NodebyName(u"html/head"))) return h;
  TElement* holder = From(NodebyName(u"html"));
  if (!holder) holder = this;
  // Made last, then moved first.
  auto* head = From(holder->AddChild(GetElementClass(u"head", nullptr)));
  head->SetTag(u"head");
  holder->GetNodes()->RemoveItem(head);
  holder->GetNodes()->Insert(0, head);
  // The new first child shifts the order of the nodes; RecalcStyles renumbers them before its next
  // pass.
  FIndexesStale = true;
  return head;
}

namespace {

// Unlike Head, this makes no head element: without one the new element is added to the document
// itself.
TElement* AddContentElement(THtDocument* Doc, std::u16string_view Tag, const String& Text) {
  TElement* holder = TElement::From(Doc->NodebyName(u"head"));
  if (!holder) holder = Doc;
  auto* e = TElement::From(holder->AddChild(Doc->GetElementClass(Tag, nullptr)));
  e->SetTag(String(Tag));
  e->SetInnerText(Text);
  return e;
}

}  // namespace

TElement* THtDocument::AddStyleElement(const String& Text) { return AddContentElement(this, u"style", Text); }
TElement* THtDocument::AddScriptElement(const String& Text) { return AddContentElement(this, u"script", Text); }

void THtDocument::RecalcIndexes() {
  FNextIndex = 0;
  RenumberIndexes();
  FIndexesStale = false;
}

void THtDocument::RecalcStyles() {
  // Renumbering comes before the style pass, so CalcStyle does not run on indexes marked stale.
  if (FIndexesStale) RecalcIndexes();
  SetFlag(efStyleCalculated, false, false, true, nullptr);
  ResetContainerQueries();
  CalcStyle(Styles.get());
}

// --- setters

namespace {

// A recording canvas class that records for Other.
bool RecordsFor(THtCanvasClass Class, THtCanvasClass Other) {
  const auto* recording = dynamic_cast<const THtMetaCanvasClassInfo*>(Class);
  return recording && recording->RefCanvas() == Other;
}

// Text nodes let go of their fonts; the next style pass takes them from the collection
// the document uses then.
void ForgetFonts(THtDocument* Doc) {
  for (THtNode* n = Doc; n; n = n->NextNode())
    if (TTextElement* t = HtAsTextElement(n)) {
      // The pointer is cleared because the collection that owns the font may already be gone.
      t->Font = nullptr;
      t->SetTextFlagBit(tfFontChanged, true);
    }
}

}  // namespace

// Replaces the document's own surface and, unless one class records for the other, also drops
// fonts, shared images and layout made with the old class. Refuses to run while background images
// are still loading.
void THtDocument::SetCanvasClass(THtCanvasClass Value) {
  const THtCanvasClass old = CanvasClass;
  if (Value == old) return;
  if (BackgroundImageLoading && !AllImagesLoaded())
    throw EHtmlParserException(u"Cannot change canvas class while loading images");
  const THtCanvasClass oldClass = GetCanvasClass();
  CanvasClass = Value;
  const THtCanvasClass newClass = GetCanvasClass();
  // Switching between a class and the recording class that records for it keeps the fonts, in
  // either direction.
  const bool keepFonts = RecordsFor(newClass, oldClass) || RecordsFor(oldClass, newClass);
  // The surface goes before the fonts its recorded pages borrow; a canvas lent to the
  // document stays its surface.
  const bool lent = Surface && Surface != FOwnSurface.get();
  const bool hadSurface = FOwnSurface != nullptr;
  const float scale = hadSurface ? FOwnSurface->ScaleFactor() : 1;
  // Emptied in a step of its own: a single reset with the new canvas would create that one before
  // the old one is destroyed.
  FOwnSurface.reset();
  FOwnSurface.reset(newClass->Create());
  if (hadSurface) FOwnSurface->SetScaleFactor(scale);
  if (!lent) Surface = FOwnSurface.get();
  if (!keepFonts) {
    // An own collection is destroyed; a shared one serves others too, so this document only
    // withdraws as an owner.
    if (FOwnFontCollection) {
      FOwnFontCollection.reset();
    } else if (THtFontCollection* shared = oldClass->SharedFontCollection()) {
      shared->RemoveOwner(this);
    }
    FontCollection = nullptr;
    ForgetFonts(this);
    DoubleBuffered = newClass->GetFlags().Contains(hcfNeedBuffer);
    ClearSharedImages();
    B.reset();
    ResetJointMatrix();
    NeedRecalc = true;
  }
  // Non-null only when the fonts were kept; the new surface then works with the same collection.
  if (FontCollection) FOwnSurface->SetFontCollection(FontCollection);
}

void THtDocument::SetDPI(int32_t Value) {
  DPI = Value;
  if (Surface) Surface->SetDPI(Value);
}

// The two values handled set both flags at once; any other value leaves them as they are.
// ReadPrologue reads the selector again when it meets a DOCTYPE.
void THtDocument::SetQuirksModeSelector(THtQuirksMode Value) {
  QuirksModeSelector = Value;
  if (Value == qmQuirks) FQuirksMode = LineBoxQuirks = true;
  if (Value == qmDocType) FQuirksMode = LineBoxQuirks = false;
}

void THtDocument::SetScriptAdapter(THtScriptAdapter* Value) {
  // Handing back the adapter the document already owns must stop here, because the reset below
  // would free it. An adapter set from outside is only pointed to, not owned.
  if (FOwnedScriptAdapter.get() == Value) return;
  FOwnedScriptAdapter.reset();
  ScriptAdapter = Value;
}

// Makes the adapter on first use, through the service's factory when there is one and as a plain
// THtScriptAdapter otherwise. The document owns what is made here.
THtScriptAdapter* THtDocument::GetScriptAdapter() {
  if (!ScriptAdapter) {
    THtGlobal* g = HtGlobalIfExists();
    FOwnedScriptAdapter = g && g->ScriptAdapterClass ? g->ScriptAdapterClass() : std::make_unique<THtScriptAdapter>();
    ScriptAdapter = FOwnedScriptAdapter.get();
  }
  return ScriptAdapter;
}

void THtDocument::SetHighlightText(const String& Value) {
  // Matched against lower-cased text when painted.
  FHighlightText = CSSLowerText(Value);
  ResetCache();
}

void THtDocument::SetScrollLeft(int32_t Value) {
  // The offset moves the content, so it is the negated scroll position: scrolling to 120 stores
  // -120.
  FDocOffsetX = -float(Value);
  Repaint();
}

void THtDocument::SetScrollTop(int32_t Value) {
  FDocOffsetY = -float(Value);
  Repaint();
}

}  // namespace vyk
