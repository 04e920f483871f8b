// The quirks decision from a document's DOCTYPE, and the document's quirks mode that the
// CSS engine's class matching and font sizing read.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/element/DoctypeSniffing.h"

namespace vyk::tests {
namespace {

struct TSniffCase {
  const char* Name;
  std::u16string_view Html;
  bool Quirks;
};

class DoctypeSniffing : public testing::TestWithParam<TSniffCase> {};

TEST_P(DoctypeSniffing, DecidesQuirksMode) { EXPECT_EQ(IsQuirksDocument(GetParam().Html), GetParam().Quirks); }

const TSniffCase kSniffCases[] = {
    {"Empty", u"", true},
    {"OnlyWhiteSpace", u" \t\r\n", true},
    {"ElementFirst", u"<html><body>x", true},
    {"TextFirst", u"hello <!DOCTYPE html>", true},
    {"Html5", u"<!DOCTYPE html>", false},
    {"Html5LowerCase", u"<!doctype html>", false},
    {"Html5MixedCase", u"<!DocType hTmL>", false},
    {"AfterByteOrderMarkSpaceAndComments", u"\uFEFF \n<!-- one --><!-- two --><!DOCTYPE html>", false},
    {"ByteOrderMarkOnlyFirst", u" \uFEFF<!DOCTYPE html>", true},
    {"AfterEmptyComment", u"<!--><!DOCTYPE html>", false},
    {"AfterDashComment", u"<!---><!DOCTYPE html>", false},
    {"AfterBangClosedComment", u"<!-- a --!><!DOCTYPE html>", false},
    {"UnclosedComment", u"<!-- never closed <!DOCTYPE html>", true},
    {"AfterProcessingInstruction", u"<?xml version='1.0'?><!DOCTYPE html>", false},
    {"UnclosedProcessingInstruction", u"<?xml <!DOCTYPE html", true},
    {"AfterOtherDeclaration", u"<!ELEMENT x ANY><!DOCTYPE html>", false},
    {"UnclosedDoctype", u"<!DOCTYPE html", true},
    {"SystemOnly", u"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", false},
    {"IbmSystem", u"<!DOCTYPE html SYSTEM \"http://www.IBM.com/data/dtd/v11/ibmxhtml1-transitional.dtd\">", true},
    {"Html401Strict", u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">",
     false},
    {"Html401TransitionalWithoutSystem", u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", true},
    {"Html401TransitionalWithSystem",
     u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
     true},
    {"Xhtml10Strict",
     u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
     u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
     false},
    {"Xhtml10Transitional",
     u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
     u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
     true},
    {"Html32", u"<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 3.2 Final//EN'>", true},
    {"ListedPrefixInLowerCase", u"<!DOCTYPE html PUBLIC \"-//ietf//dtd html 2.0//en\">", true},
    {"LastListedPrefix", u"<!DOCTYPE html PUBLIC \"-//WebTechs//DTD Mozilla HTML//EN\">", true},
    {"ExactPublicHtml", u"<!DOCTYPE html PUBLIC \"html\">", true},
    {"ExactPublicW3O", u"<!DOCTYPE html PUBLIC \"-//W3O//DTD W3 HTML Strict 3.0//EN//\">", true},
    {"PublicWithoutQuote", u"<!DOCTYPE html PUBLIC -//W3C//DTD HTML 4.01//EN>", true},
    {"UnterminatedPublic", u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN>", true},
    {"UnterminatedSystemAfterPublic", u"<!DOCTYPE html PUBLIC \"x\" 'y>", true},
    {"SystemWithoutQuote", u"<!DOCTYPE html SYSTEM about:legacy-compat>", true},
    {"SvgName", u"<!DOCTYPE svg>", true},
    {"UnknownWordAfterName", u"<!DOCTYPE html strict>", true},
    {"NoName", u"<!DOCTYPE>", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DoctypeSniffing, testing::ValuesIn(kSniffCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DoctypeExtraction, AnswersTheDeclarationText) {
  String text;
  ASSERT_TRUE(ExtractDoctype(u"<!-- c --> <!DOCTYPE html PUBLIC \"a\">\n<html>", text));
  EXPECT_EQ(text, u"DOCTYPE html PUBLIC \"a\"");
  EXPECT_FALSE(ExtractDoctype(u"<p><!DOCTYPE html>", text));
}

struct TModeCase {
  const char* Name;
  std::u16string_view Html;
  THtQuirksMode Selector;
  bool QuirksMode;
  bool LineBoxQuirks;
};

class DocumentQuirksMode : public testing::TestWithParam<TModeCase> {};

TEST_P(DocumentQuirksMode, ComesFromTheSelectorAndTheDoctype) {
  const TModeCase& c = GetParam();
  TTestDocument doc(String(c.Html), [&](THtDocument& D) { D.QuirksModeSelector = c.Selector; });
  EXPECT_EQ(doc.Doc->FQuirksMode, c.QuirksMode);
  EXPECT_EQ(doc.Doc->LineBoxQuirks, c.LineBoxQuirks);
  // What the CSS engine asks of any element of the document.
  EXPECT_EQ(doc.ById(u"p")->IsQuirks(), c.QuirksMode);
}

const TModeCase kModeCases[] = {
    {"AutoWithoutDoctype", u"<p id=p>x</p>", qmAuto, true, true},
    {"AutoWithHtml5", u"<!DOCTYPE html><p id=p>x</p>", qmAuto, false, false},
    // A DOCTYPE that selects quirks still ends quirks parsing; only line boxes keep it.
    {"AutoWithTransitional", u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><p id=p>x</p>", qmAuto,
     false, true},
    {"DocTypeAlwaysStandards", u"<p id=p>x</p>", qmDocType, false, false},
    {"QuirksAlwaysQuirks", u"<!DOCTYPE html><p id=p>x</p>", qmQuirks, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DocumentQuirksMode, testing::ValuesIn(kModeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DocumentQuirksMode, ClassNamesIgnoreCaseOnlyInQuirksMode) {
  const String body = u"<style>.Foo { color: red }</style><p id=p class=FOO>x</p>";
  TTestDocument quirks(body);
  TTestDocument standards(u"<!DOCTYPE html>" + body);
  EXPECT_EQ(quirks.ById(u"p")->BaseStyle()->TextColor(), 0xFFFF0000u);
  EXPECT_NE(standards.ById(u"p")->BaseStyle()->TextColor(), 0xFFFF0000u);
}

TEST(DocumentQuirksMode, QuirksTablesDoNotInheritFontSize) {
  const String body = u"<div style='font-size:30px'><table id=t><tr><td>x</td></tr></table></div>";
  TTestDocument quirks(body);
  TTestDocument standards(u"<!DOCTYPE html>" + body);
  EXPECT_FLOAT_EQ(quirks.ById(u"t")->BaseStyle()->IntFontSize, 16);
  EXPECT_FLOAT_EQ(standards.ById(u"t")->BaseStyle()->IntFontSize, 30);
}

}  // namespace
}  // namespace vyk::tests
