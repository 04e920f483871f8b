/*
 * Lets the PDF writer's tests look at its output in three ways: as the text of one object or page,
 * as the bytes of a saved file, and through outside programs. The tool helpers go through RunTool
 * and parse its merged output, so a failed command reaches them as text. The byte readers build on
 * each other: StreamData needs ObjectDictionary, which needs ObjectStart, and ReadXrefStream uses
 * StreamData after finding its object from the end of the file. They search plain text, tied to
 * the writer's exact spacing and line ends, and throw when a piece is not found.
 */
#include "tests/tarnel/PdfTestSupport.h"

#include <regex>
#include <sstream>

#include <jpeglib.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>

#include "platform/graphics/Surface.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfXref.h"

namespace tarnel::tests {

std::string WriterText(const std::function<void(TPdfWrite&)>& Write, TPdfDocument* Doc) {
  platform::TMemoryStream stream;
  TPdfWrite writer(Doc, &stream);
  Write(writer);
  return writer.ToPDFString();
}

std::string ObjectText(TPdfObject& Object, TPdfDocument* Doc) {
  return WriterText([&](TPdfWrite& W) { Object.WriteTo(W); }, Doc);
}

std::string ValueText(TPdfObject& Object, TPdfDocument* Doc) {
  return WriterText([&](TPdfWrite& W) { Object.WriteDirectValue(W); }, Doc);
}

TPdfPage* AddTestPage(TPdfDocument& Doc) {
  // The page goes into the cross-reference table before it is linked into the page tree; the raw
  // pointer is used from here on, since the unique_ptr is given away.
  TPdfPage* page = Doc.Xref()->Add(std::make_unique<TPdfPage>(&Doc));
  page->AddItem("Type", std::string_view("Page"));
  page->AddItem("Parent", Doc.CurrentPages());
  page->Add("Resources", std::make_unique<TPdfDictionary>(Doc.Xref()));
  AddPageKid(Doc.CurrentPages(), page);
  Doc.Canvas()->SetPage(page);
  return page;
}

std::string SaveText(TPdfDocument& Doc) {
  // The creation date and the save date are both pinned, so that the clock does not show in the
  // file.
  Doc.Info()->SetCreationDate(kFixedDate);
  platform::TMemoryStream stream;
  Doc.SaveToStream(stream, kFixedDate);
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

void TXorEncryption::EncodeBuffer(const uint8_t* Source, uint8_t* Dest, size_t Len) {
  // The sum is cut to its low byte: object 5 gives key 0x45, object 192 gives 0 and leaves the
  // bytes as they are. Apply must keep the same formula, as tests use it to work out the expected
  // bytes.
  const auto key = static_cast<uint8_t>(Doc->CurrentObjectNumber() + 0x40);
  for (size_t i = 0; i < Len; ++i) Dest[i] = Source[i] ^ key;
}

std::string TXorEncryption::Apply(std::string_view Text, int32_t ObjectNumber) {
  std::string out(Text);
  for (char& c : out) c = static_cast<char>(c ^ static_cast<char>(ObjectNumber + 0x40));
  return out;
}

std::unique_ptr<TPdfDocument> NewXorDocument() {
  auto encryption = std::make_unique<TXorEncryption>();
  // The document takes the encryption in its constructor, but the encryption needs the document's
  // address. This pointer, kept across the move, closes the circle; Doc must be set before
  // anything is encoded. The underscore is needed because xor is an operator word in C++.
  TXorEncryption* xor_ = encryption.get();
  auto doc = std::make_unique<TPdfDocument>(false, 0, false, std::move(encryption));
  xor_->Doc = doc.get();
  return doc;
}

int64_t TOffsetStream::Seek(int64_t Offset, platform::SeekOrigin Origin) {
  // Only absolute positions carry the base; the other origins are relative already. With a base of
  // 1000, seeking to 1010 from the beginning goes to 10 in the inner stream and reports 1010.
  if (Origin == platform::SeekOrigin::Beginning) Offset -= FBase;
  return FInner.Seek(Offset, Origin) + FBase;
}

std::string TOffsetStream::Text() const { return std::string(FInner.Bytes().begin(), FInner.Bytes().end()); }

std::vector<uint16_t> ContentGlyphIds(const std::string& Content) {
  std::vector<uint16_t> ids;
  // The lookahead rejects a string closed by a dictionary's own brackets, as in
  // <</ActualText<FEFF0644>>>, while <00440045> passes and gives the glyphs 0x44 and 0x45.
  const std::regex hex("<([0-9A-Fa-f]+)>(?!>)");
  for (auto it = std::sregex_iterator(Content.begin(), Content.end(), hex); it != std::sregex_iterator(); ++it) {
    const std::string digits = (*it)[1];
    if (digits.starts_with("FEFF") || digits.starts_with("feff")) continue;
    for (size_t i = 0; i + 4 <= digits.size(); i += 4)
      ids.push_back(static_cast<uint16_t>(std::stoul(digits.substr(i, 4), nullptr, 16)));
  }
  return ids;
}

std::string RunTool(const std::string& Command) {
  std::string out;
  FILE* pipe = popen((Command + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot run " + Command;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // QpdfProblems looks for these words, so their wording must stay in step with it.
  if (status != 0) out += "\nexit status " + std::to_string(status);
  return out;
}

// Counts rows with "image" as a word of its own between blanks; a soft mask's row, listed as
// smask, is not counted.
size_t ImageCount(const std::filesystem::path& Pdf) {
  std::istringstream list(RunTool("pdfimages -list '" + Pdf.string() + "'"));
  size_t count = 0;
  for (std::string row; std::getline(list, row);)
    if (row.find(" image ") != std::string::npos) ++count;
  return count;
}

std::vector<uint8_t> SurfaceRgb(const platform::graphics::TSurface& Surface) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(Surface.Width()) * Surface.Height() * 3);
  for (int32_t y = 0; y < Surface.Height(); ++y)
    for (int32_t x = 0; x < Surface.Width(); ++x) {
      const uint32_t px = Surface.Pixel(x, y);
      // Each cast keeps the low byte after the shift, dropping the top one: 0x00112233 becomes 11,
      // 22, 33.
      rgb.insert(rgb.end(), {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)});
    }
  return rgb;
}

std::vector<uint8_t> PngRgb(const std::filesystem::path& File) {
  const auto surface = platform::graphics::TSurface::ReadPng(File.string());
  return surface ? SurfaceRgb(*surface) : std::vector<uint8_t>();
}

std::string QpdfProblems(const std::filesystem::path& File) {
  const std::string report = RunTool("qpdf --check '" + File.string() + "'");
  if (report.find("No syntax or stream encoding errors found") != std::string::npos &&
      report.find("WARNING") == std::string::npos && report.find("exit status") == std::string::npos)
    return {};
  return report;
}

std::vector<TPdfFontRow> PdfFontRows(const std::filesystem::path& File) {
  std::istringstream report(RunTool("pdffonts '" + File.string() + "'"));
  std::vector<TPdfFontRow> fonts;
  std::string line;
  for (int n = 0; std::getline(report, line); ++n) {
    // Two heading lines; then name, type (one or two words), encoding, emb, sub, uni, object.
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // poppler's warnings ("Syntax Warning: ...") come on standard error, between the rows.
    if (line.starts_with("Syntax ")) {
      // Undoes the loop's increment, so that a warning before the headings does not use up one of
      // the two skipped lines.
      --n;
      continue;
    }
    if (n < 2 || words.size() < 7) continue;
    TPdfFontRow row;
    row.Name = words[0];
    if (row.Name.size() > 7 && row.Name[6] == '+') row.Name = row.Name.substr(7);
    // Counted from the end, because the type may be one word or two. The object takes the last two
    // words: in "Arial TrueType WinAnsi yes no yes 8 0" the eight words put emb at index 3 and sub
    // at 4.
    row.Embedded = words[words.size() - 5] == "yes";
    row.Subset = words[words.size() - 4] == "yes";
    row.Type3 = words[1] == "Type" && words[2] == "3";
    fonts.push_back(std::move(row));
  }
  return fonts;
}

std::vector<std::string> PdfFontList(const std::filesystem::path& File) {
  std::vector<std::string> fonts;
  for (const TPdfFontRow& row : PdfFontRows(File)) fonts.push_back(row.Name + (row.Embedded ? " emb" : " not"));
  return fonts;
}

std::string PdfInfoField(const std::filesystem::path& File, std::string_view Field) {
  const std::string report = RunTool("TZ=UTC pdfinfo -isodates '" + File.string() + "'");
  const std::string key = "\n" + std::string(Field) + ":";
  const size_t at = ("\n" + report).find(key);
  if (at == std::string::npos) return "<no " + std::string(Field) + " in " + report + ">";
  // The position was found in the report with a line break put in front, which lets the first line
  // match too; the 1 takes that break off again. For "Pages: 2" it gives 0 + 7 - 1 = 6, the blank
  // after the colon.
  size_t from = at + key.size() - 1;
  while (from < report.size() && report[from] == ' ') ++from;
  return report.substr(from, report.find('\n', from) - from);
}

namespace {

size_t ObjectStart(std::string_view File, int32_t Number) {
  const std::string head = std::to_string(Number) + " 0 obj\n";
  // The leading line break keeps object 2 from being found inside "12 0 obj".
  size_t at = File.find("\n" + head);
  if (at == std::string_view::npos) throw std::runtime_error("no object " + std::to_string(Number));
  return at + 1 + head.size();
}

std::string Inflate(std::string_view Data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = static_cast<uInt>(Data.size());
  std::string out;
  char buffer[65536];
  int result;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (result == Z_OK);
  // Released before the check, so that the throw does not leak zlib's state. Truncated data ends
  // the loop with another code than Z_STREAM_END and is reported too.
  inflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("bad deflated data");
  return out;
}

int64_t NumberAfter(std::string_view Text, std::string_view Key) {
  const size_t at = Text.find(Key);
  if (at == std::string_view::npos) throw std::runtime_error("no " + std::string(Key));
  return std::stoll(std::string(Text.substr(at + Key.size(), 20)));
}

}  // namespace

std::string ObjectDictionary(std::string_view File, int32_t Number) {
  const size_t start = ObjectStart(File, Number);
  // Whichever comes first ends the dictionary. For an object without a stream, the next "stream"
  // belongs to a later object and lies beyond this one's endobj; a search that finds nothing gives
  // npos, the largest value, and loses.
  const size_t end = std::min(File.find("\nstream\n", start), File.find("\nendobj", start));
  return std::string(File.substr(start, end - start));
}

std::string StreamData(std::string_view File, int32_t Number) {
  const std::string dictionary = ObjectDictionary(File, Number);
  // The 8 is the length of "\nstream\n". The data's end comes from /Length, which must be a direct
  // number, since binary data could hold any end marker by chance.
  const size_t data = ObjectStart(File, Number) + dictionary.size() + 8;
  const std::string_view raw = File.substr(data, static_cast<size_t>(NumberAfter(dictionary, "/Length ")));
  return dictionary.find("/Filter/FlateDecode") != std::string::npos ? Inflate(raw) : std::string(raw);
}

namespace {

struct TJpegError {
  // Must stay the first member: the error handler casts libjpeg's pointer to it back to the whole
  // struct.
  jpeg_error_mgr Manager;
  jmp_buf Jump;
};

}  // namespace

std::vector<uint8_t> JpegBytes(int Components, int Width, int Height,
                               const std::function<void(int Y, uint8_t* Row)>& Row, bool Progressive) {
  jpeg_compress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  // libjpeg's own handler ends the process. This one jumps back to setjmp, which then skips the
  // compression, and the result stays empty.
  error.Manager.error_exit = [](j_common_ptr I) { longjmp(reinterpret_cast<TJpegError*>(I->err)->Jump, 1); };
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> out;
  std::vector<uint8_t> row(static_cast<size_t>(Width * Components));
  jpeg_create_compress(&info);
  if (setjmp(error.Jump) == 0) {
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(Width);
    info.image_height = static_cast<JDIMENSION>(Height);
    info.input_components = Components;
    info.in_color_space = Components == 1 ? JCS_GRAYSCALE : Components == 3 ? JCS_RGB : JCS_CMYK;
    // Reads in_color_space, so that is set before; quality and progression come after, as the
    // defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (Progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      Row(static_cast<int>(info.next_scanline), row.data());
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // Copied only after finishing, when libjpeg has stored the final buffer and size; the buffer
    // is malloc's and is freed below.
    out.assign(buffer, buffer + size);
  }
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

std::vector<TXrefStreamEntry> ReadXrefStream(std::string_view File, int& OffsetWidth, int& IndexWidth, int64_t Base) {
  const size_t startxref = File.rfind("startxref\n");
  const int64_t offset = NumberAfter(File.substr(startxref), "startxref\n");
  const std::string_view at = File.substr(static_cast<size_t>(offset - Base));
  const int32_t number = static_cast<int32_t>(std::stol(std::string(at.substr(0, at.find(' ')))));
  const std::string dictionary = ObjectDictionary(File, number);
  const size_t w = dictionary.find("/W[1 ");
  if (w == std::string::npos) throw std::runtime_error("no W");
  // Both widths are read as single digits: in "/W[1 4 2]" they stand 5 and 7 characters after the
  // slash.
  OffsetWidth = dictionary[w + 5] - '0';
  IndexWidth = dictionary[w + 7] - '0';
  const std::string data = StreamData(File, number);
  const size_t width = static_cast<size_t>(1 + OffsetWidth + IndexWidth);
  std::vector<TXrefStreamEntry> entries;
  auto field = [&](size_t from, int bytes) {
    uint64_t value = 0;
    // Big-endian: the bytes 01 2C give 1 * 256 + 44 = 300.
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<uint8_t>(data[from + static_cast<size_t>(i)]);
    return value;
  };
  // With widths 4 and 2 a row takes 7 bytes: the type at 0, the second field at 1 and the third at
  // 5. An incomplete last row is left out.
  for (size_t row = 0; row + width <= data.size(); row += width)
    entries.push_back(
        {field(row, 1), field(row + 1, OffsetWidth), field(row + 1 + static_cast<size_t>(OffsetWidth), IndexWidth)});
  return entries;
}

}  // namespace tarnel::tests
