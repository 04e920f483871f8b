// The help-file reader: the link table, one topic window of an open help file, and a
// whole help file as its topics in table-of-contents order.
#include "vyk/htoffice/chm/CHMContainer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/chm/CHMBuilder.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/chm/CHMDocument.h"
#include "vyk/htoffice/chm/CHMLinks.h"
#include "vyk/htoffice/chm/StreamClone.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TCHMLinkKind;

// Turns the platform's UTF-16 strings into UTF-8, so that searches can use plain literals and a
// failed check prints readable text.
std::string Utf8(const String& S) { return platform::StringToUtf8(S); }

TEST(CHMLinks, TheLinkTable) {
  struct TCase {
    const char16_t* Href;
    // The topic that holds the link. Its folder is the base for relative names:
    // "./deep/../b.htm?q=1" in guide/intro.htm becomes guide/b.htm?q=1.
    const char16_t* Topic;
    TCHMLinkKind Kind;
    // The whole rewritten href. For clPlain it is only a filler, since the loop doesn't compare
    // it.
    const char16_t* Expected;
  };
  const String chm = u"/docs/help.chm";
  // A name that ends in .htm comes out ending in .chm, and one in .html in .chml, also in the http
  // row of kind clUnchanged. A fragment or query behind the name leaves the extension alone. The
  // help file and the topic are joined by a backslash, while the folders inside the topic's path
  // keep their slashes.
  const TCase cases[] = {
      {u"ms-its:other.chm::/sub/page.htm", u"index.htm", TCHMLinkKind::clOtherFile,
       u"doc?name=/docs/\\other.chm\\sub\\page.chm"},
      {u"page.html#x", u"index.htm", TCHMLinkKind::clTopic, u"doc?name=/docs/help.chm\\page.html#x"},
      {u"page.html", u"index.htm", TCHMLinkKind::clTopic, u"doc?name=/docs/help.chm\\page.chml"},
      {u"guide/a.htm", u"index.htm", TCHMLinkKind::clTopic, u"doc?name=/docs/help.chm\\guide/a.chm"},
      {u"../index.htm", u"guide/intro.htm", TCHMLinkKind::clTopic, u"doc?name=/docs/help.chm\\index.chm"},
      {u"./deep/../b.htm?q=1", u"guide/intro.htm", TCHMLinkKind::clTopic, u"doc?name=/docs/help.chm\\guide/b.htm?q=1"},
      {u"/images/x.htm", u"guide/intro.htm", TCHMLinkKind::clTopic, u"doc?name=/docs/help.chm\\images/x.chm"},
      {u"http://example.org/a.htm", u"index.htm", TCHMLinkKind::clUnchanged, u"http://example.org/a.chm"},
      {u"https://example.org/", u"index.htm", TCHMLinkKind::clUnchanged, u"https://example.org/"},
      {u"#top", u"index.htm", TCHMLinkKind::clUnchanged, u"#top"},
      {u"mailto:help@example.org", u"index.htm", TCHMLinkKind::clUnchanged, u"mailto:help@example.org"},
      // Nothing reaches outside the help file: these are plain text.
      {u"../../etc/passwd.htm", u"guide/intro.htm", TCHMLinkKind::clPlain, u""},
      {u"..", u"index.htm", TCHMLinkKind::clPlain, u""},
      {u"ms-its:../secret.chm::/a.htm", u"index.htm", TCHMLinkKind::clPlain, u""},
      {u"ms-its:C:\\Windows\\help.chm::/a.htm", u"index.htm", TCHMLinkKind::clPlain, u""},
      {u"ms-its:other.chm::/../../x.htm", u"index.htm", TCHMLinkKind::clPlain, u""},
      {u"file:///etc/passwd", u"index.htm", TCHMLinkKind::clPlain, u""},
      {u"javascript:alert(1)", u"index.htm", TCHMLinkKind::clPlain, u""},
      {u"\\\\server\\share\\a.htm", u"index.htm", TCHMLinkKind::clPlain, u""},
      {u"//server/a.htm", u"index.htm", TCHMLinkKind::clPlain, u""},
  };
  for (const TCase& c : cases) {
    const vyk::TCHMLink link = vyk::RewriteCHMLink(c.Href, c.Topic, chm);
    EXPECT_EQ(link.Kind, c.Kind) << Utf8(c.Href);
    if (c.Kind != TCHMLinkKind::clPlain) {
      EXPECT_EQ(Utf8(link.Href), Utf8(c.Expected)) << Utf8(c.Href);
    }
  }
}

// Opens a help file from the test data and loads it, so the topics can be looked up at once. Tests
// that expect links build them from the document's FileName(), because the data folder differs
// between machines.
std::unique_ptr<vyk::TCHMDocument> OpenFixture(const char* Name) {
  const std::filesystem::path path = DataDir() / "office" / "chm" / Name;
  auto* stream = new platform::TFileStream(path, platform::FileMode::OpenRead);
  auto doc = std::make_unique<vyk::TCHMDocument>(stream, true, platform::Utf8ToString(path.string()));
  doc->Load();
  return doc;
}

