// Helpers of the PDF writer's tests: text written by a writer or an object, a document
// with one page and fixed dates, a stand-in encryption that shows what it touched, a
// stream that starts far into a file, and the outside tools that check written files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"

namespace platform::graphics {
class TSurface;
}

namespace tarnel::tests {

// 5 March 2024, 14:07:09.
inline constexpr vyk::TDateTime kFixedDate = 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

// What a writer over a fresh memory stream holds after Write (of Doc, when given).
std::string WriterText(const std::function<void(TPdfWrite&)>& Write, TPdfDocument* Doc = nullptr);
// The object as a container writes it (its reference form when it is not direct).
std::string ObjectText(TPdfObject& Object, TPdfDocument* Doc = nullptr);
// The object's own value, also for an indirect one.
std::string ValueText(TPdfObject& Object, TPdfDocument* Doc = nullptr);

// A page of the default size on the document's page tree, made the current page,
// without resources or content (the objects AddPage makes besides the page).
TPdfPage* AddTestPage(TPdfDocument& Doc);
// The whole file with its dates fixed.
std::string SaveText(TPdfDocument& Doc);

// XORs every byte with the low byte of the current object's number plus 0x40, so that
// the tests see which object's key was used; applying it again undoes it.
class TXorEncryption : public TPdfEncryption {
 public:
  const TPdfDocument* Doc = nullptr;
  void EncodeBuffer(const uint8_t* Source, uint8_t* Dest, size_t Len) override;
  static std::string Apply(std::string_view Text, int32_t ObjectNumber);
};
// A document encrypted with it.
std::unique_ptr<TPdfDocument> NewXorDocument();

// A memory stream whose positions start at Base, as if Base bytes came before it.
class TOffsetStream : public platform::TStream {
 public:
  explicit TOffsetStream(int64_t ABase) : FBase(ABase) {}
  size_t Read(void* Buffer, size_t Count) override { return FInner.Read(Buffer, Count); }
  size_t Write(const void* Buffer, size_t Count) override { return FInner.Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, platform::SeekOrigin Origin) override;
  std::string Text() const;

 private:
  int64_t FBase;
  platform::TMemoryStream FInner;
};

// The glyph identifiers of a content stream's hexadecimal strings, in order, the
// ActualText strings of marked content aside.
std::vector<uint16_t> ContentGlyphIds(const std::string& Content);

// Output (both streams) of a command line.
std::string RunTool(const std::string& Command);
// A field of pdfinfo's report ("Pages", "PDF version" ...), its blanks trimmed.
std::string PdfInfoField(const std::filesystem::path& File, std::string_view Field);
// A font pdffonts lists: the name without its subset tag, and its "emb" and "sub" columns;
// whether it is a Type 3 font (glyphs drawn by the file itself, never marked subset).
struct TPdfFontRow {
  std::string Name;
  bool Embedded = false;
  bool Subset = false;
  bool Type3 = false;
};
std::vector<TPdfFontRow> PdfFontRows(const std::filesystem::path& File);
// The fonts pdffonts lists, in its order: the name without its subset tag, then " emb"
// or " not" for an embedded or a referenced font ("Tahoma,Bold emb").
std::vector<std::string> PdfFontList(const std::filesystem::path& File);
// The images pdfimages lists in a PDF file.
size_t ImageCount(const std::filesystem::path& Pdf);
// Empty when qpdf finds nothing wrong, else its report.
std::string QpdfProblems(const std::filesystem::path& File);
// A surface's pixels as rows of RGB bytes; a PNG file's the same way (none when it does
// not read), for comparison with a page pdftoppm rendered.
std::vector<uint8_t> SurfaceRgb(const platform::graphics::TSurface& Surface);
std::vector<uint8_t> PngRgb(const std::filesystem::path& File);

// A Width x Height JPEG picture of Components (1 grey, 3 RGB, 4 CMYK, written with
// Adobe's segment) whose rows Row fills, compressed at quality 95 by libjpeg-turbo;
// Progressive writes a progressive frame.
std::vector<uint8_t> JpegBytes(int Components, int Width, int Height,
                               const std::function<void(int Y, uint8_t* Row)>& Row, bool Progressive = false);

// One entry of a cross-reference stream.
struct TXrefStreamEntry {
  uint64_t Type, Field2, Field3;
};
// The entries of the file's cross-reference stream (the last object before
// "startxref"), with the widths of its "W" array.
// File holds the bytes from position Base on.
std::vector<TXrefStreamEntry> ReadXrefStream(std::string_view File, int& OffsetWidth, int& IndexWidth,
                                             int64_t Base = 0);
// The data of the stream object "N 0 obj" in File, inflated when it is deflated.
std::string StreamData(std::string_view File, int32_t Number);
// The dictionary text of object N ("<<...>>" up to "stream" or "endobj").
std::string ObjectDictionary(std::string_view File, int32_t Number);

}  // namespace tarnel::tests
