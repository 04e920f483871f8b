// Footnotes and endnotes: a footnote is written where it is referenced, as a span the
// paged layout moves to the page's foot, its mark numbered as the note properties ask;
// an endnote reference writes its mark and the endnotes follow the body. Separators are
// no notes, a note referenced twice is written once, notes do not nest.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace tests::office {
namespace {

const std::string kRt = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string WRun(const std::string& Inner) { return "<w:r>" + Inner + "</w:r>"; }
std::string Text(const std::string& T) { return WRun("<w:t xml:space=\"preserve\">" + T + "</w:t>"); }
std::string FootRef(int Id, const std::string& Extra = "") {
  return WRun("<w:footnoteReference w:id=\"" + std::to_string(Id) + "\"" + Extra + "/>");
}
std::string EndRef(int Id) { return WRun("<w:endnoteReference w:id=\"" + std::to_string(Id) + "\"/>"); }

// A notes part of Kind ("footnote" or "endnote") with Word's two separators and Notes.
std::string NotesPart(const std::string& Kind, const std::string& Notes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:" + Kind + "s" + kWNs + "><w:" + Kind +
         " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:t>SEPARATOR</w:t></w:r></w:p></w:" + Kind + "><w:" + Kind +
         " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:t>CONTINUED</w:t></w:r></w:p></w:" + Kind + ">" +
         Notes + "</w:" + Kind + "s>";
}

std::string Note(const std::string& Kind, int Id, const std::string& Paragraphs) {
  return "<w:" + Kind + " w:id=\"" + std::to_string(Id) + "\">" + Paragraphs + "</w:" + Kind + ">";
}

std::string NoteParagraph(const std::string& Kind, const std::string& T) {
  return "<w:p>" + WRun("<w:" + Kind + "Ref/>") + Text(T) + "</w:p>";
}

struct TNotesPackage {
  std::string Body;
  std::string Footnotes;
  std::string Endnotes;
  std::string Settings;
  std::string SectionProps;
};

// The HTML of the package: the body, its notes parts named by the main part's
// relationships, the settings; for the paged layout, or for a browser.
std::string NotesHtml(const TNotesPackage& P, bool Browser = false, std::string* Css = nullptr) {
  std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats."
                     "org/package/2006/relationships\">";
  std::vector<TZipTestEntry> extra;
  if (!P.Footnotes.empty()) {
    rels += "<Relationship Id=\"rF\" Type=\"" + kRt + "footnotes\" Target=\"footnotes.xml\"/>";
    extra.push_back({"word/footnotes.xml", NotesPart("footnote", P.Footnotes)});
  }
  if (!P.Endnotes.empty()) {
    rels += "<Relationship Id=\"rE\" Type=\"" + kRt + "endnotes\" Target=\"endnotes.xml\"/>";
    extra.push_back({"word/endnotes.xml", NotesPart("endnote", P.Endnotes)});
  }
  rels += "<Relationship Id=\"rS\" Type=\"" + kRt + "settings\" Target=\"settings.xml\"/></Relationships>";
  extra.push_back({"word/_rels/document.xml.rels", rels});
  extra.push_back({"word/settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings" + kWNs + ">" +
                                            P.Settings + "</w:settings>"});
  const std::string body = P.Body + (P.SectionProps.empty() ? "" : "<w:sectPr>" + P.SectionProps + "</w:sectPr>");
  std::optional<vyk::TBrowserOutputScope> browser;
  if (Browser) browser.emplace();
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body), extra), false);
  EXPECT_EQ(doc->ForBrowser, Browser);
  if (Css) *Css = platform::StringToUtf8(doc->FCss);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  std::string out = html.substr(std::min(html.find("<div class=\"docbody"), html.size()));
  for (size_t at; (at = out.find("&#8203;")) != std::string::npos;) out.erase(at, 7);
  return out;
}

// A footnote of one paragraph that starts with its mark (w:footnoteRef).
std::string Footnote(const std::string& Mark, const std::string& Text) {
  return "<span class=\"docfn\" data-mark=\"" + Mark + "\" style=\"float:footnote\"><div class=\"docpara \">" + Mark +
         Text + "</div></span>";
}

