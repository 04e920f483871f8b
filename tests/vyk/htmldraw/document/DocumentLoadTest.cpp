// The document object, its element classes and setters, and loading: the prologue and
// quirks decision, body synthesis, linked and imported sheets, files and streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htmlpars/HtmlParser.h"

namespace vyk::tests {
namespace {

// Builds bare documents and documents loaded from markup, then checks the state they end up in:
// the class each tag gets, the quirks flags, where nodes sit in the tree and which colours the
// cascade gives. Sheets are served from a map through OnGetUrl, so a paragraph's text colour tells
// whether a sheet was applied. Options that loading depends on, such as the quirks selector and
// the medium, are set in a callback passed to TTestDocument. The class table and the default
// canvas class are shared by the process, so tests that change the entries for "*" and "img", or
// that default, set them back.
struct TClassCase {
  const char16_t* Tag;
  THtNodeClass Class;
};

TEST(DocumentClasses, TagsGetTheirRegisteredClasses) {
  THtDocument doc;
  const TClassCase cases[] = {
      {u"p", &TElement::ClassInfo},          {u"unknown-tag", &TElement::ClassInfo},
      {u"br", &TTextElement::ClassInfo},     {u"WBR", &TTextElement::ClassInfo},
      {u"", &TTextElement::ClassInfo},       {u"doc-section", &TPageBreakElement::ClassInfo},
      {u"Doc-Section", &TPageBreakElement::ClassInfo},
  };
  for (const TClassCase& c : cases) {
    String tag = c.Tag;
    // GetElementClass is asked with the lower-case name, while CreateElement below gets the tag as
    // written, so "WBR" and "Doc-Section" also test the case folding done there.
    for (char16_t& ch : tag)
      if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch + 32);
    EXPECT_EQ(doc.GetElementClass(tag, nullptr), c.Class) << platform::StringToUtf8(c.Tag);
    // The empty tag stands for text nodes, which are made with CreateTextNode after the loop.
    if (tag.empty()) continue;
    // The new element is not put into a tree, so the test owns it and frees it.
    std::unique_ptr<TElement> e(doc.CreateElement(c.Tag));
    EXPECT_EQ(e->ClassType(), c.Class) << platform::StringToUtf8(c.Tag);
  }
  std::unique_ptr<TElement> text(doc.CreateTextNode(u"hello"));
  EXPECT_EQ(text->ClassType(), &TTextElement::ClassInfo);
  EXPECT_EQ(text->Content(), u"hello");
}

TEST(DocumentClasses, RegistrationLowerCasesAndReplaces) {
  RegisterElementClass(u"X-TESTTAG", &TPageBreakElement::ClassInfo);
  THtDocument doc;
  EXPECT_EQ(doc.GetElementClass(u"x-testtag", nullptr), &TPageBreakElement::ClassInfo);
  // The second spelling replaces the entry made with capitals. The entry stays in the table after
  // the test, but with the class unknown tags get anyway.
  RegisterElementClass(u"x-testtag", &TElement::ClassInfo);
  EXPECT_EQ(doc.GetElementClass(u"x-testtag", nullptr), &TElement::ClassInfo);
  // "*" also names the class of unknown tags.
  RegisterElementClass(u"*", &TPageBreakElement::ClassInfo);
  EXPECT_EQ(ElementClassTable()->UnknownTagClass, &TPageBreakElement::ClassInfo);
  EXPECT_EQ(doc.GetElementClass(u"never-registered", nullptr), &TPageBreakElement::ClassInfo);
  // Without this, later documents in the same process would build page break elements for unknown
  // tags.
  RegisterElementClass(u"*", &TElement::ClassInfo);
  EXPECT_EQ(doc.GetElementClass(u"never-registered", nullptr), &TElement::ClassInfo);
  // A registered tag written in capitals: "IMG" is found as "img", and registering "img"
  // again replaces it.
  const THtNodeClass image = doc.GetElementClass(u"img", nullptr);
  EXPECT_EQ(image, &TImageElement::ClassInfo);
  RegisterElementClass(u"IMG", &TPageBreakElement::ClassInfo);
  EXPECT_EQ(doc.GetElementClass(u"img", nullptr), &TPageBreakElement::ClassInfo);
  // Puts back the class saved above, since other documents need "img" to give an image element.
  RegisterElementClass(u"img", image);
  EXPECT_EQ(doc.GetElementClass(u"img", nullptr), &TImageElement::ClassInfo);
}

TEST(DocumentObject, NeedsACanvasClass) {
  const THtCanvasClass saved = HtDefaultCanvasClass;
  // With no class passed and no default to fall back on, the constructor has to throw.
  HtDefaultCanvasClass = nullptr;
  try {
    THtDocument doc(nullptr, false);
    ADD_FAILURE() << "built without a canvas class";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"No canvas class provided to HTML document");
  }
  HtDefaultCanvasClass = saved;
  THtDocument doc(&THtCanvas::ClassInfo, false);
  EXPECT_EQ(doc.CanvasClass, &THtCanvas::ClassInfo);
  EXPECT_EQ(doc.Encoding, heUTF16);
  EXPECT_TRUE(doc.NeedRecalc);
  // Before anything is loaded, the document serves as its own body.
  EXPECT_EQ(doc.BodyElement, &doc);
}

