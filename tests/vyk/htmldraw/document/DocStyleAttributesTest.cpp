// Presentational attributes folded into style attributes, the table of supported CSS
// properties, and the font locale a document takes from its text after parsing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk::tests {
namespace {

// Drives whole documents through three features and reads the results back from them. The
// conversion tests load markup, call ConvertAttributesToStyle and compare the attributes that are
// left; the table test parses the text of SupportedCSSProperties as XML and turns its rows into
// structs. The locale tests install a recording hook, load a document whose canvas class was set
// beforehand, and compare what the hook was given with what FontLocale then holds. HtCJKLocaleHook
// is shared by the process, so these tests put the earlier hook back.
struct TConvertCase {
  const char16_t* Html;
  // The style attribute of #c afterwards, and its attributes as "name=value;" in order.
  const char* Style;
  const char* Attributes;
};

// An element without an attribute list gives an empty string. The list's own order is kept, which
// is by name in the cases below: id, title, lang in the markup come back as id, lang, title.
std::string AttributeList(TElement* E) {
  std::string out;
  THtAttributes* a = E->Attributes();
  for (int32_t i = 0; a && i < a->Count(); ++i)
    out += ElementU8(a->GetItem(i)->Name) + "=" + ElementU8(a->GetItem(i)->Value) + ";";
  return out;
}

TEST(DocumentLoad, ConvertAttributesToStyle) {
  // The doubled semicolon ending some of the Attributes strings is the last one of the style text
  // followed by the one AttributeList adds.
  const TConvertCase cases[] = {
      // The old style text first, then ";" and the converted text.
      {u"<table><tr><td id=c bgcolor=red style='color: blue'>x</td></tr></table>",
       "color: blue;background-color:red;", "id=c;style=color: blue;background-color:red;;"},
      {u"<p id=c align=right dir=RTL>x</p>", "text-align:right;direction:rtl;",
       "id=c;style=text-align:right;direction:rtl;;"},
      {u"<font id=c color=green face=Arial size=5>x</font>", "color:green;font-family:'Arial';font-size:x-large;",
       "id=c;style=color:green;font-family:'Arial';font-size:x-large;;"},
      // A picture's spacing becomes its margins.
      {u"<img id=c width=50 height=20 hspace=3 vspace=4 alt=a>",
       "height:20px;margin-left:3px;margin-right:3px;margin-top:4px;margin-bottom: 4px;width:50px;",
       "alt=a;id=c;style=height:20px;margin-left:3px;margin-right:3px;margin-top:4px;margin-bottom: 4px;width:50px;;"},
      {u"<body id=c leftmargin=10 text=navy><p>x</p></body>", "margin-left:10px;color:navy;",
       "id=c;style=margin-left:10px;color:navy;;"},
      // An attribute outside the list stays though its style was copied.
      {u"<div id=c contenteditable=true nowrap>x</div>", "contenteditable:true;white-space:nowrap;",
       "contenteditable=true;id=c;style=contenteditable:true;white-space:nowrap;;"},
      // Nothing to convert: every attribute stays, no style attribute appears.
      {u"<p id=c title=t lang=en>x</p>", "", "id=c;lang=en;title=t;"},
      {u"<table id=c align=center><tr><td>x</td></tr></table>", "", "align=center;id=c;"},
  };
  for (const TConvertCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    TTestDocument doc(c.Html);
    doc.Doc->ConvertAttributesToStyle();
    TElement* e = doc.ById(u"c");
    ASSERT_NE(e, nullptr);
    // A missing style attribute reads as an empty string, as the last two cases expect; the
    // attribute list on the next line is what shows that no empty style attribute was added.
    EXPECT_EQ(ElementU8(e->GetAttribute(u"style")), c.Style);
    EXPECT_EQ(AttributeList(e), c.Attributes);
  }
}

TEST(DocumentLoad, ConvertedAttributesStillStyleTheElement) {
  TTestDocument doc(u"<style>td { color: black }</style><table><tr><td id=c bgcolor=#ff0000 style='color: blue'>x</td>"
                    u"</tr></table>");
  doc.Doc->ConvertAttributesToStyle();
  // Styles are computed again so that the colours read below come from the rewritten attributes.
  doc.Doc->RecalcStyles();
  TBaseElementStyle* s = doc.ById(u"c")->BaseStyle();
  // Colours are alpha, red, green, blue from the top byte: opaque #ff0000 is 0xFFFF0000. The blue
  // text below comes from the element's own style and beats the sheet's black for td.
  EXPECT_EQ(s->BackgroundColor(), 0xFFFF0000u);
  EXPECT_EQ(s->TextColor(), 0xFF0000FFu);
}

// --- the property table

struct TPropertyRow {
  String Name, Href, Type, Inherited, Values;
};

// Reads only the direct children of tbody and skips nodes that are not tr. A row without exactly
// four cells is reported and left out, so the cell indexes below stay in range; a table without
// tbody gives no rows.
std::vector<TPropertyRow> PropertyRows(THtXMLNode* Table) {
  std::vector<TPropertyRow> rows;
  THtXMLNode* body = Table->NodebyName(u"tbody");
  for (int32_t i = 0; body && i < body->Count(); ++i) {
    THtXMLNode* tr = body->GetNode(i);
    if (tr->Tag() != u"tr") continue;
    EXPECT_EQ(tr->Count(), 4);
    if (tr->Count() != 4) continue;
    THtXMLNode* link = tr->GetNode(0)->NodebyName(u"a");
    rows.push_back({tr->GetAttribute(u"name"), link ? link->GetAttribute(u"href") : String(),
                    tr->GetNode(1)->GetValue(), tr->GetNode(2)->GetValue(), tr->GetNode(3)->GetValue()});
    // The link's text has to repeat the row's name attribute. A row without a link compares an
    // empty text here, so it fails unless its name is empty too.
    EXPECT_EQ(link ? link->GetValue() : String(), rows.back().Name);
  }
  return rows;
}

TEST(DocumentLoad, SupportedCSSPropertiesListsTheRegistrySortedByName) {
  const String text = THtDocument::SupportedCSSProperties();
  ASSERT_TRUE(text.starts_with(u"<table")) << ElementU8(text.substr(0, 80));
  // Indented: one element a line.
  EXPECT_NE(text.find(u"\n  <thead>"), String::npos) << ElementU8(text.substr(0, 200));
  const std::unique_ptr<THtXMLNode> xml = THtXMLNode::Create(text);
  // The parsed root may be the table itself or a node above it; both are accepted.
  THtXMLNode* table = xml->Tag() == u"table" ? xml.get() : xml->NodebyName(u"table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetAttribute(u"cellpadding"), u"3");
  EXPECT_EQ(table->GetAttribute(u"border"), u"1");
  THtXMLNode* head = table->NodebyName(u"thead");
  ASSERT_NE(head, nullptr);
  THtXMLNode* headRow = head->NodebyName(u"tr");
  ASSERT_NE(headRow, nullptr);
  // Stops the test on a different count, because the loop below reads cells 0 to 3.
  ASSERT_EQ(headRow->Count(), 4);
  const char16_t* const titles[] = {u"Name", u"Type", u"Inherited", u"Values"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(headRow->GetNode(i)->Tag(), u"th");
    EXPECT_EQ(headRow->GetNode(i)->GetValue(), titles[i]);
  }

  const std::vector<TPropertyRow> rows = PropertyRows(table);
  ASSERT_EQ(int32_t(rows.size()), PropertyRegistry->Count());
  // Strictly less, so a name listed twice fails just as a wrong order does. The printed index is
  // that of the second row of the pair.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].Name, rows[i].Name) << i;
  struct TExpected {
    const char16_t* Name;
    const char16_t* Type;
    const char16_t* Inherited;
    // Only the start of the values is compared, so further values after the listed ones are
    // accepted. An empty start matches anything, which is why types other than enum get a check of
    // their own below.
    const char16_t* ValuesStart;
  } expected[] = {
      {u"color", u"color", u"yes", u""},
      {u"width", u"length", u"no", u""},
      {u"display", u"enum", u"no", u"Inline Block InlineBlock None "},
      {u"float", u"enum", u"no", u"None Left Right "},
      {u"font-family", u"string", u"yes", u""},
  };
  for (const TExpected& e : expected) {
    SCOPED_TRACE(ElementU8(e.Name));
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TPropertyRow& R) { return R.Name == e.Name; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->Href, u"https://developer.mozilla.org/en-US/docs/Web/CSS/" + String(e.Name));
    EXPECT_EQ(row->Type, e.Type);
    EXPECT_EQ(row->Inherited, e.Inherited);
    EXPECT_TRUE(row->Values.starts_with(e.ValuesStart)) << ElementU8(row->Values);
    if (row->Type != u"enum") {
      EXPECT_TRUE(row->Values.empty());
    }
  }
}

// --- the font locale

// A hook that answers Answer and keeps what it was asked.
struct TLocaleHook {
  // Hook is a static function with no object to reach, so what it records is static too and
  // carries over from one recorder to the next until a constructor resets it.
  static inline String Text, Lang, Answer;
  static inline uint32_t CodePage = 0;
  static inline int32_t Calls = 0;
  static String Hook(std::u16string_view AText, std::u16string_view ALang, uint32_t ACodePage) {
    ++Calls;
    // The arguments are views, so they are copied to stay readable after the call.
    Text = String(AText);
    Lang = String(ALang);
    CodePage = ACodePage;
    return Answer;
  }
  explicit TLocaleHook(const String& AAnswer) : FSaved(HtCJKLocaleHook) {
    Text.clear();
    Lang.clear();
    Answer = AAnswer;
    CodePage = 0;
    Calls = 0;
    HtCJKLocaleHook = Hook;
  }
  // Only the hook is put back; the recorded values are left as they are.
  ~TLocaleHook() { HtCJKLocaleHook = FSaved; }
  THtCJKLocaleProc FSaved;
};

// Preset is the FontLocale given before loading and Locale the one expected afterwards. Text and
// Lang are what the hook should have received, empty where Calls is 0.
struct TLocaleCase {
  const char16_t* Html;
  THtCanvasClass Class;
  const char16_t* Preset;
  int32_t Calls;
  const char16_t* Locale;
  const char16_t* Text;
  const char16_t* Lang;
};

TEST(DocumentLoad, FontLocaleComesFromTheTextOnce) {
  const TLocaleCase cases[] = {
      // Scripts, styles and comments are no text; the html element's lang comes first.
      {u"<html lang=ja><head><style>p{}</style><script>var a;</script></head><body lang=ko>"
       u"<!-- note --><p>日本<b>語</b></p></body></html>",
       &THtCanvasGDI::ClassInfo, u"", 1, u"ja-jp", u"日本語", u"ja"},
      {u"<html><body lang=zh-TW><p>中文</p></body></html>", &THtCanvasGDI::ClassInfo, u"", 1, u"ja-jp", u"中文", u"zh-TW"},
      // Fonts that take no locale: the hook is not asked.
      {u"<p>日本語</p>", &THtCanvasGP::ClassInfo, u"", 0, u"", u"", u""},
      // A locale set before parsing stays.
      {u"<p>日本語</p>", &THtCanvasGDI::ClassInfo, u"ko-kr", 0, u"ko-kr", u"", u""},
  };
  for (const TLocaleCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    // Made before the document, so that it is in place while the document loads, and anew for each
    // case, so that the call count starts at 0.
    TLocaleHook hook(u"ja-jp");
    TTestDocument doc(c.Html, [&](THtDocument& D) {
      D.CanvasClass = c.Class;
      D.FontLocale = c.Preset;
    });
    EXPECT_EQ(TLocaleHook::Calls, c.Calls);
    EXPECT_EQ(ElementU8(doc.Doc->FontLocale), ElementU8(c.Locale));
    String text = TLocaleHook::Text;
    // White space is dropped from the copy, so the comparison does not depend on how the texts of
    // separate elements are joined.
    std::erase_if(text, [](char16_t C) { return C == u' ' || C == u'\n' || C == u'\r'; });
    EXPECT_EQ(ElementU8(text), ElementU8(c.Text));
    EXPECT_EQ(ElementU8(TLocaleHook::Lang), ElementU8(c.Lang));
  }
}

TEST(DocumentLoad, FontLocaleWithoutAHookStaysEmpty) {
  const THtCJKLocaleProc saved = HtCJKLocaleHook;
  HtCJKLocaleHook = nullptr;
  TTestDocument doc(u"<p>日本語</p>", [](THtDocument& D) { D.CanvasClass = &THtCanvasGDI::ClassInfo; });
  // Loading ends with the constructor, so the hook can be put back before the check.
  HtCJKLocaleHook = saved;
  EXPECT_TRUE(doc.Doc->FontLocale.empty());
}

TEST(DocumentLoad, FontLocaleSampleStopsAfterAMillionCharacters) {
  // Four paragraphs of 400,000 characters: the third passes the limit and is taken
  // whole, the fourth is not read.
  String html;
  for (char16_t c : {u'a', u'b', u'c', u'd'}) html += u"<p>" + String(400000, c) + u"</p>";
  TLocaleHook hook(u"zh-cn");
  TTestDocument doc(html, [](THtDocument& D) { D.CanvasClass = &THtCanvasGDI::ClassInfo; });
  EXPECT_EQ(doc.Doc->FontLocale, u"zh-cn");
  // Two paragraphs make 800,000 characters, still below the limit, and the third brings 1,200,000.
  // The exact size also shows that nothing is put between paragraphs.
  EXPECT_EQ(TLocaleHook::Text.size(), 1200000u);
  EXPECT_EQ(TLocaleHook::Text.back(), u'c');
  EXPECT_EQ(TLocaleHook::Text.find(u'd'), String::npos);
}

}  // namespace
}  // namespace vyk::tests