TEST(DOCXNotes, FootnotesAreWrittenWhereTheyAreReferenced) {
  const std::string notes = Note("footnote", 1, NoteParagraph("footnote", "one")) +
                            Note("footnote", 2, NoteParagraph("footnote", "two a") + NoteParagraph("footnote", "two b")) +
                            Note("footnote", 3, "<w:p>" + Text("* custom") + "</w:p>") +
                            Note("footnote", 4, NoteParagraph("footnote", "nests") + "<w:p>" + FootRef(1) +
                                                    FootRef(5) + "</w:p>") +
                            Note("footnote", 5, NoteParagraph("footnote", "five"));
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Settings;
    std::string Section;
    std::string Expected;
  };
  const TCase cases[] = {
      {"numbered from 1 in decimal, the second reference shows the mark only",
       "<w:p>" + Text("a") + FootRef(1) + Text("b") + FootRef(2) + FootRef(1) + "</w:p>", "", "",
       "<div class=\"docpara \">a" + Footnote("1", "one") + "b<span class=\"docfn\" data-mark=\"2\" style=\"float:"
       "footnote\"><div class=\"docpara \">2two a</div><div class=\"docpara \">2two b</div></span>1</div>"},
      {"a custom mark takes no number; the run after it is the mark",
       "<w:p>" + FootRef(3, " w:customMarkFollows=\"1\"") + Text("*") + FootRef(1) + "</w:p>", "", "",
       "<div class=\"docpara \"><span class=\"docfn\" data-mark=\"\" style=\"float:footnote\"><div class=\"docpara \">"
       "* custom</div></span>*" + Footnote("1", "one") + "</div>"},
      {"the settings' format and start",
       "<w:p>" + FootRef(1) + FootRef(2) + "</w:p>",
       "<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/><w:numStart w:val=\"4\"/></w:footnotePr>", "",
       "data-mark=\"iv\""},
      {"the section's before the settings'",
       "<w:p>" + FootRef(1) + "</w:p>", "<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/></w:footnotePr>",
       "<w:footnotePr><w:numFmt w:val=\"upperLetter\"/><w:numStart w:val=\"3\"/></w:footnotePr>",
       "data-mark=\"C\""},
      {"a format that counts otherwise and a start that is no number: decimal from 1",
       "<w:p>" + FootRef(1) + "</w:p>",
       "<w:footnotePr><w:numFmt w:val=\"chicago\"/><w:numStart w:val=\"-2\"/></w:footnotePr>", "",
       "data-mark=\"1\""},
      {"references inside a note write nothing but marks given before",
       "<w:p>" + FootRef(1) + FootRef(4) + "</w:p>", "", "",
       Footnote("1", "one") + "<span class=\"docfn\" data-mark=\"2\" style=\"float:footnote\"><div class=\"docpara \">"
       "2nests</div><div class=\"docpara \">1</div></span></div>"},
      {"a separator and a note that is missing are no notes",
       "<w:p>" + FootRef(0) + FootRef(-1) + FootRef(77) + FootRef(5) + "</w:p>", "", "",
       "<div class=\"docpara \">" + Footnote("1", "five") + "</div>"},
  };
  for (const TCase& c : cases) {
    const std::string html = NotesHtml({c.Body, notes, "", c.Settings, c.Section});
    EXPECT_NE(html.find(c.Expected), std::string::npos) << c.Name << "\n" << html;
    EXPECT_EQ(html.find("SEPARATOR"), std::string::npos) << c.Name;
    EXPECT_EQ(html.find("CONTINUED"), std::string::npos) << c.Name;
  }
}

