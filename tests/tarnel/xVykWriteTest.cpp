// The driver's writing of its result and its failures: the PDF goes under a temporary
// name beside the destination and replaces it only once whole and worth having, a kill
// of the conversion program leaves the old destination or the new one whole, a failure
// keeps its reason, and a document over the page cap is delivered cut with a notice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ReplacingFile.h"
#include "platform/graphics/Surface.h"
#include "platform/imaging/PixelBudget.h"
#include "tarnel/PdfDateTime.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfPictures.h"
#include "base/xFileUtil.h"
#include "conversion/xWebNotices.h"
#include "platform/rtl/BinaryStream.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& P) { return platform::Utf8ToString(P.string()); }

std::string ReadAll(const fs::path& P) {
  std::ifstream in(P, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporaries a writer left in Folder.
std::vector<std::string> Temporaries(const fs::path& Folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(Folder))
    if (e.path().filename().string().starts_with(".tessivo-")) names.push_back(e.path().filename().string());
  return names;
}

void WriteText(const fs::path& P, const std::string& Text) { ::tests::WriteFileText(P, Text); }

// The trailer's file identifier as written: "[<...><...>]".
std::string PdfTrailerId(const fs::path& P) {
  const std::string bytes = ReadAll(P);
  const size_t at = bytes.rfind("/ID");
  if (at == std::string::npos) return {};
  const size_t open = bytes.find('[', at), close = bytes.find(']', at);
  return open == std::string::npos || close == std::string::npos ? std::string() : bytes.substr(open, close - open + 1);
}

TEST(VykWrite, AReplacingFileReplacesOnlyOnCommit) {
  const TempDir dir;
  const fs::path dest = dir / "out.pdf";
  WriteText(dest, "old content");
  {
    base::TReplacingFile file(U16(dest));
    file.Stream().Write("new", 3);
    EXPECT_EQ(file.Size(), 3);
    EXPECT_EQ(ReadAll(dest), "old content");
    EXPECT_EQ(Temporaries(dir.Path()).size(), 1u);
  }
  // Not committed: the temporary went, the destination stayed.
  EXPECT_EQ(ReadAll(dest), "old content");
  EXPECT_TRUE(Temporaries(dir.Path()).empty());
  {
    base::TReplacingFile file(U16(dest));
    file.Stream().Write("new content", 11);
    file.Commit();
  }
  EXPECT_EQ(ReadAll(dest), "new content");
  EXPECT_TRUE(Temporaries(dir.Path()).empty());
  // A link is followed: the file it names is replaced, the link stays.
  const fs::path target = dir / "target.pdf";
  WriteText(target, "target");
  fs::create_symlink(target, dir / "link.pdf");
  {
    base::TReplacingFile file(U16(dir / "link.pdf"));
    file.Stream().Write("through", 7);
    file.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(ReadAll(target), "through");
  // A folder that does not exist raises.
  EXPECT_THROW(base::TReplacingFile(U16(dir / "none" / "x.pdf")), platform::Exception);
}

TEST(VykWrite, TheNextWriterSweepsTemporariesOfWritersThatEnded) {
  const TempDir dir;
  // A process that ended: a child that exits at once.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string dead = ".tessivo-" + std::to_string(child) + "-7.tmp";
  const std::string alive = ".tessivo-" + std::to_string(getpid()) + "-999999.tmp";
  const std::string other = ".tessivo-notours.tmp";
  for (const std::string& name : {dead, alive, other}) WriteText(dir / name, "partial");
  EXPECT_EQ(base::SweepDeadWriterTemporaries(dir.Path().string() + "/"), 1u);
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_TRUE(fs::exists(dir / alive));
  EXPECT_TRUE(fs::exists(dir / other));
  // A writer into the folder sweeps it too.
  WriteText(dir / dead, "partial");
  { base::TReplacingFile file(U16(dir / "x.pdf")); }
  EXPECT_FALSE(fs::exists(dir / dead));
}

TEST(VykWrite, ATemporaryHeldLockedStaysWhateverItsNameSays) {
  const TempDir dir;
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Named for an ended process, but locked as a live writer holds its temporary: the
  // name's process id may say nothing of the writer (another id's clock, a reused id).
  const fs::path held = dir / (".tessivo-" + std::to_string(child) + "-3.tmp");
  WriteText(held, "partial");
  const int fd = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(base::SweepDeadWriterTemporaries(dir.Path().string() + "/"), 0u);
  EXPECT_TRUE(fs::exists(held));
  close(fd);
  EXPECT_EQ(base::SweepDeadWriterTemporaries(dir.Path().string() + "/"), 1u);
  EXPECT_FALSE(fs::exists(held));
  // A writer's own temporary is locked while it writes, and no longer once committed.
  base::TReplacingFile file(U16(dir / "x.pdf"));
  const int probe = open(file.TemporaryName().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  file.Stream().Write("whole", 5);
  file.Commit();
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
  EXPECT_EQ(ReadAll(dir / "x.pdf"), "whole");
}

TEST(VykWrite, AResultThatIsNoResultLeavesTheDestinationAsItWas) {
  // A document with nothing visible makes a PDF of under 1,000 bytes: before, it was left
  // behind (over an older good file) while the conversion reported failure.
  const TempDir dir;
  WriteText(dir / "empty.html", "<html><body></body></html>");
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "an older file there" : "no file there");
    const fs::path dest = dir / (old ? "kept.pdf" : "none.pdf");
    if (old) WriteText(dest, std::string(5000, 'x'));
    EXPECT_FALSE(HtmlToPdfEntry(U16(dir / "empty.html"), U16(dest)));
    const std::string reason = platform::StringToUtf8(HtmlToPdfFailure());
    EXPECT_NE(reason.find("The PDF holds nothing to show ("), std::string::npos) << reason;
    EXPECT_EQ(fs::exists(dest), old);
    if (old) {
      EXPECT_EQ(ReadAll(dest), std::string(5000, 'x'));
    }
    EXPECT_TRUE(Temporaries(dir.Path()).size() == 0);
  }
  // A result replaces the older file; the reason is cleared.
  WriteText(dir / "text.html", "<html><body><p>Some text to show</p></body></html>");
  EXPECT_TRUE(HtmlToPdfEntry(U16(dir / "text.html"), U16(dir / "kept.pdf")));
  EXPECT_EQ(HtmlToPdfFailure(), u"");
  EXPECT_EQ(QpdfProblems(dir / "kept.pdf"), "");
}

TEST(VykWrite, AFailureKeepsItsReason) {
  const TempDir dir;
  EXPECT_FALSE(HtmlToPdfEntry(U16(dir / "missing.html"), U16(dir / "out.pdf")));
  const std::string reason = platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_NE(reason.find("missing.html"), std::string::npos) << reason;
  EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

std::vector<String>* gNotices = nullptr;
void CollectNotice(std::u16string_view Text, std::u16string_view) {
  if (gNotices) gNotices->emplace_back(Text);
}

TEST(VykWrite, ADocumentOverThePageCapIsDeliveredCutWithANotice) {
  // A page per paragraph over the cap of 10,000 pages: before, the conversion ran to the
  // cap and delivered nothing.
  const TempDir dir;
  std::string html = "<html><head><style>p { page-break-before: always; margin: 0 }</style></head><body>";
  for (int32_t i = 0; i < 10050; ++i) html += "<p>" + std::to_string(i) + "</p>";
  WriteText(dir / "long.html", html + "</body></html>");
  std::vector<String> notices;
  gNotices = &notices;
  const conversion::TNoticeSink saved = conversion::SetNoticeSink(CollectNotice);
  const bool delivered = HtmlToPdfEntry(U16(dir / "long.html"), U16(dir / "long.pdf"));
  conversion::SetNoticeSink(saved);
  gNotices = nullptr;
  ASSERT_TRUE(delivered) << platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_EQ(PdfInfoField(dir / "long.pdf", "Pages"), "10000");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0],
            u"Only part of this document was converted. Paging stopped: the document needs more than 10000 pages "
            u"(page 10000).");
}