// Converts one topic the way a viewer would: the document hands out a window, and the container
// reads that window. FileName and LightText are set before the load. The caller keeps Doc alive
// throughout, since the window reads from it.
String ConvertTopic(vyk::TCHMDocument& Doc, std::u16string_view Topic, bool LightText = false) {
  std::unique_ptr<vyk::TStreamClone> window = Doc.TopicStream(Topic);
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value. The return below then stops a missing topic from being dereferenced.
  EXPECT_TRUE(window) << Utf8(String(Topic));
  if (!window) return {};
  vyk::TCHMContainer container;
  container.FileName = Doc.FileName();
  container.LightText = LightText;
  container.LoadFromStream(window.get());
  return container.GetHTML();
}

TEST(CHMContainer, ATopicTakesItsSheetsAndPicturesInAndLosesItsScripts) {
  auto doc = OpenFixture("help.chm");
  const std::string html = Utf8(ConvertTopic(*doc, u"index.htm"));
  // The sheet's text has to follow the opening tag directly, which shows that it was copied in and
  // not merely linked.
  EXPECT_NE(html.find("<style>body { font-family: sans-serif; color: #202020 }"), std::string::npos) << html;
  EXPECT_EQ(html.find("<link"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("scripted"), std::string::npos);
  // Both pictures, the relative and the root-relative name.
  size_t pictures = 0;
  // Counts the occurrences. Each search resumes one character past the last hit, so the loop moves
  // on and ends at npos.
  for (size_t at = html.find("src=\"data:image/bitmap;base64,iVBORw0KGgo"); at != std::string::npos;
       at = html.find("src=\"data:image/bitmap;base64,iVBORw0KGgo", at + 1))
    ++pictures;
  EXPECT_EQ(pictures, 2u);
  const std::string chm = Utf8(doc->FileName());
  // The folder keeps its trailing slash: "/x/help.chm" gives "/x/". The link to the other help
  // file therefore contains a slash and a backslash in a row, as in the first row of the link
  // table.
  const std::string folder = chm.substr(0, chm.rfind('/') + 1);
  EXPECT_NE(html.find("href=\"doc?name=" + chm + "\\guide/intro.chm\""), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"doc?name=" + chm + "\\guide/deep/details.html#x\""), std::string::npos);
  EXPECT_NE(html.find("href=\"doc?name=" + folder + "\\other.chm\\sub\\page.chm\""), std::string::npos);
  EXPECT_NE(html.find("href=\"http://example.org/\""), std::string::npos);
  EXPECT_NE(html.find("href=\"#top\""), std::string::npos);
  EXPECT_NE(html.find("href=\"mailto:help@example.org\""), std::string::npos);
}

TEST(CHMContainer, ATopicInASubFolderResolvesAgainstIt) {
  auto doc = OpenFixture("help.chm");
  const std::string html = Utf8(ConvertTopic(*doc, u"guide/intro.htm"));
  EXPECT_NE(html.find("<style>body {"), std::string::npos) << html;
  // The link must name index at the root of the help file. Without the topic's folder as its base,
  // or with the folder merely put in front, the path would come out differently.
  EXPECT_NE(html.find("href=\"doc?name=" + Utf8(doc->FileName()) + "\\index.chm\""), std::string::npos) << html;
}

TEST(CHMContainer, LightTextPutsItsPreludeBeforeTheDarkSheet) {
  auto doc = OpenFixture("help.chm");
  const std::string html = Utf8(ConvertTopic(*doc, u"index.htm", true));
  EXPECT_NE(html.find("<style>#main {color: #eee} a:link {color:lightsteelblue;}a:link:visited{color:lightsteelblue}"),
            std::string::npos)
      << html;
  // The same colour is found in the sheet when LightText is off, so its absence here shows that
  // the option changes the sheet itself and doesn't only add rules in front.
  EXPECT_EQ(html.find("color: #202020"), std::string::npos);
}

// A window made directly over some bytes has no document behind it. The conversion then gives
// empty HTML without throwing, whereas a plain stream is taken for a whole help file and refused
// if it isn't one.
TEST(CHMContainer, AWindowWithoutAHelpFileStaysEmpty) {
  platform::TMemoryStream bytes(std::vector<uint8_t>{'<', 'p', '>', 'x'});
  vyk::TStreamClone window(&bytes, 0, 4);
  vyk::TCHMContainer container;
  container.LoadFromStream(&window);
  EXPECT_TRUE(container.GetHTML().empty());
}