TEST(DocumentObject, ScrollSettersNegateAndRepaint) {
  THtDocument doc;
  int repaints = 0;
  doc.OnRepaint = [&](THtDocument*) { ++repaints; };
  doc.SetScrollLeft(120);
  doc.SetScrollTop(30);
  // Offsets are the negated scroll positions: scrolling right by 120 moves the content to -120.
  // Each setter repaints once, hence the count of 2.
  EXPECT_EQ(doc.FDocOffsetX, -120);
  EXPECT_EQ(doc.FDocOffsetY, -30);
  EXPECT_EQ(repaints, 2);
  // While painting a repaint is only recorded.
  doc.Painting = true;
  // Cleared first, so that the true value checked below can only come from Repaint.
  doc.NeedRepaint = false;
  doc.Repaint();
  EXPECT_EQ(repaints, 2);
  EXPECT_TRUE(doc.NeedRepaint);
}

TEST(DocumentObject, QuirksSelector) {
  THtDocument doc;
  // The two flags start out different, so the checks after qmAuto show that it leaves both
  // untouched; qmQuirks then sets both and qmDocType clears both.
  doc.FQuirksMode = false;
  doc.LineBoxQuirks = true;
  doc.SetQuirksModeSelector(qmAuto);
  EXPECT_FALSE(doc.FQuirksMode);
  EXPECT_TRUE(doc.LineBoxQuirks);
  doc.SetQuirksModeSelector(qmQuirks);
  EXPECT_TRUE(doc.FQuirksMode && doc.LineBoxQuirks);
  doc.SetQuirksModeSelector(qmDocType);
  EXPECT_FALSE(doc.FQuirksMode || doc.LineBoxQuirks);
}

TEST(DocumentObject, StyleAndScriptElementsGoToTheHead) {
  TTestDocument doc(u"<html><head><title>T</title></head><body><p id=p>x</p></body></html>");
  TElement* style = doc.Doc->AddStyleElement(u"p { color: red }");
  EXPECT_EQ(style->Parent(), doc.ByTag(u"head"));
  EXPECT_EQ(doc.Doc->AddScriptElement(u"x()")->Parent(), doc.ByTag(u"head"));
  EXPECT_EQ(doc.Doc->Head(), doc.ByTag(u"head"));
  EXPECT_EQ(doc.Doc->Title, u"T");
  TTestDocument bare(u"<p>x</p>");
  TElement* head = bare.Doc->Head();
  EXPECT_EQ(head->Tag(), u"head");
  // Markup without a head still yields a head element, and asking again returns the same one
  // instead of adding another.
  EXPECT_EQ(bare.Doc->Head(), head);
}

struct TQuirksCase {
  const char16_t* Html;
  THtQuirksMode Selector;
  bool Quirks;
};

// Without a declaration the selector decides: qmAuto turns quirks on, qmDocType leaves them off.
TEST(DocumentLoad, DoctypeDecidesQuirks) {
  const TQuirksCase cases[] = {
      {u"<!DOCTYPE html><p>x</p>", qmAuto, false},
      {u"  <!-- c --><!DOCTYPE html><p>x</p>", qmAuto, false},
      {u"<p>x</p>", qmAuto, true},
      {u"<p>x</p>", qmDocType, false},
      // A declaration after a comment still counts; forced quirks stay.
      {u"<!-- a --><!-- b --><!DOCTYPE html><p>x</p>", qmAuto, false},
      {u"<!DOCTYPE html><p>x</p>", qmQuirks, true},
  };
  for (const TQuirksCase& c : cases) {
    // The selector goes in before loading, because the flag is decided while the markup is read.
    TTestDocument doc(c.Html, [&](THtDocument& D) { D.SetQuirksModeSelector(c.Selector); });
    EXPECT_EQ(doc.Doc->FQuirksMode, c.Quirks) << platform::StringToUtf8(c.Html);
  }
  TTestDocument doc(u"<!DOCTYPE html>\n<!DOCTYPE other>\n<p>x</p>");
  // Stops the test on a different count, as the first entry is read next. Both declarations are
  // kept, each as its source text.
  ASSERT_EQ(doc.Doc->ProcessingInstructions.size(), 2u);
  EXPECT_EQ(doc.Doc->ProcessingInstructions[0], u"<!DOCTYPE html>");
}

