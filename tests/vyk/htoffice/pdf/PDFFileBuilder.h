// Small PDF files written by hand for the document tests: objects at known offsets, a
// classic cross-reference table or one written as the test wants it, the trailer and
// startxref. Offsets count from the header, as the reader counts them.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "vyk/htoffice/pdf/PDFDocument.h"

namespace tests::pdf {

class TPdfFileBuilder {
 public:
  explicit TPdfFileBuilder(std::string_view Junk = {}) : Data(Junk) {
    Base = Data.size();
    Data += "%PDF-1.7\n";
  }

  size_t Here() const { return Data.size() - Base; }

  // "N 0 obj", the body, "endobj"; the offset is kept for the table.
  TPdfFileBuilder& Obj(int N, std::string_view Body) {
    Offsets[N] = Here();
    Data += std::to_string(N) + " 0 obj\n" + std::string(Body) + "\nendobj\n";
    return *this;
  }

  // A stream object whose Length is right; Dictionary is what goes between << and >>
  // besides it.
  TPdfFileBuilder& Stream(int N, std::string_view Dictionary, std::string_view Bytes) {
    return Obj(N, "<< " + std::string(Dictionary) + " /Length " + std::to_string(Bytes.size()) + " >>\nstream\n" +
                      std::string(Bytes) + "\nendstream");
  }

  // One table entry: 20 bytes with CR LF, 19 with a lone LF.
  static std::string Entry(size_t Offset, bool InUse, bool Short = false) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu %05d %c", Offset, InUse ? 0 : 65535, InUse ? 'n' : 'f');
    return std::string(line) + (Short ? "\n" : "\r\n");
  }

  // A table of objects 0 to Size - 1 (those not written are free) with its trailer;
  // answers the table's offset.
  size_t XRef(int Size, std::string_view Trailer, bool Short = false) {
    const size_t at = Here();
    Data += "xref\n0 " + std::to_string(Size) + "\n";
    for (int n = 0; n < Size; ++n) {
      const auto it = Offsets.find(n);
      Data += it == Offsets.end() ? Entry(0, false, Short) : Entry(it->second, true, Short);
    }
    Data += "trailer\n<< /Size " + std::to_string(Size) + " " + std::string(Trailer) + " >>\n";
    return at;
  }

  TPdfFileBuilder& StartXRef(size_t Offset) {
    Data += "startxref\n" + std::to_string(Offset) + "\n%%EOF\n";
    return *this;
  }

  // The table over every object written (numbers 0 to the highest), Root 1 0 R.
  std::string Finish(std::string_view TrailerExtra = {}) {
    const int size = Offsets.empty() ? 1 : Offsets.rbegin()->first + 1;
    StartXRef(XRef(size, "/Root 1 0 R " + std::string(TrailerExtra)));
    return Data;
  }

  std::string Data;
  size_t Base = 0;
  std::map<int, size_t> Offsets;
};

// The document read from the file's bytes.
inline std::unique_ptr<vyk::TPDFDocument> OpenPdf(const std::string& File) {
  auto document = std::make_unique<vyk::TPDFDocument>();
  document->LoadFromBytes(vyk::THtBytes(File.begin(), File.end()));
  return document;
}

// A catalog (1), a page tree root (2) and the pages given as dictionary bodies (3 on),
// each with Parent 2 0 R added.
inline std::string SimplePdf(std::initializer_list<std::string_view> Pages, std::string_view CatalogExtra = {}) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R " + std::string(CatalogExtra) + " >>");
  std::string kids;
  int n = 3;
  for (size_t i = 0; i < Pages.size(); ++i) kids += std::to_string(n + static_cast<int>(i)) + " 0 R ";
  b.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages.size()) + " >>");
  for (std::string_view page : Pages) b.Obj(n++, "<< /Type /Page /Parent 2 0 R " + std::string(page) + " >>");
  return b.Finish();
}

}  // namespace tests::pdf