TEST(DOCXNotes, EndnotesFollowTheBodyInTheOrderOfTheirReferences) {
  const std::string notes = Note("endnote", 1, NoteParagraph("endnote", "first")) +
                            Note("endnote", 2, NoteParagraph("endnote", "second") + "<w:p>" + Text("more") + "</w:p>");
  const std::string body = "<w:p>" + Text("x") + EndRef(2) + Text("y") + EndRef(1) + EndRef(2) + "</w:p>";
  // Word counts endnotes in lower roman unless told otherwise.
  EXPECT_NE(NotesHtml({body, "", notes, "", ""})
                .find("<div class=\"docpara \">xiyiii</div><div class=\"endnotes\" style=\"margin-top:1em\">"
                      "<div class=\"docpara \">isecond</div><div class=\"docpara \">more</div>"
                      "<div class=\"docpara \">iifirst</div></div></div>"),
            std::string::npos)
      << NotesHtml({body, "", notes, "", ""});
  const std::string upper = NotesHtml({body, "", notes, "", "<w:endnotePr><w:numFmt w:val=\"upperLetter\"/></w:endnotePr>"});
  EXPECT_NE(upper.find("<div class=\"docpara \">xAyBA</div>"), std::string::npos) << upper;
  // Note properties without a format (the settings list only the separator notes) keep
  // the roman count; a bullet format counts in decimal.
  const std::string kept =
      NotesHtml({body, "", notes, "<w:endnotePr><w:endnote w:id=\"-1\"/><w:endnote w:id=\"0\"/></w:endnotePr>", ""});
  EXPECT_NE(kept.find("<div class=\"docpara \">xiyiii</div>"), std::string::npos) << kept;
  const std::string bullet = NotesHtml({body, "", notes, "", "<w:endnotePr><w:numFmt w:val=\"bullet\"/></w:endnotePr>"});
  EXPECT_NE(bullet.find("<div class=\"docpara \">x1y21</div>"), std::string::npos) << bullet;
  // Without a notes part the references write nothing.
  EXPECT_NE(NotesHtml({body, "", "", "", ""}).find("<div class=\"docpara \">xy</div></div>"), std::string::npos);
}

// A footnote's paragraphs keep their own formatting, the paragraph's and the runs', and
// its mark stands where its text puts it; both were dropped (the paragraphs were spans).
TEST(DOCXNotes, FootnoteParagraphsKeepTheirFormatting) {
  const std::string notes =
      Note("footnote", 1,
           "<w:p><w:pPr><w:jc w:val=\"right\"/><w:ind w:left=\"720\"/></w:pPr>" +
               WRun("<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/>") +
               WRun("<w:rPr><w:b/></w:rPr><w:t>bold</w:t>") + "</w:p><w:p>" + Text("second") + "</w:p>");
  const std::string html = NotesHtml({"<w:p>" + Text("a") + FootRef(1) + "</w:p>", notes, "", "", ""});
  EXPECT_NE(html.find("<span class=\"docfn\" data-mark=\"1\" style=\"float:footnote\"><div class=\"docpara \" "
                      "style=\"margin-left:36pt;tab-stops:left 48px ;text-align:right;\"><span style=\"vertical-align:"
                      "super;\">1</span><span style=\"font-weight:bold;\">bold</span></div>"
                      "<div class=\"docpara \">second</div></span>"),
            std::string::npos)
      << html;
}

// ECMA-376 17.11.19: eachSect numbers the notes of each section from the start again;
// eachPage and continuous count on (the marks are given before there are pages).
TEST(DOCXNotes, NumberingRestartsInEachSectionWhenAsked) {
  const std::string notes = Note("footnote", 1, NoteParagraph("footnote", "one")) +
                            Note("footnote", 2, NoteParagraph("footnote", "two")) +
                            Note("footnote", 3, NoteParagraph("footnote", "three"));
  const std::string body = "<w:p>" + FootRef(1) + "</w:p><w:p><w:pPr><w:sectPr/></w:pPr>" + FootRef(2) + "</w:p><w:p>" +
                           FootRef(3) + "</w:p>";
  const struct {
    const char* Restart;
    const char* Marks;
  // eachPage: each call starts with a page's first mark, which the pager replaces.
  } cases[] = {{"eachSect", "1 2 1"}, {"eachPage", "1 1 1"}, {"continuous", "1 2 3"}, {"", "1 2 3"}};
  for (const auto& c : cases) {
    const std::string props =
        *c.Restart ? std::string("<w:footnotePr><w:numRestart w:val=\"") + c.Restart + "\"/></w:footnotePr>" : "";
    const std::string html = NotesHtml({body, notes, "", "", props});
    std::string marks;
    for (size_t at = 0; (at = html.find("data-mark=\"", at)) != std::string::npos; at += 11)
      marks += (marks.empty() ? "" : " ") + html.substr(at + 11, html.find('"', at + 11) - at - 11);
    EXPECT_EQ(marks, c.Marks) << c.Restart;
  }
  // The settings' restart holds when the section says nothing.
  const std::string settings = NotesHtml(
      {body, notes, "", "<w:footnotePr><w:numRestart w:val=\"eachSect\"/></w:footnotePr>", ""});
  EXPECT_NE(settings.find(Footnote("1", "three")), std::string::npos) << settings;
}

