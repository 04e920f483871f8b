// The drawings of the real documents of the corpus: every PowerPoint 97-2003 file's
// "PowerPoint Document" stream and every Word 97-2003 file's drawings (the table
// stream's OfficeArt content) are read into shapes, and a file that does not open is
// refused with the compound file's damaged-file error. A readable dump of three
// presentations is pinned in tests/data/officeart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/BufferedFileStream.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/officeart/OfficeArtDrawing.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;
using vyk::TOfficeArtShape;
using vyk::TOfficeArtShapes;

std::vector<fs::path> CompoundFiles(const char* Folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(CorpusDir() / Folder)) return files;
  for (const auto& e : fs::directory_iterator(CorpusDir() / Folder))
    if (e.is_regular_file() && ReadFileText(e.path()).substr(0, 4) == "\xD0\xCF\x11\xE0") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Escaped(const platform::String& Text) {
  std::string out;
  for (char16_t c : Text) {
    if (c == u'\r' || c == u'\n')
      out += "\\n";
    else if (c == u'\v')
      out += "\\v";
    else if (c == u'"' || c == u'\\')
      out += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20)
      out += "\\x" + std::to_string(c);
    else
      out += platform::StringToUtf8(std::u16string_view(&c, 1));
  }
  return out;
}

std::string Rect(const vyk::TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom);
}

void DumpShapes(const TOfficeArtShapes& Shapes, int Depth, std::string& Out) {
  for (int32_t i = 0; i < Shapes.Count(); ++i) {
    const TOfficeArtShape* s = Shapes.GetShape(i);
    Out += std::string(2 * Depth, ' ') + "shape " + std::to_string(s->ShapeId) + " type " +
           std::to_string(s->ShapeType) + " anchor " + Rect(s->Anchor);
    if (s->Parent) Out += " child " + Rect(s->ChildAnchor);
    if (s->IsBackground()) Out += " background";
    if (s->ShapeFlags & TOfficeArtShape::kFlagGroup) Out += " group";
    if (!s->Text.empty()) Out += " text \"" + Escaped(s->Text) + "\"";
    Out += "\n";
    if (s->Children) DumpShapes(*s->Children, Depth + 1, Out);
  }
}

int32_t CountShapes(const TOfficeArtShapes& Shapes) {
  int32_t n = Shapes.Count();
  for (int32_t i = 0; i < Shapes.Count(); ++i)
    if (Shapes.GetShape(i)->Children) n += CountShapes(*Shapes.GetShape(i)->Children);
  return n;
}

// The drawings of a presentation as a dump; raises the container's error when it does not open.
std::string PresentationDrawings(const fs::path& File, int32_t& Shapes) {
  platform::TBufferedFileStream input(File, platform::FileMode::OpenRead);
  vyk::TCDFContainer cdf(&input);
  const auto stream = cdf.OpenStream(u"PowerPoint Document");
  std::string dump;
  int32_t drawing = 0;
  vyk::FindOfficeArtDrawings(*stream, stream->Size(), [&](const vyk::TOfficeArtRecordHeader& H) {
    TOfficeArtShapes shapes;
    vyk::ReadOfficeArtDrawing(*stream, H.End, nullptr, vyk::TOfficeArtOwnerKind::okPowerPoint, shapes);
    dump += "drawing " + std::to_string(++drawing) + "\n";
    DumpShapes(shapes, 1, dump);
    Shapes += CountShapes(shapes);
  });
  return dump;
}

uint32_t U32At(const std::vector<uint8_t>& B, size_t At) {
  return At + 4 <= B.size() ? B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<uint32_t>(B[At + 3]) << 24 : 0;
}