TEST(VykWrite, APictureThatDoesNotFitBesideThoseHeldIsLeftOutWithANotice) {
  // Pictures were bounded one by one, not per document: eight 16k x 16k pictures in a
  // 333 KB document took 2.75 GB. With all but a few pixels held, a picture is left out
  // and the result says so.
  const TempDir dir;
  platform::graphics::TSurface surface(40, 30);
  ASSERT_TRUE(surface.WritePng((dir / "p.png").string()));
  WriteText(dir / "in.html", "<html><body><p>Text and a picture</p><img src='p.png'></body></html>");
  const auto convert = [&](const char* Name) {
    std::vector<String> notices;
    gNotices = &notices;
    const conversion::TNoticeSink saved = conversion::SetNoticeSink(CollectNotice);
    EXPECT_TRUE(HtmlToPdfEntry(U16(dir / "in.html"), U16(dir / Name))) << platform::StringToUtf8(HtmlToPdfFailure());
    conversion::SetNoticeSink(saved);
    gNotices = nullptr;
    return notices;
  };
  EXPECT_TRUE(convert("whole.pdf").empty());
  EXPECT_NE(RunTool("pdfimages -list '" + (dir / "whole.pdf").string() + "'").find("image"), std::string::npos);
  std::vector<String> notices;
  {
    const platform::imaging::TPixelHold others(platform::imaging::PicturePixelsLeft() - 100);
    notices = convert("cut.pdf");
  }
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0],
            u"Some pictures of this document are too large to be held with the others, and are left out of the result.");
  EXPECT_EQ(RunTool("pdfimages -list '" + (dir / "cut.pdf").string() + "' | tail -n +3"), "");
}