TEST(CHMContainer, AWholeHelpFileIsItsTopicsInTableOfContentsOrder) {
  vyk::TCHMContainer container;
  container.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "chm" / "help.chm").string()));
  const std::string html = Utf8(container.GetHTML());
  // Each topic becomes a div whose id is its path in the help file. The positions of these divs
  // give the order of the topics.
  const size_t welcome = html.find("<div class=\"part chm_topic\" id=\"index.htm\">"),
               guide = html.find("<div class=\"part chm_topic\" id=\"guide/intro.htm\">"),
               details = html.find("<div class=\"part chm_topic\" id=\"guide/deep/details.html\">"),
               longer = html.find("<div class=\"part chm_topic\" id=\"guide/long.htm\">");
  // A failed search gives npos, the largest size_t. A missing part in the middle would fail the
  // comparison with its successor, but a missing last part would pass as "behind" the others, so
  // the last one gets its own check below.
  ASSERT_NE(welcome, std::string::npos) << html.substr(0, 2000);
  EXPECT_LT(welcome, guide);
  EXPECT_LT(guide, details);
  EXPECT_LT(details, longer);
  EXPECT_NE(longer, std::string::npos);
  // Links between its topics point at their parts; the others keep their form.
  EXPECT_NE(html.find("href=\"#guide/intro.htm\""), std::string::npos);
  EXPECT_NE(html.find("href=\"#index.htm\""), std::string::npos);
  EXPECT_NE(html.find("href=\"#guide/deep/details.html\""), std::string::npos);
  EXPECT_NE(html.find("\\other.chm\\sub\\page.chm\""), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // The topics are joined into one page, so none may bring its own html element along.
  EXPECT_EQ(html.find("<html"), std::string::npos);
}

TEST(CHMContainer, DamagedHelpFilesFailWithTheReadersError) {
  // Nothing at all, a signature with no header behind it, and text without the signature.
  for (const std::string& bytes : std::vector<std::string>{"", "ITSF", "not a help file at all"}) {
    platform::TMemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    vyk::TCHMContainer container;
    EXPECT_THROW(container.LoadFromStream(&in), vyk::EHtOfficeFileCorrupted) << bytes;
  }
  // A help file without topics.
  const std::string empty = BuildCHM({{"/style.css", 0, "p {}"}});
  platform::TMemoryStream in(std::vector<uint8_t>(empty.begin(), empty.end()));
  vyk::TCHMContainer container;
  EXPECT_THROW(container.LoadFromStream(&in), vyk::EHtOfficeFileNoContent);
}

TEST(CHMContainer, ATopicWhoseLZXIsDamagedIsLeftOutAndTheRestConverts) {
  // A topic in the uncompressed section and one in a section whose stream is broken.
  TBitWriter w;
  // The bits come to 1 for the header, 27 for the block header and 80 for the twenty code lengths,
  // 108 in all; Flush fills them up to 112, which is 14 bytes. Twenty codes of length 1 can't form
  // a prefix code, as only two fit.
  Header(w, 0);
  BlockHeader(w, 1, 64);
  for (int i = 0; i < 20; ++i) w.Put(1, 4);
  w.Flush();
  const std::string broken(w.Out.begin(), w.Out.end());
  // The bad topic comes first, so the good one is converted after the failure.
  const std::string toc =
      "<ul><li><object><param name=\"Name\" value=\"Bad\"><param name=\"Local\" value=\"bad.htm\"></object>"
      "<li><object><param name=\"Name\" value=\"Good\"><param name=\"Local\" value=\"good.htm\"></object></ul>";
  std::string system;
  // Four bytes of version, then one record: code 0, length 7 and the seven characters of the
  // contents file's name.
  PutLE(system, 3, 4);
  PutLE(system, 0, 2);
  PutLE(system, 7, 2);
  system += "toc.hhc";
  const std::string file = BuildCHM({{"::DataSpace/NameList", 0, SectionNameList()},
                                     {std::string(kMSCompressed) + "Content", 0, broken},
                                     {std::string(kMSCompressed) + "ControlData", 0, ControlData("LZXC", 1, 2, 1)},
                                     {kResetTableName, 0, ResetTable({0}, 64, broken.size(), 64)},
                                     {"#SYSTEM", 0, system},
                                     {"/toc.hhc", 0, toc},
                                     {"/bad.htm", 1, "", 0, 64},
                                     {"/good.htm", 0, "<html><body><p>good topic</p></body></html>"}});
  platform::TMemoryStream in(std::vector<uint8_t>(file.begin(), file.end()));
  vyk::TCHMContainer container;
  container.LoadFromStream(&in);
  const std::string html = Utf8(container.GetHTML());
  // The damaged topic keeps its part and id, and only the content between the tags is missing.
  EXPECT_NE(html.find("id=\"bad.htm\"></div>"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>good topic</p>"), std::string::npos) << html;
}

}  // namespace
}  // namespace tests::office