// A Word file's drawings: the drawing group, then per drawing a label byte and its container.
int32_t WordDrawings(const fs::path& File) {
  platform::TBufferedFileStream input(File, platform::FileMode::OpenRead);
  vyk::TCDFContainer cdf(&input);
  const auto wordStream = cdf.OpenStream(u"WordDocument");
  const std::vector<uint8_t>& fib = wordStream->Bytes();
  if (vyk::FibBeforeWord97(fib)) return 0;
  // fcDggInfo and lcbDggInfo of FibRgFcLcb97 ([MS-DOC] 2.5.6).
  const uint32_t fc = U32At(fib, 0x22A), lcb = U32At(fib, 0x22E);
  if (lcb == 0) return 0;
  const auto table = cdf.OpenStream(vyk::FibWhichTableStream(fib) ? u"1Table" : u"0Table");
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(fc) + lcb, table->Size());
  table->Seek(fc, platform::SeekOrigin::Beginning);
  vyk::TOfficeArtRecordHeader h;
  if (!vyk::ReadOfficeArtRecordHeader(*table, end, h)) return 0;
  vyk::SkipToEnd(*table, h.End);
  int32_t shapes = 0;
  uint8_t label = 0;
  while (table->Position() < end && vyk::ReadU8(*table, label)) {
    if (!vyk::ReadOfficeArtRecordHeader(*table, end, h)) break;
    if (h.RecType == 0xF002) {
      TOfficeArtShapes drawing;
      vyk::ReadOfficeArtDrawing(*table, h.End, nullptr, vyk::TOfficeArtOwnerKind::okWord, drawing);
      shapes += CountShapes(drawing);
    }
    vyk::SkipToEnd(*table, h.End);
  }
  return shapes;
}

// One row a file: its name and the number of shapes its drawings hold, or "refused"
// and the container's message. The rows are pinned in tests/data/officeart/corpus.txt,
// so that a file that starts to read or to fail shows as a changed row.
std::string CorpusRows(const char* Folder, const std::function<int32_t(const fs::path&)>& Shapes) {
  std::string rows;
  for (const fs::path& file : CompoundFiles(Folder)) {
    SCOPED_TRACE(file.string());
    rows += std::string(Folder) + "/" + file.filename().string() + " ";
    try {
      rows += std::to_string(Shapes(file)) + " shapes\n";
    } catch (const vyk::EHtOfficeFileCorrupted& e) {
      rows += std::string("refused: ") + e.what() + "\n";
    }
  }
  return rows;
}

TEST(OfficeArtCorpus, EveryDrawingOfThePresentationsAndWordDocumentsReadsOrTheFileIsRefused) {
  if (CompoundFiles("ppt").empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const std::string rows = CorpusRows("ppt",
                                      [](const fs::path& File) {
                                        int32_t shapes = 0;
                                        PresentationDrawings(File, shapes);
                                        return shapes;
                                      }) +
                           CorpusRows("doc", WordDrawings);
  const fs::path expected = DataDir() / "officeart" / "corpus.txt";
  if (std::getenv("TESSIVO_WRITE_DUMPS")) WriteFileText(expected, rows);
  EXPECT_EQ(rows, ReadFileText(expected));
}

// Shape ids, types, anchors and texts of three presentations; their texts are words of
// the PDF LibreOffice makes of the same files (scripts/generate/officeart_dump_check.sh).
TEST(OfficeArtCorpus, ThreePresentationsDumpAsPinned) {
  for (const char* name : {"slideshow_text_shapes", "slideshow_with_textbox", "slideshow_bullets"}) {
    SCOPED_TRACE(name);
    const fs::path file = CorpusDir() / "ppt" / (std::string(name) + ".ppt");
    if (!fs::exists(file)) GTEST_SKIP() << "no corpus at " << CorpusDir();
    int32_t shapes = 0;
    const std::string dump = PresentationDrawings(file, shapes);
    const fs::path expected = DataDir() / "officeart" / (std::string(name) + ".txt");
    if (std::getenv("TESSIVO_WRITE_DUMPS")) WriteFileText(expected, dump);
    EXPECT_EQ(dump, ReadFileText(expected));
  }
}

}  // namespace
}  // namespace tests::office
