// Outlook messages on the road to PDF and HTML: every message of the corpus, and a
// message of our own whose body shows a picture of its attachments by content id and a
// remote picture (a tracking pixel) that the road never fetches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htoffice/msg/MessageBuilder.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

TEST(MessageReaderRoad, EveryCorpusMessageConvertsBothWays) {
  const fs::path dir = ::tests::CorpusDir() / "msg";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  const TempDir temp;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const fs::path pdf = temp / "out.pdf", html = temp / "out.html";
    fs::remove(pdf);
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(file), U16(pdf)));
    EXPECT_EQ(QpdfProblems(pdf), "");
    ASSERT_TRUE(ConvertDocumentToHTML(U16(file), U16(html)));
    EXPECT_TRUE(::tests::ReadFileText(html).starts_with("\xEF\xBB\xBF<style>.msg_head, .msg_attachment_head {"));
  }
  EXPECT_EQ(files.size(), 27u);
}

TEST(MessageReaderRoad, PicturesComeFromTheMessageOnly) {
  const std::string png = ::tests::ReadFileText(::tests::DataDir() / "images" / "rgb.png");
  ::tests::office::TMessageBuilder b;
  b.AddString(0, 0x0037, u"Pictures inside");
  const std::string body = "<p>Look: <img src=\"cid:logo\" width=\"40\" height=\"40\"> and "
                           "<img src=\"http://127.0.0.1:9/pixel.gif\" width=\"1\" height=\"1\"></p>";
  b.AddBinary(0, 0x1013, std::vector<uint8_t>(body.begin(), body.end()));
  const int32_t a = b.AddAttachment();
  b.AddString(a, 0x3712, u"logo");
  b.AddBinary(a, 0x3701, std::vector<uint8_t>(png.begin(), png.end()));
  const TempDir temp;
  const std::vector<uint8_t> file = b.Build();
  ::tests::WriteFileText(temp / "pictures.msg", std::string(file.begin(), file.end()));
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(temp / "pictures.msg"), U16(temp / "pictures.pdf")));
  EXPECT_EQ(QpdfProblems(temp / "pictures.pdf"), "");
  EXPECT_EQ(ImageCount(temp / "pictures.pdf"), 1u);
  const std::string text = RunTool("pdftotext -enc UTF-8 '" + (temp / "pictures.pdf").string() + "' -");
  EXPECT_NE(text.find("Pictures inside"), std::string::npos) << text;
  EXPECT_NE(text.find("Look:"), std::string::npos) << text;
}

}  // namespace
}  // namespace tarnel::tests
