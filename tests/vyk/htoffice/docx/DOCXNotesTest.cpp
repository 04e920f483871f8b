// Footnotes and endnotes: a footnote is written where it is referenced, as a span the
// paged layout moves to the page's foot, its mark numbered as the note properties ask;
// an endnote reference writes its mark and the endnotes follow the body. Separators are
// no notes, a note referenced twice is written once, notes do not nest.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"

namespace tests::office {
namespace {

const std::string kRt = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Run(const std::string& Inner) { return "<w:r>" + Inner + "</w:r>"; }
std::string Text(const std::string& T) { return Run("<w:t xml:space=\"preserve\">" + T + "</w:t>"); }
std::string FootRef(int Id, const std::string& Extra = "") {
  return Run("<w:footnoteReference w:id=\"" + std::to_string(Id) + "\"" + Extra + "/>");
}
std::string EndRef(int Id) { return Run("<w:endnoteReference w:id=\"" + std::to_string(Id) + "\"/>"); }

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
  return "<w:p>" + Run("<w:" + Kind + "Ref/>") + Text(T) + "</w:p>";
}

struct TNotesPackage {
  std::string Body;
  std::string Footnotes;
  std::string Endnotes;
  std::string Settings;
  std::string SectionProps;
};

// The HTML of the package: the body, its notes parts named by the main part's
// relationships, the settings.
std::string NotesHtml(const TNotesPackage& P) {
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
  const std::string html =
      platform::StringToUtf8(LoadDocx(DocxBytes(DocumentPart(body), extra), false)->GetHTML());
  std::string out = html.substr(std::min(html.find("<div class=\"docbody"), html.size()));
  for (size_t at; (at = out.find("&#8203;")) != std::string::npos;) out.erase(at, 7);
  return out;
}

std::string Footnote(const std::string& Mark, const std::string& Text) {
  return "<span class=\"docfn\" data-mark=\"" + Mark + "\" style=\"float:footnote\"><span class=\"docpara\">" + Text +
         "</span></span>";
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
       "footnote\"><span class=\"docpara\">two a</span><br><span class=\"docpara\">two b</span></span>1</div>"},
      {"a custom mark takes no number; the run after it is the mark",
       "<w:p>" + FootRef(3, " w:customMarkFollows=\"1\"") + Text("*") + FootRef(1) + "</w:p>", "", "",
       "<div class=\"docpara \"><span class=\"docfn\" data-mark=\"\" style=\"float:footnote\"><span class=\"docpara\">"
       "* custom</span></span>*" + Footnote("1", "one") + "</div>"},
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
       Footnote("1", "one") + "<span class=\"docfn\" data-mark=\"2\" style=\"float:footnote\"><span class=\"docpara\">"
       "nests</span><br><span class=\"docpara\">1</span></span></div>"},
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
  // Without a notes part the references write nothing.
  EXPECT_NE(NotesHtml({body, "", "", "", ""}).find("<div class=\"docpara \">xy</div></div>"), std::string::npos);
}

}  // namespace
}  // namespace tests::office