TEST(VykWrite, ThePagesOfAManualReadTheirSharedFolderUnderItsResourceRoot) {
  // A page in a sub-folder reaching its picture and style sheet through "../": without
  // a root both are refused, with a notice; with the shared folder as the root both are
  // read. A file outside the root stays refused.
  const TempDir dir;
  fs::create_directories(dir / "manual" / "chapter");
  platform::graphics::TSurface surface(40, 30);
  ASSERT_TRUE(surface.WritePng((dir / "manual" / "p.png").string()));
  ASSERT_TRUE(surface.WritePng((dir / "outside.png").string()));
  WriteText(dir / "manual" / "s.css", "p { color: #ff0000 }");
  WriteText(dir / "manual" / "chapter" / "in.html",
            "<html><head><link rel=stylesheet href='../s.css'></head><body><p>Text</p><img src='../p.png'>"
            "<img src='../../outside.png'></body></html>");
  const auto convert = [&](const char* Name) {
    std::vector<String> notices;
    gNotices = &notices;
    const conversion::TNoticeSink saved = conversion::SetNoticeSink(CollectNotice);
    EXPECT_TRUE(HtmlToPdfEntry(U16(dir / "manual" / "chapter" / "in.html"), U16(dir / Name)))
        << platform::StringToUtf8(HtmlToPdfFailure());
    conversion::SetNoticeSink(saved);
    gNotices = nullptr;
    return notices;
  };
  const auto images = [&](const char* Name) {
    // Pictures, not their soft masks.
    return RunTool("pdfimages -list '" + (dir / Name).string() + "' | awk 'NR > 2 && $3 == \"image\"' | wc -l");
  };
  const String notice =
      u"Some files this document refers to lie outside the folders it may read (its own folder, or the resource "
      u"root the conversion names) and are left out of the result.";
  std::vector<String> notices = convert("own.pdf");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], notice);
  EXPECT_EQ(images("own.pdf"), "0\n");
  EXPECT_EQ(RunTool("pdftotext '" + (dir / "own.pdf").string() + "' - | head -1"), "Text\n");
  SetHtmlResourceRoot(U16(dir / "manual"));
  notices = convert("root.pdf");
  SetHtmlResourceRoot(String());
  ASSERT_EQ(notices.size(), 1u);  // outside.png still
  EXPECT_EQ(images("root.pdf"), "1\n");
  // The style sheet's red text.
  EXPECT_NE(RunTool("qpdf --qdf --object-streams=disable '" + (dir / "root.pdf").string() + "' - | grep -a ' rg'")
                .find("1 0 0 rg"),
            std::string::npos);
}