TEST(DocumentLoad, XhtmlDoctypeMatchesTagsByCase) {
  TTestDocument xhtml(u"<!DOCTYPE xhtml><P id=a>x</P><p id=b>y</p>");
  EXPECT_NE(xhtml.ById(u"a"), nullptr);
  // The capital survives under the xhtml declaration, whereas the html document below reads the
  // same tag back in lower case.
  EXPECT_EQ(xhtml.ById(u"a")->Tag(), u"P");
  TTestDocument html(u"<!DOCTYPE html><P id=a>x</P>");
  EXPECT_EQ(html.ById(u"a")->Tag(), u"p");
}

TEST(DocumentLoad, BodySynthesisKeepsHeadContentOutside) {
  TTestDocument doc(u"<html><style>p{color:red}</style><p id=a>1</p><p id=b>2</p></html>");
  TElement* body = doc.Doc->BodyElement;
  // A body of its own was made: BodyElement no longer points at the document.
  ASSERT_NE(body, doc.Doc.get());
  EXPECT_EQ(body->Tag(), u"body");
  EXPECT_EQ(body->Parent(), doc.Doc.get());
  // The new body is the last child of the document and took both paragraphs in their order, while
  // the style element stayed outside, directly under the document.
  EXPECT_EQ(doc.Doc->ChildNodes(doc.Doc->Count() - 1), body);
  EXPECT_EQ(doc.ById(u"a")->Parent(), body);
  EXPECT_EQ(body->ChildNodes(0), doc.ById(u"a"));
  EXPECT_EQ(body->ChildNodes(1), doc.ById(u"b"));
  EXPECT_EQ(doc.ByTag(u"style")->Parent(), doc.Doc.get());
  EXPECT_LT(doc.ById(u"a")->Index, doc.ById(u"b")->Index);
  // The sheet still applies although its element lies outside the body.
  EXPECT_EQ(doc.ById(u"a")->BaseStyle()->TextColor(), 0xFFFF0000u);
}

// A document whose sheets come from a table of URLs.
struct TSheetsDocument : TTestDocument {
  // The medium and the URL callback are set before loading, when linked sheets are requested. The
  // callback copies the map, because the document keeps it after the constructor's arguments are
  // gone; an unknown URL answers with empty text.
  TSheetsDocument(const String& Html, std::map<String, String> Sheets, TCSSMedia Media = cmScreen)
      : TTestDocument(Html, [Sheets, Media](THtDocument& D) {
          D.Media = Media;
          D.OnGetUrl = [Sheets](THtDocument*, const String& Url, TElement*) {
            const auto at = Sheets.find(Url);
            return at == Sheets.end() ? String() : at->second;
          };
        }) {}
  // The id has to exist in the markup, since the element is used without a check.
  uint32_t Color(std::u16string_view Id) const { return ById(Id)->BaseStyle()->TextColor(); }
};

TEST(DocumentLoad, LinkedSheetsSkipAlternateForeignMediaAndPages) {
  const std::map<String, String> sheets = {
      {u"a.css", u"#a { color: red }"},
      {u"alt.css", u"#b { color: red }"},
      {u"print.css", u"#c { color: red }"},
      {u"page.css", u"<!DOCTYPE html><p>#d { color: red }"},
      {u"all.css", u"#e { color: red }"},
  };
  const String html =
      u"<link rel=stylesheet href=a.css><link rel='alternate stylesheet' href=alt.css>"
      u"<link rel=stylesheet media=print href=print.css><link rel=stylesheet href=page.css>"
      u"<link rel=stylesheet media=all href=all.css>"
      u"<p id=a>a</p><p id=b>b</p><p id=c>c</p><p id=d>d</p><p id=e>e</p>";
  TSheetsDocument screen(html, sheets);
  EXPECT_EQ(screen.Color(u"a"), 0xFFFF0000u);
  // Opaque black is the colour of text no rule has touched, so it means that the sheet was
  // skipped. For #d the URL did answer, but with a page instead of a sheet.
  EXPECT_EQ(screen.Color(u"b"), 0xFF000000u);
  EXPECT_EQ(screen.Color(u"c"), 0xFF000000u);
  EXPECT_EQ(screen.Color(u"d"), 0xFF000000u);
  EXPECT_EQ(screen.Color(u"e"), 0xFFFF0000u);
  // The same markup under the print medium now takes the sheet that the screen document left out.
  TSheetsDocument print(html, sheets, cmPrint);
  EXPECT_EQ(print.Color(u"c"), 0xFFFF0000u);
}