// Footnotes numbered by page: on paper each note names its marks' list style (and a
// start other than 1) for the pager, which gives the marks once it knows the page, and
// its own mark is a span the pager fills. Endnotes and a browser's notes count on.
TEST(DOCXNotes, FootnotesNumberedByPageLeaveTheirMarksToThePager) {
  const std::string footnotes = Note("footnote", 1, NoteParagraph("footnote", "one")) +
                                Note("footnote", 2, NoteParagraph("footnote", "two"));
  const std::string endnotes = Note("endnote", 1, NoteParagraph("endnote", "last"));
  const std::string body = "<w:p>" + FootRef(1) + FootRef(2) + EndRef(1) + "</w:p>";
  const std::string byPage = "<w:numRestart w:val=\"eachPage\"/>";
  const std::string html = NotesHtml(
      {body, footnotes, endnotes, "", "<w:footnotePr><w:numFmt w:val=\"upperRoman\"/><w:numStart w:val=\"3\"/>" +
                                          byPage + "</w:footnotePr><w:endnotePr>" + byPage + "</w:endnotePr>"});
  EXPECT_NE(html.find("<span class=\"docfn\" data-mark=\"III\" data-page-marks=\"UpperRoman\" data-page-start=\"3\" "
                      "style=\"float:footnote\"><div class=\"docpara \"><span data-note-mark=\"\">IV</span>two</div>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("data-page-marks=\"LowerRoman\""), std::string::npos) << html;
  const std::string decimal = NotesHtml({body, footnotes, "", "", "<w:footnotePr>" + byPage + "</w:footnotePr>"});
  EXPECT_NE(decimal.find("data-mark=\"1\" data-page-marks=\"Decimal\" style="), std::string::npos) << decimal;
  const std::string browser =
      NotesHtml({body, footnotes, "", "", "<w:footnotePr>" + byPage + "</w:footnotePr>"}, true);
  EXPECT_EQ(browser.find("data-page-marks"), std::string::npos) << browser;
  EXPECT_EQ(browser.find("data-note-mark"), std::string::npos) << browser;
}

// For a browser the notes follow the text, footnotes then endnotes, each mark shown once
// where it is referenced and once in front of its note, each a link to the other. A
// browser showed a footnote inline with its mark twice. The paged form is not written.
TEST(DOCXNotes, ForABrowserNotesFollowTheTextWithLinks) {
  const std::string footnotes = Note("footnote", 1, NoteParagraph("footnote", "one")) +
                                Note("footnote", 2, NoteParagraph("footnote", "two"));
  const std::string endnotes = Note("endnote", 1, NoteParagraph("endnote", "last"));
  const std::string body = "<w:p>" + Text("a") + FootRef(2) + Text("b") + EndRef(1) + FootRef(1) + FootRef(2) + "</w:p>";
  std::string css;
  const std::string html = NotesHtml({body, footnotes, endnotes, "", ""}, true, &css);
  EXPECT_NE(html.find("<div class=\"docpara \">a<a href=\"#docfn1\" id=\"docfnref1\">1</a>b"
                      "<a href=\"#docen1\" id=\"docenref1\">i</a><a href=\"#docfn2\" id=\"docfnref2\">2</a>"
                      "<a href=\"#docfn1\">1</a></div>"
                      "<div class=\"footnotes\" style=\"margin-top:1em\"><hr>"
                      "<div id=\"docfn1\"><div class=\"docpara \"><a href=\"#docfnref1\">1</a>two</div></div>"
                      "<div id=\"docfn2\"><div class=\"docpara \"><a href=\"#docfnref2\">2</a>one</div></div></div>"
                      "<div class=\"endnotes\" style=\"margin-top:1em\">"
                      "<div id=\"docen1\"><div class=\"docpara \"><a href=\"#docenref1\">i</a>last</div></div></div></div>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("float:footnote"), std::string::npos);
  EXPECT_EQ(css.find(".docfn"), std::string::npos) << css;
  // The same package for the paged layout keeps its footnotes where they are referenced.
  std::string paged;
  EXPECT_NE(NotesHtml({body, footnotes, endnotes, "", ""}, false, &paged).find(Footnote("1", "two")), std::string::npos);
  EXPECT_NE(paged.find(".docfn:before {content:none} .docfn:after {content:attr(data-mark)}"), std::string::npos);
}

}  // namespace
}  // namespace tests::office