TEST(VykWrite, ABackgroundPictureKeepsItsSizeAndRepeat) {
  // The fill was drawn as one picture stretched over the whole box: contain made a
  // 300 x 120 picture 200 x 250, and a repeated picture showed once.
  const TempDir dir;
  platform::graphics::TSurface wide(300, 120), small(40, 30);
  ASSERT_TRUE(wide.WritePng((dir / "wide.png").string()));
  ASSERT_TRUE(small.WritePng((dir / "small.png").string()));
  WriteText(dir / "in.html",
            "<html><body style='margin:0'>"
            "<div style='width:200px;height:250px;background:url(wide.png) no-repeat;background-size:contain'></div>"
            "<div style='width:200px;height:250px;background:url(wide.png) no-repeat;background-size:cover'></div>"
            "<div style='width:100px;height:30px;background:url(small.png) repeat-x'></div></body></html>");
  ASSERT_TRUE(HtmlToPdfEntry(U16(dir / "in.html"), U16(dir / "out.pdf"))) << platform::StringToUtf8(HtmlToPdfFailure());
  const std::string content =
      RunTool("qpdf --qdf --object-streams=disable '" + (dir / "out.pdf").string() + "' - | grep -a ' cm$'");
  // Contain: the width fits, the ratio stays (200 x 80); cover: the height fits (625 x
  // 250), clipped to the box; repeat-x: three tiles of 40 x 30 across 100 px.
  EXPECT_NE(content.find("200.000000 0.000000 0.000000 80.000000 "), std::string::npos) << content;
  EXPECT_NE(content.find("625.000000 0.000000 0.000000 250.000000 "), std::string::npos) << content;
  size_t tiles = 0;
  for (size_t at = content.find("40.000000 0.000000 0.000000 30.000000 "); at != std::string::npos;
       at = content.find("40.000000 0.000000 0.000000 30.000000 ", at + 1))
    ++tiles;
  EXPECT_EQ(tiles, 3u) << content;
}

TDateTime FixedNow() { return 45000.5; }

TEST(VykWrite, TheSameDocumentGivesTheSameBytes) {
  // Subset tags were random and the file had no identifier: two runs differed in a
  // dozen places besides the dates.
  const TempDir dir;
  WriteText(dir / "in.html",
            "<html><body><h1>Title</h1><p>Some text in <b>bold</b> and <i>italic</i>, and "
            "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.</p></body></html>");
  PdfNowSource = FixedNow;
  const bool first = HtmlToPdfEntry(U16(dir / "in.html"), U16(dir / "a.pdf"));
  const bool second = HtmlToPdfEntry(U16(dir / "in.html"), U16(dir / "b.pdf"));
  PdfNowSource = nullptr;
  ASSERT_TRUE(first && second);
  const std::string a = ReadAll(dir / "a.pdf");
  EXPECT_EQ(a, ReadAll(dir / "b.pdf"));
  // The file carries an identifier, and its fonts subset tags.
  EXPECT_NE(a.find("/ID"), std::string::npos);
  const std::string fonts = RunTool("pdffonts '" + (dir / "a.pdf").string() + "'");
  EXPECT_NE(fonts.find("+TimesNewRoman"), std::string::npos) << fonts;
  // Another date changes the dates only: the identifier leaves the information
  // dictionary out.
  EXPECT_TRUE(HtmlToPdfEntry(U16(dir / "in.html"), U16(dir / "c.pdf")));
  EXPECT_EQ(PdfTrailerId(dir / "c.pdf"), PdfTrailerId(dir / "a.pdf"));
  // Other content, another identifier.
  WriteText(dir / "other.html", "<html><body><p>Other text</p></body></html>");
  EXPECT_TRUE(HtmlToPdfEntry(U16(dir / "other.html"), U16(dir / "d.pdf")));
  EXPECT_NE(PdfTrailerId(dir / "d.pdf"), PdfTrailerId(dir / "a.pdf"));
}