TEST(DocumentLoad, NoscriptStylesAreNotReadAsStyleElements) {
  // The noscript element hands its sheets over itself, unless it refreshes the page;
  // the document's pass over style elements skips them either way.
  TTestDocument refresh(
      u"<noscript><meta http-equiv=refresh content=0><style>#a { color: red }</style></noscript><p id=a>a</p>");
  EXPECT_EQ(refresh.ById(u"a")->BaseStyle()->TextColor(), 0xFF000000u);
  // Differs from the page above only in lacking the refresh, and here the rule applies.
  TTestDocument plain(u"<noscript><style>#a { color: red }</style></noscript><p id=a>a</p>");
  EXPECT_EQ(plain.ById(u"a")->BaseStyle()->TextColor(), 0xFFFF0000u);
}

TEST(DocumentLoad, ImportsAreFetchedOnceAndPagesSkipped) {
  // Only colours are checked here; the number of fetches is counted in the next test.
  TSheetsDocument doc(u"<style>@import 'one.css'; @import 'page.css';</style><p id=a>a</p><p id=b>b</p>",
                      {{u"one.css", u"#a { color: red }"}, {u"page.css", u"<html>#b { color: red }"}});
  EXPECT_EQ(doc.Color(u"a"), 0xFFFF0000u);
  EXPECT_EQ(doc.Color(u"b"), 0xFF000000u);
}

// CSS Cascade 4, 6.4: an imported sheet's rules come before those of the sheet importing
// it, so the importing sheet's rules win ties of specificity; a later sheet still wins
// over both, the sheets an imported sheet imports are not followed, and a sheet imported
// twice is fetched once.
TEST(DocumentLoad, ImportedRulesComeBeforeTheImportingSheet) {
  const std::map<String, String> sheets = {
      {u"theme.css", u"@import url(base.css); #a { color: red }"},
      {u"base.css", u"@import 'deeper.css'; #a, #b, #d { color: blue }"},
      {u"deeper.css", u"#c { color: red }"},
      {u"other.css", u"@IMPORT 'base.css'; #e { color: red }"},
  };
  struct TCase {
    const char16_t* Head;
    uint32_t A, B, C, D;
  };
  // In the first case base.css makes #a, #b and #d blue, then theme.css, coming after it, turns #a
  // red. #c stays black because deeper.css is two imports away. In the third case the later style
  // element wins #d as well.
  const TCase cases[] = {
      {u"<link rel=stylesheet href=theme.css>", 0xFFFF0000u, 0xFF0000FFu, 0xFF000000u, 0xFF0000FFu},
      {u"<style>@import 'base.css'; #a { color: red }</style>", 0xFFFF0000u, 0xFF0000FFu, 0xFF000000u, 0xFF0000FFu},
      {u"<link rel=stylesheet href=theme.css><style>#d { color: red }</style>", 0xFFFF0000u, 0xFF0000FFu,
       0xFF000000u, 0xFFFF0000u},
  };
  for (const TCase& c : cases) {
    TSheetsDocument doc(String(c.Head) + u"<p id=a>a</p><p id=b>b</p><p id=c>c</p><p id=d>d</p>", sheets);
    EXPECT_EQ(doc.Color(u"a"), c.A) << ElementU8(c.Head);
    EXPECT_EQ(doc.Color(u"b"), c.B) << ElementU8(c.Head);
    EXPECT_EQ(doc.Color(u"c"), c.C) << ElementU8(c.Head);
    EXPECT_EQ(doc.Color(u"d"), c.D) << ElementU8(c.Head);
  }
  // Counts requests for base.css alone, which theme.css and other.css both import, the second with
  // the keyword in capitals. The callback holds references to this counter and the map, both
  // declared before the document and so outliving it.
  int32_t fetches = 0;
  TTestDocument twice(
      u"<link rel=stylesheet href=theme.css><link rel=stylesheet href=other.css><p id=a>a</p><p id=e>e</p>",
      [&](THtDocument& D) {
        D.OnGetUrl = [&](THtDocument*, const String& Url, TElement*) {
          if (Url == u"base.css") ++fetches;
          const auto at = sheets.find(Url);
          return at == sheets.end() ? String() : at->second;
        };
      });
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(twice.ById(u"a")->BaseStyle()->TextColor(), 0xFFFF0000u);
  // The importing sheet's own rules apply even though its import had already been fetched for
  // another sheet.
  EXPECT_EQ(twice.ById(u"e")->BaseStyle()->TextColor(), 0xFFFF0000u);
}

