// The fuzz entry of the PDF tokenizer and object reader, shared by the libFuzzer target
// and the test that replays its corpus. Header-only so both can compile it without a
// library of their own. Answers the first broken invariant, empty when none: whatever
// the bytes, the tokenizer advances to their end; every object read from them parses
// or raises the reader's damaged-file error; streams decode within their limit (object
// streams expanding into a small document that holds what was read so far); every
// object reads as text and writes back; the landmark searches stay inside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFFilters.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htpdf/PDFWriter.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kPdfObjectFuzzMaxLength = 256 * 1024;

// The objects read so far, by number (the first one of a number wins).
class TPdfFuzzDocument : public vyk::IPDFDocument {
 public:
  vyk::TPDFObject* GetObjectByNumber(uint32_t Number) override {
    const auto it = FTable.find(Number);
    return it == FTable.end() ? nullptr : it->second;
  }
  bool HasSecurity() const override { return false; }
  void DecryptObjectBytes(vyk::THtBytes&, uint32_t, uint32_t) override {}
  bool ReadsImages() const override { return true; }
  bool EmbedsImages() const override { return true; }
  bool IsSuperseded(int64_t, int64_t) override { return false; }
  vyk::TPDFObject* AddObject(std::unique_ptr<vyk::TPDFObject> Object) override {
    FObjects.push_back(std::move(Object));
    return FObjects.back().get();
  }
  void RegisterObject(uint32_t Number, vyk::TPDFObject* Object) override { FTable.emplace(Number, Object); }
  void RemoveObject(vyk::TPDFObject* Object) override {
    for (auto it = FTable.begin(); it != FTable.end();) it = it->second == Object ? FTable.erase(it) : std::next(it);
    for (auto& kept : FObjects)
      if (kept.get() == Object) kept.reset();
  }
  int32_t PageCount() const override { return 0; }
  const vyk::TPDFPage* PageAt(int32_t) const override { return nullptr; }

 private:
  std::map<uint32_t, vyk::TPDFObject*> FTable;
  std::vector<std::unique_ptr<vyk::TPDFObject>> FObjects;
};

inline void PdfFuzzIgnoreWarning(const platform::String&) {}

// Every token to the end of the data: each read moves on, and no more tokens come
// than bytes.
inline std::string PdfTokensForFuzzing(const std::shared_ptr<const vyk::THtBytes>& Data) {
  vyk::TPDFTokenizer t(Data);
  size_t reads = 0;
  for (;;) {
    const size_t before = t.Position();
    bool read = false;
    try {
      read = t.NextToken();
    } catch (const vyk::EHtOfficeFileCorrupted&) {
      read = true;
    }
    if (!read) break;
    if (t.Position() <= before) return "a token read did not move on at " + std::to_string(before);
    if (++reads > Data->size()) return "more tokens than bytes";
    t.ResetHistory();
  }
  if (t.Position() != t.Size()) return "the tokens stop before the end of the data";
  return {};
}

// Reads every object of Data in turn into Document (indirect ones registered by
// number) and answers their contents; what fails to read is passed over. Data must
// outlive the objects: streams read their bytes again from it.
inline std::vector<vyk::TPDFObject*> PdfFuzzReadObjects(const std::shared_ptr<const vyk::THtBytes>& Data,
                                                        vyk::IPDFDocument& Document) {
  std::vector<vyk::TPDFObject*> contents;
  vyk::TPDFTokenizer t(Data);
  try {
    t.NextToken();
  } catch (const vyk::EHtOfficeFileCorrupted&) {
  }
  for (size_t rounds = 0; !t.FEof && rounds <= Data->size() + 1; ++rounds) {
    const size_t before = t.Position();
    t.ResetHistory();
    try {
      std::unique_ptr<vyk::TPDFObject> object = vyk::ParsePDFObject(t, &Document);
      if (object) {
        vyk::TPDFObject* kept = Document.AddObject(std::move(object));
        if (kept->Kind() == vyk::TPDFKind::Indirect) Document.RegisterObject(kept->FObjNum, kept);
        auto* indirect = vyk::PdfCast<vyk::TPDFIndirectObject>(kept);
        if (vyk::TPDFObject* content = indirect ? indirect->Content() : kept) contents.push_back(content);
      }
    } catch (const vyk::EHtOfficeFileCorrupted&) {
    }
    if (t.Position() == before) {
      try {
        t.NextToken();
      } catch (const vyk::EHtOfficeFileCorrupted&) {
      }
    }
  }
  return contents;
}

inline std::string PdfObjectsForFuzzing(const uint8_t* Data, size_t Size) {
  vyk::InitPdfCharClasses();
  const size_t size = std::min(Size, kPdfObjectFuzzMaxLength);
  const auto data = std::make_shared<const vyk::THtBytes>(Data, Data + size);
  const vyk::TPdfWarningProc savedSink = vyk::PdfWarningSink;
  vyk::PdfWarningSink = PdfFuzzIgnoreWarning;
  std::string fault;
  try {
    fault = PdfTokensForFuzzing(data);
    vyk::TPDFTokenizer landmarks(data);
    landmarks.FindHeader();
    if (landmarks.FBase > size) fault = "the header lies past the data";
    if (landmarks.FindStartXRef() && landmarks.Position() > size) fault = "startxref past the data";
    if (landmarks.FindLastTrailer() && landmarks.Position() + 7 > size) fault = "trailer past the data";

    TPdfFuzzDocument document;
    auto tokenizer = std::make_unique<vyk::TPDFTokenizer>(data);
    vyk::TPDFTokenizer& t = *tokenizer;
    try {
      t.NextToken();
    } catch (const vyk::EHtOfficeFileCorrupted&) {
    }
    for (size_t rounds = 0; fault.empty() && !t.FEof; ++rounds) {
      if (rounds > size + 1) {
        fault = "the object reader does not move on";
        break;
      }
      const size_t before = t.Position();
      t.ResetHistory();
      try {
        std::unique_ptr<vyk::TPDFObject> object = vyk::ParsePDFObject(t, &document);
        if (t.FNesting != 0) fault = "the nesting count is left at " + std::to_string(t.FNesting);
        if (object) {
          vyk::TPDFObject* kept = document.AddObject(std::move(object));
          if (kept->Kind() == vyk::TPDFKind::Indirect) document.RegisterObject(kept->FObjNum, kept);
          auto* indirect = vyk::PdfCast<vyk::TPDFIndirectObject>(kept);
          vyk::TPDFObject* content = indirect ? indirect->Content() : kept;
          if (auto* stream = vyk::PdfCast<vyk::TPDFStreamObject>(content)) {
            const size_t limit = 2 * vyk::PdfStreamDataLimit(stream->FData.size());
            if (stream->GetDecodedBytes().size() > limit) fault = "a stream decoded past its limit";
          }
          kept->AsString();
          platform::TMemoryStream out;
          vyk::THtPDFWriter writer(out);
          kept->WriteTo(writer);
        }
      } catch (const vyk::EHtOfficeFileCorrupted&) {
        if (t.FNesting != 0) fault = "the nesting count is left at " + std::to_string(t.FNesting);
      }
      if (t.Position() == before) {
        try {
          t.NextToken();
        } catch (const vyk::EHtOfficeFileCorrupted&) {
        }
      }
    }
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + vyk::DescribeException(e);
  }
  vyk::PdfWarningSink = savedSink;
  return fault;
}

}  // namespace fuzz