TEST(VykWrite, ACutJpegIsCompressedAnewFromWhatDecodes) {
  // A cut picture went into the PDF as it was, and qpdf warned of its data.
  const std::vector<uint8_t> whole = JpegBytes(3, 64, 48, [](int Y, uint8_t* Row) {
    for (int x = 0; x < 64; ++x) Row[3 * x] = uint8_t(x * 4), Row[3 * x + 1] = uint8_t(Y * 5), Row[3 * x + 2] = 90;
  });
  ASSERT_GT(whole.size(), 400u);
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(whole.size() * 2 / 3));
  TPdfJpegPicture kept, redone;
  ASSERT_TRUE(kept.LoadFromBytes(whole));
  ASSERT_TRUE(redone.LoadFromBytes(cut));
  // A whole picture keeps its bytes; the cut one is compressed anew, whole and of its size.
  EXPECT_EQ(kept.Bytes(), whole);
  const std::vector<uint8_t> anew = redone.Bytes();
  ASSERT_FALSE(anew.empty());
  EXPECT_NE(anew, cut);
  EXPECT_EQ(anew[anew.size() - 2], 0xFF);
  EXPECT_EQ(anew[anew.size() - 1], 0xD9);
  TPdfJpegPicture again;
  ASSERT_TRUE(again.LoadFromBytes(anew));
  EXPECT_EQ(again.Width(), 64);
  EXPECT_EQ(again.Height(), 48);
  // Bytes that are no picture at all are still refused; a header alone, cut before any
  // scan, is left out.
  TPdfJpegPicture none;
  EXPECT_FALSE(none.LoadFromBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + 20)));
  // Through the driver: the PDF holds a JPEG that qpdf reads without a warning.
  const TempDir dir;
  ::tests::WriteFileText(dir / "cut.jpg", std::string_view(reinterpret_cast<const char*>(cut.data()), cut.size()));
  WriteText(dir / "in.html", "<html><body><p>A cut picture</p><img src='cut.jpg' width=64 height=48></body></html>");
  ASSERT_TRUE(HtmlToPdfEntry(U16(dir / "in.html"), U16(dir / "out.pdf"))) << platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_EQ(QpdfProblems(dir / "out.pdf"), "");
  EXPECT_NE(RunTool("pdfimages -list '" + (dir / "out.pdf").string() + "'").find("jpeg"), std::string::npos);
}

#ifdef HTML_TO_PDF_PROGRAM
pid_t StartProgram(const std::vector<std::string>& Args) {
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

TEST(VykWrite, AKillDuringTheWriteLeavesTheOldOrTheNewFileWhole) {
  // Before, 7 of 10 kills during the write left a 0-byte or cut PDF, and 8 of 10
  // destroyed a good PDF that was already there.
  const TempDir dir;
  std::string html = "<html><body>";
  for (int32_t i = 0; i < 6000; ++i)
    html += "<p>Paragraph " + std::to_string(i) + " with words enough to fill a line or two of the page.</p>";
  WriteText(dir / "in.html", html + "</body></html>");
  const fs::path dest = dir / "out.pdf";
  const auto convert = [&] {
    const pid_t pid = StartProgram({HTML_TO_PDF_PROGRAM, (dir / "in.html").string(), dest.string()});
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  // The shorter of two runs: the first pays for cold caches, and kills timed by it alone
  // could all fall after the end of the warm runs that follow.
  std::chrono::milliseconds whole{0};
  for (int32_t run = 0; run < 2; ++run) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(convert());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    whole = run == 0 ? took : std::min(whole, took);
  }
  const std::string good = ReadAll(dest);
  ASSERT_EQ(QpdfProblems(dest), "");
  const std::string pages = PdfInfoField(dest, "Pages");
  // The write is the last part of a run: the kills fall from early in a run to past its
  // end, the first one early enough to land inside the run on a loaded machine too.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int64_t> at(whole.count() / 2, whole.count() * 11 / 10);
  int32_t killed = 0, replaced = 0;
  for (int32_t round = 0; round < 10; ++round) {
    const pid_t pid = StartProgram({HTML_TO_PDF_PROGRAM, (dir / "in.html").string(), dest.string()});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(round == 0 ? whole.count() / 4 : at(random)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) ++killed;
    const std::string now = ReadAll(dest);
    if (now == good) continue;
    // Not the old file: the new one, whole.
    ++replaced;
    EXPECT_EQ(QpdfProblems(dest), "") << "round " << round;
    EXPECT_EQ(PdfInfoField(dest, "Pages"), pages) << "round " << round;
  }
  EXPECT_GT(killed, 0);
  // A kill leaves its temporary; the next run sweeps it.
  ASSERT_TRUE(convert());
  EXPECT_TRUE(Temporaries(dir.Path()).empty());
  EXPECT_EQ(QpdfProblems(dest), "");
  RecordProperty("killed", killed);
  RecordProperty("replaced", replaced);
}
#endif

}  // namespace
}  // namespace tarnel::tests
