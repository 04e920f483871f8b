// The attributes of an element's start tag: linked style sheets, scripts, the body's
// link colour, attribute strings and copied attributes as presentational hints.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"

namespace vyk::tests {
namespace {

// A document that answers addresses from a table, and records what it was asked for.
class TFetchingDocument : public THtDocument {
 public:
  std::map<String, String> Texts;
  std::vector<String> Asked;
  String GetURL(const String& Url, TElement*) override {
    Asked.push_back(Url);
    const auto at = Texts.find(Url);
    return at == Texts.end() ? String() : at->second;
  }
};

class TScriptRecorder : public THtScriptAdapter {
 public:
  std::vector<std::string> Scripts;
  void Run(TElement*, const String&, const String&) override {}
  void RunFunction(TElement*, TObject*) override {}
  void AddScript(const String& Text, const String& Type) override {
    Scripts.push_back(ElementU8(Type) + ":" + ElementU8(Text));
  }
};

uint32_t ColorOf(THtDocument& Doc, std::u16string_view Id) {
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (n->GetAttribute(u"id") == Id) return TElement::From(n)->BaseStyle()->TextColor();
  return 0;
}

constexpr uint32_t kRed = 0xFFFF0000u;

TEST(ElementAttributes, LinkedStyleSheets) {
  const struct {
    const char16_t* Link;
    TCSSMedia Media;
    bool Loaded;
  } cases[] = {
      {u"rel=stylesheet href=a.css", cmScreen, true},
      {u"type=text/css href=a.css", cmScreen, true},
      {u"rel='alternate stylesheet' type=text/css href=a.css", cmScreen, false},
      {u"rel=stylesheet media=print href=a.css", cmScreen, false},
      {u"rel=stylesheet media=print href=a.css", cmPrint, true},
      {u"rel=stylesheet media=all href=a.css", cmPrint, true},
      {u"rel=stylesheet href=page.html", cmScreen, false},
      {u"rel=icon href=a.css", cmScreen, false},
      {u"rel=stylesheet href=''", cmScreen, false},
      // rel is a set of keywords in any case: "stylesheet" among others makes a sheet
      // (once only the whole value "stylesheet" did), "alternate" among them keeps it out.
      {u"rel='appendix stylesheet' href=a.css", cmScreen, true},
      {u"rel=' StyleSheet\tnext' href=a.css", cmScreen, true},
      {u"rel='stylesheet alternate' href=a.css", cmScreen, false},
      {u"rel=stylesheets href=a.css", cmScreen, false},
  };
  for (const auto& k : cases) {
    TFetchingDocument doc;
    doc.Media = k.Media;
    doc.Texts[u"a.css"] = u"p { color: red }";
    doc.Texts[u"page.html"] = u"\xFEFF  <!DOCTYPE html><p { color: red }";
    doc.Parse(String(u"<head><link ") + k.Link + u"></head><p id=p>x</p>");
    EXPECT_EQ(ColorOf(doc, u"p") == kRed, k.Loaded) << ElementU8(k.Link);
  }
}

// A sheet in a data URL is read as written, escaped or in base64 (once nothing was read
// for it), and linked sheets cascade in their place among the style elements: a link
// after a style element wins over it, one before it loses (once every link lost, its
// sheet read before the style elements; Acid2's linked sheet left its picture red).
TEST(ElementAttributes, LinkedSheetsCascadeInDocumentOrder) {
  const struct {
    const char16_t* Head;
    bool Red;
  } cases[] = {
      {u"<style>p { color: red }</style><link rel=stylesheet href='data:text/css,p%20%7B%20color%3A%20blue%20%7D'>",
       false},
      {u"<link rel=stylesheet href='data:text/css,p%20%7B%20color%3A%20blue%20%7D'><style>p { color: red }</style>",
       true},
      {u"<style>p { color: red }</style><link rel=stylesheet href='data:text/css;base64,cCB7IGNvbG9yOiBibHVlIH0='>",
       false},
      {u"<link rel=stylesheet href='data:text/css,p%20%7B%20color%3A%20red%20%7D'>", true},
  };
  for (const auto& c : cases) {
    TFetchingDocument doc;
    doc.Parse(String(u"<head>") + c.Head + u"</head><p id=p>x</p>");
    EXPECT_EQ(ColorOf(doc, u"p") == kRed, c.Red) << ElementU8(c.Head);
    EXPECT_TRUE(doc.Asked.empty()) << "a data URL is no address to fetch";
  }
}

TEST(ElementAttributes, LinkedSheetResolvesAgainstItsOwnAddress) {
  TFetchingDocument doc;
  doc.CurrentFile = u"/docs/book/index.html";
  doc.Texts[u"css/a.css"] = u"p { color: red }";
  doc.Styles->URL = u"before";
  doc.Parse(u"<link rel=stylesheet href=css/a.css><p id=p>x</p>");
  EXPECT_EQ(ColorOf(doc, u"p"), kRed);
  EXPECT_EQ(doc.Styles->URL, u"before");
}

TEST(ElementAttributes, ScriptsGoToTheAdapter) {
  TScriptRecorder adapter;
  TFetchingDocument doc;
  doc.ScriptAdapter = &adapter;
  doc.Texts[u"a.js"] = u"run()";
  doc.Parse(
      u"<script src=a.js type=module></script><script src=empty.js></script>"
      u"<script type=text/javascript>inline()</script>");
  EXPECT_EQ(adapter.Scripts, (std::vector<std::string>{"module:run()", "text/javascript:inline()"}));
  EXPECT_EQ(doc.Asked, (std::vector<String>{u"a.js", u"empty.js"}));
}

TEST(ElementAttributes, BodyLinkColoursAnchors) {
  TTestDocument d(u"<body link=red><a id=a href=x>t</a><p id=p>u</p></body>");
  EXPECT_EQ(d.ById(u"a")->BaseStyle()->TextColor(), kRed);
  EXPECT_NE(d.ById(u"p")->BaseStyle()->TextColor(), kRed);
  // A value that would close the rule adds nothing.
  TTestDocument bad(u"<body link='red} p {color:red'><p id=p>u</p></body>");
  EXPECT_NE(bad.ById(u"p")->BaseStyle()->TextColor(), kRed);
}

TEST(ElementAttributes, AttributeTextsAndCopiesBecomeHints) {
  TTestDocument d(u"<div id=m width=120 bgcolor=red>x</div><div id=s>y</div><div id=c>z</div>");
  TElement* m = d.ById(u"m");
  ASSERT_FALSE(m->NodeRareData().FHintSelfStyle.empty());
  TElement* s = d.ById(u"s");
  s->ParseAttributesString(u"width=120 bgcolor=red");
  EXPECT_EQ(s->NodeRareData().FHintSelfStyle, m->NodeRareData().FHintSelfStyle);
  TElement* c = d.ById(u"c");
  c->CopyAttributesFrom(m);
  EXPECT_EQ(c->NodeRareData().FHintSelfStyle, m->NodeRareData().FHintSelfStyle);
  d.Restyle();
  EXPECT_EQ(c->BaseStyle()->BackgroundColor(), kRed);
}

}  // namespace
}  // namespace vyk::tests