TEST(DocumentLoad, FromFileAndStream) {
  const auto dir = std::filesystem::temp_directory_path() / "tessivo-doc-load";
  std::filesystem::create_directories(dir);
  const auto file = dir / "page.html";
  {
    std::ofstream out(file, std::ios::binary);
    // The first three bytes are the UTF-8 byte order mark and C3 A9 is é in UTF-8. A new document
    // starts with heUTF16, so the heUTF8 checked below was set by loading.
    out << "\xEF\xBB\xBF<p id=a>caf\xC3\xA9</p>";
  }
  THtDocument doc;
  doc.LoadfromFile(platform::Utf8ToString(file.string()));
  EXPECT_EQ(doc.Encoding, heUTF8);
  EXPECT_EQ(doc.CurrentFile, platform::Utf8ToString(file.string()));
  EXPECT_EQ(doc.BodyElement->GetInnerText(), u"caf\u00E9");
  std::filesystem::remove_all(dir);

  struct TStreamCase {
    std::string Bytes;
    THtmlEncoding Encoding;
  };
  // A byte order mark beats the encoding passed in: the first two cases pass a wrong one and still
  // read correctly. Without a mark the given encoding is used, and heDefault reads the last case
  // as UTF-8. The lengths 24 and 22 are spelled out because the text contains zero bytes, at which
  // a plain string would end.
  const TStreamCase cases[] = {
      {"\xEF\xBB\xBF<p>caf\xC3\xA9</p>", heANSI},
      {std::string("\xFF\xFE<\0p\0>\0c\0a\0f\0\xE9\0<\0/\0p\0>\0", 24), heUTF8},
      {std::string("<\0p\0>\0c\0a\0f\0\xE9\0<\0/\0p\0>\0", 22), heUTF16},
      {"<p>caf\xE9</p>", heANSI},
      {"<p>caf\xC3\xA9</p>", heDefault},
  };
  for (const TStreamCase& c : cases) {
    platform::TMemoryStream stream;
    stream.WriteBuffer(c.Bytes.data(), c.Bytes.size());
    // Writing leaves the position at the end, so the stream is rewound for loading to find the
    // bytes.
    stream.Seek(0, platform::SeekOrigin::Beginning);
    THtDocument d;
    d.LoadfromStream(stream, c.Encoding);
    EXPECT_EQ(d.BodyElement->GetInnerText(), u"caf\u00E9");
  }
}

class TRecordingForm : public THtHostForm {
 public:
  bool CallPublished(const String& Name, TElement* Sender) override {
    Calls.push_back(Name);
    Senders.push_back(Sender);
    // Gives false for any other name, so the test also covers a handler the form does not accept;
    // the call is recorded either way.
    return Name == u"Clicked";
  }
  std::vector<String> Calls;
  // Runs parallel to Calls: the same index belongs to the same call. The elements belong to the
  // document.
  std::vector<TElement*> Senders;
};

TEST(ScriptAdapter, FormHandlersCallTheHostForm) {
  TTestDocument doc(u"<p id=a>x</p>");
  TRecordingForm form;
  doc.Doc->HostForm = &form;
  THtScriptAdapter* adapter = doc.Doc->GetScriptAdapter();
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(doc.Doc->GetScriptAdapter(), adapter);
  TElement* a = doc.ById(u"a");
  // Only handlers starting with "form.", in either case of letters, reach the host form, and the
  // prefix is removed: "FORM.Other" arrives as "Other". The bare name and the script call below do
  // not arrive.
  adapter->Run(a, u"click", u"form.Clicked");
  adapter->Run(a, u"click", u"FORM.Other");
  adapter->Run(a, u"click", u"Clicked");
  adapter->Run(a, u"click", u"alert(1)");
  ASSERT_EQ(form.Calls.size(), 2u);
  EXPECT_EQ(form.Calls[0], u"Clicked");
  EXPECT_EQ(form.Calls[1], u"Other");
  EXPECT_EQ(form.Senders[0], a);
  // The adapter follows the document's current host form, so the next run adds no call. The form
  // is also destroyed before the document, which would otherwise be left pointing at it.
  doc.Doc->HostForm = nullptr;
  adapter->Run(a, u"click", u"form.Clicked");
  EXPECT_EQ(form.Calls.size(), 2u);
}

}  // namespace
}  // namespace vyk::tests
