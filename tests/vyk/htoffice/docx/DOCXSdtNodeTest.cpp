// Content controls as sdt divs, and alternative-format chunks handed to the host's
// converter: what the hook receives, what it answers, and the chunk depth around it.
#include "vyk/htoffice/docx/DOCXSdtNode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"

namespace tests::office {
namespace {

// Loads small packages and searches the HTML they produce for the markup of content controls and
// alternative-format chunks. A chunk's relationship id is resolved to a part, whose name and bytes
// go to the process-wide vyk::AltChunkConverter; the text it fills in enters the output only if it
// returns true. THook installs that converter for one test and clears it afterwards, which the
// test without a hook depends on. ChunkHtml supplies the package for the chunk tests, except the
// header one, which builds its own to give the header part separate relationships.
TEST(DOCXSdt, TheDivKeepsIdAndTag) {
  struct TCase {
    std::string Props;
    const char* Open;
  };
  for (const TCase& c : {
           // sd-id is written even when there is no id to put in it, while sd-tag appears only
           // with a w:tag. The expected strings run up to the closing bracket, so the second and
           // third cases also prove that no sd-tag follows.
           TCase{"<w:sdtPr><w:id w:val=\"12\"/><w:tag w:val=\"name\"/></w:sdtPr>",
                 "<div class=\"sdt\" sd-id=\"12\" sd-tag=\"name\">"},
           {"<w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr>", "<div class=\"sdt\" sd-id=\"\">"},
           {"", "<div class=\"sdt\" sd-id=\"\">"},
           // Values from the document cannot close their attribute.
           {"<w:sdtPr><w:id w:val=\"1&quot;&gt;&lt;b\"/><w:tag w:val=\"a&amp;b\"/></w:sdtPr>",
            "<div class=\"sdt\" sd-id=\"1&quot;&gt;&lt;b\" sd-tag=\"a&amp;b\">"},
       }) {
    const std::string html = BodyHtml("<w:sdt>" + c.Props + "<w:sdtContent>" + Para("inside") + "</w:sdtContent></w:sdt>");
    const size_t open = html.find(c.Open);
    ASSERT_NE(open, std::string::npos) << c.Props << " in " << html;
    // The content inside, and the properties write nothing visible.
    const size_t text = html.find("inside", open);
    EXPECT_NE(text, std::string::npos) << html;
    // The first closing tag belongs to the inner paragraph, the second to the control.
    EXPECT_NE(html.find("</div></div>", text), std::string::npos) << html;
    EXPECT_EQ(html.find("name\">x"), std::string::npos);
  }
}

TEST(DOCXSdt, ListsInsideTheControlCloseInsideIt) {
  const std::string numbering =
      "<w:numbering" + kWNs + "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
      "<w:lvlText w:val=\"o\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "</w:numbering>";
  const std::string item = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r>"
                           "<w:t>item</w:t></w:r></w:p>";
  // The same list item stands before, inside and after the control, so a list left open across
  // either edge of the control would show up.
  const std::string html = platform::StringToUtf8(
      LoadDocx(DocxBytes(DocumentPart(item + "<w:sdt><w:sdtContent>" + item + "</w:sdtContent></w:sdt>" + item),
                         {{"word/numbering.xml", numbering}}),
               false)
          ->GetHTML());
  // Each list closes in the element it opened in.
  const size_t open = html.find("<div class=\"sdt\"");
  const size_t close = html.find("</div>", html.find("item", open));
  ASSERT_NE(open, std::string::npos) << html;
  EXPECT_NE(html.find("<ul", open), std::string::npos) << html;
  // The list opened inside must end before the two closing tags that end its item and the control;
  // otherwise the div would close around an open list.
  EXPECT_LT(html.find("</ul>", open), html.find("</div></div>", open)) << html;
  EXPECT_GT(close, open);
  size_t opened = 0, closed = 0;
  // The search text has no closing bracket so that a list tag with attributes counts too; it
  // cannot match an end tag, which has a slash after the bracket.
  for (size_t at = html.find("<ul"); at != std::string::npos; at = html.find("<ul", at + 1)) ++opened;
  for (size_t at = html.find("</ul>"); at != std::string::npos; at = html.find("</ul>", at + 1)) ++closed;
  EXPECT_EQ(opened, closed) << html;
}

// Installs a hook for the lifetime of the object; records what it received.
struct THook {
  explicit THook(std::function<bool(const platform::String&, const vyk::THtBytes&, platform::String&)> F) {
    vyk::AltChunkConverter = std::move(F);
  }
  // Resets to no converter rather than to the previous one, so two of these objects must not
  // overlap. As a destructor it also runs when an ASSERT leaves the test early.
  ~THook() { vyk::AltChunkConverter = nullptr; }
};

// One id for each way a target can turn out: rIdC names a part ChunkHtml stores, rIdX is external,
// and rIdM is internal but has no part behind it. rIdH serves the header test. rIdQ, used below,
// is left out on purpose.
const std::string kChunkRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdC\" Type=\"aFChunk\" Target=\"chunk.html\"/>"
    "<Relationship Id=\"rIdX\" Type=\"aFChunk\" Target=\"http://example.com/x.html\" TargetMode=\"external\"/>"
    "<Relationship Id=\"rIdM\" Type=\"aFChunk\" Target=\"missing.html\"/>"
    "<Relationship Id=\"rIdH\" Type=\"header\" Target=\"header1.xml\"/>"
    "</Relationships>";

std::string ChunkHtml(const std::string& Body) {
  return platform::StringToUtf8(LoadDocx(DocxBytes(DocumentPart(Body), {{"word/_rels/document.xml.rels", kChunkRels},
                                                                        {"word/chunk.html", "<p>chunk</p>"}}),
                                         false)
                                    ->GetHTML());
}

TEST(DOCXAltChunk, NoHookNothing) {
  // The converter is global, so one left behind by another test would make the checks below
  // meaningless.
  ASSERT_FALSE(vyk::AltChunkConverter);
  const std::string html = ChunkHtml(Para("a") + "<w:altChunk r:id=\"rIdC\"/>" + Para("b"));
  EXPECT_EQ(html.find("chunk"), std::string::npos);
  EXPECT_NE(html.find("b</div>"), std::string::npos);
}

TEST(DOCXAltChunk, TheHookReceivesThePartAndAnswersTheMarkup) {
  struct TCall {
    std::string Name;
    std::string Data;
    int32_t Depth;
  };
  std::vector<TCall> calls;
  std::string answer = "<b>converted</b>";
  bool result = true;
  // The lambda refers to calls, answer and result, so they are declared before the hook and
  // outlive it; changing answer or result later changes what the next load gets.
  const THook hook([&](const platform::String& Name, const vyk::THtBytes& Data, platform::String& Html) {
    calls.push_back({platform::StringToUtf8(Name), std::string(Data.begin(), Data.end()), vyk::DocxAltChunkDepth()});
    Html = platform::Utf8ToString(answer);
    return result;
  });
  // Taken as a baseline instead of assuming zero: the hook must see one level more, and the value
  // must be back afterwards.
  const int32_t depth = vyk::DocxAltChunkDepth();
  std::string html = ChunkHtml(Para("a") + "<w:altChunk r:id=\"rIdC\"/>" + Para("b"));
  // The answer goes in as markup, unescaped and without a wrapper, between the two paragraph divs.
  EXPECT_NE(html.find("a</div><b>converted</b><div"), std::string::npos) << html;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Name, "word/chunk.html");
  EXPECT_EQ(calls[0].Data, "<p>chunk</p>");
  EXPECT_EQ(calls[0].Depth, depth + 1);
  EXPECT_EQ(vyk::DocxAltChunkDepth(), depth);
  // External, missing and unknown parts and a chunk without an id: the hook is asked
  // with nothing; an external target is never read.
  calls.clear();
  ChunkHtml("<w:altChunk r:id=\"rIdX\"/><w:altChunk r:id=\"rIdM\"/><w:altChunk r:id=\"rIdQ\"/><w:altChunk/>");
  ASSERT_EQ(calls.size(), 4u);
  for (const TCall& c : calls) EXPECT_EQ(c.Name + c.Data, "");
  // True with an empty text, and false with a text: nothing.
  answer.clear();
  // With an empty answer the whole output must equal that of an empty body, so not even a wrapper
  // remains.
  EXPECT_EQ(ChunkHtml("<w:altChunk r:id=\"rIdC\"/>"), ChunkHtml(""));
  answer = "<b>converted</b>";
  result = false;
  EXPECT_EQ(ChunkHtml("<w:altChunk r:id=\"rIdC\"/>").find("converted"), std::string::npos);
}

TEST(DOCXAltChunk, AHookThatThrowsLeavesTheDepth) {
  const THook hook([](const platform::String&, const vyk::THtBytes&, platform::String&) -> bool {
    // The exception must not escape the load or GetHTML: the chunk is dropped, the paragraphs
    // around it stay, and the depth returns to its old value.
    throw std::runtime_error("hook failed");
  });
  const int32_t depth = vyk::DocxAltChunkDepth();
  const std::string html = ChunkHtml(Para("a") + "<w:altChunk r:id=\"rIdC\"/>" + Para("b"));
  EXPECT_EQ(vyk::DocxAltChunkDepth(), depth);
  EXPECT_NE(html.find("a</div><div"), std::string::npos) << html;
  EXPECT_NE(html.find("b</div>"), std::string::npos);
}

TEST(DOCXAltChunk, AChunkInAHeaderResolvesAgainstTheHeaderPart) {
  std::vector<std::string> names;
  const THook hook([&](const platform::String& Name, const vyk::THtBytes&, platform::String& Html) {
    names.push_back(platform::StringToUtf8(Name));
    // Echoing the part name lets the HTML itself show which part each chunk resolved to.
    Html = u"<i>" + Name + u"</i>";
    return true;
  });
  const std::string header = "<w:hdr" + kWNs + ">" + Para("head") + "<w:altChunk r:id=\"rIdC\"/></w:hdr>";
  // The header reuses the id rIdC for a different target. If ids were looked up in the main part's
  // relationships, both chunks would give word/chunk.html and the first check below would fail.
  const std::string headerRels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdC\" Type=\"aFChunk\" Target=\"headerchunk.html\"/></Relationships>";
  const std::string body = Para("body") + "<w:altChunk r:id=\"rIdC\"/><w:sectPr><w:headerReference w:type=\"default\" "
                                          "r:id=\"rIdH\"/></w:sectPr>";
  const std::string html = platform::StringToUtf8(
      LoadDocx(DocxBytes(DocumentPart(body), {{"word/_rels/document.xml.rels", kChunkRels},
                                              {"word/chunk.html", "main"},
                                              {"word/header1.xml", header},
                                              {"word/_rels/header1.xml.rels", headerRels},
                                              {"word/headerchunk.html", "header"}}),
               false)
          ->GetHTML());
  EXPECT_NE(html.find("<i>word/headerchunk.html</i>"), std::string::npos) << html;
  EXPECT_NE(html.find("<i>word/chunk.html</i>"), std::string::npos) << html;
}

}  // namespace
}  // namespace tests::office
