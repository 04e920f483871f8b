// Helpers of the PDF reader's tests: a recording document that stands in for the real
// one (an object table filled by hand, a reversible stand-in security handler, the
// options and a page list), a document that finds its objects by scanning a whole file
// for "n g obj" (for real files, without their cross-reference tables), readable dumps
// of tokens and objects, and a warning sink that keeps what it receives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vyk/htoffice/pdf/PDFObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"

namespace vyk {
class TOTFFont;
class TPDFDictionary;
class TPDFDocument;
class TPDFPage;
class TPDFStreamObject;
}  // namespace vyk

namespace tests::pdf {

using vyk::THtBytes;

// The PDF manuals installed with this machine's documentation (scripts/setup.sh
// installs their packages), as the page-image benchmark lists them.
inline constexpr const char* kPdfManuals[] = {
    "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
    "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz",     "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
    "/usr/share/doc/bzip2/manual.pdf.gz",
};

// The file's bytes, unpacked when it is gzip-compressed; null when it cannot be read.
std::shared_ptr<const THtBytes> ReadPdfFile(const std::filesystem::path& File);

THtBytes Bytes(std::string_view Text);
std::string Text(std::span<const uint8_t> Bytes);
// The bytes as a hexadecimal string of PDF: "<0A1B>".
std::string HexStringOf(std::string_view Bytes);

// Every token of the text as "kind value", separated by " | ": "number 12 | keyword abc".
std::string DumpTokens(std::string_view Input);
// The object as the writer writes it (no object given: "<none>").
std::string Written(vyk::TPDFObject* Object);

// One object read from the text, with the tokenizer it was read by.
struct TParsed {
  explicit TParsed(std::string_view Source, vyk::IPDFDocument* Document = nullptr);
  ~TParsed();
  THtBytes Data;
  std::unique_ptr<vyk::TPDFTokenizer> Tokenizer;
  std::unique_ptr<vyk::TPDFObject> Object;

  vyk::TPDFDictionary& Dictionary();
  vyk::TPDFStreamObject& Stream();
};

// Objects parsed from text and registered in a document under numbers of their own, for
// fixtures that load several fonts, each with its own streams.
struct TRegisteredObjects {
  explicit TRegisteredObjects(vyk::IPDFDocument& ADocument) : Document(ADocument) {}
  // The object of Text, registered as object Number.
  vyk::TPDFObject* Register(uint32_t Number, std::string_view Text);
  // A stream object holding Data.
  static std::string StreamText(std::string_view Data);
  // Text with the first "From 0 R" of each pair turned into "To 0 R".
  static std::string Renumbered(std::string Text, const std::vector<std::pair<uint32_t, uint32_t>>& FromTo);

  vyk::IPDFDocument& Document;
  std::vector<std::unique_ptr<TParsed>> Parsed;
};

class TTestPDFDocument : public vyk::IPDFDocument {
 public:
  vyk::TPDFObject* GetObjectByNumber(uint32_t Number) override;
  bool HasSecurity() const override { return Security; }
  // Each byte XOR the low byte of the object number plus the generation.
  void DecryptObjectBytes(THtBytes& Data, uint32_t ObjNum, uint32_t GenNum) override;
  bool ReadsImages() const override { return ImagesOption; }
  bool EmbedsImages() const override { return EmbedImagesOption; }
  bool IsSuperseded(int64_t Number, int64_t Location) override;
  vyk::TPDFObject* AddObject(std::unique_ptr<vyk::TPDFObject> Object) override;
  void RegisterObject(uint32_t Number, vyk::TPDFObject* Object) override;
  void RemoveObject(vyk::TPDFObject* Object) override;
  int32_t PageCount() const override { return static_cast<int32_t>(Pages.size()); }
  const vyk::TPDFPage* PageAt(int32_t Index) const override { return Pages[static_cast<size_t>(Index)]; }

  // Parses "n g obj ... endobj" and registers the object under n.
  vyk::TPDFObject* AddParsed(std::string_view Text);
  // The content of the object registered under Number, or null.
  vyk::TPDFObject* Content(uint32_t Number);

  // Lookups raise EHtOfficeFileEncrypted, as a document whose password fails would.
  bool LookupsFail = false;
  bool Security = false;
  bool ImagesOption = true;
  bool EmbedImagesOption = true;
  int32_t Decryptions = 0;
  // Number -> the location its newest cross-reference entry names.
  std::map<int64_t, int64_t> Locations;
  std::vector<const vyk::TPDFPage*> Pages;
  std::map<uint32_t, vyk::TPDFObject*> Table;
  std::vector<std::unique_ptr<vyk::TPDFObject>> Objects;
};

// The objects of a whole file, found as "n g obj" by walking its tokens (stream data
// passed over) and read on first use; a later object of a number wins. What fails to
// read is counted, not raised.
class TPDFScanDocument : public vyk::IPDFDocument {
 public:
  explicit TPDFScanDocument(std::shared_ptr<const THtBytes> Data);
  ~TPDFScanDocument() override;

  vyk::TPDFObject* GetObjectByNumber(uint32_t Number) override;
  bool HasSecurity() const override { return false; }
  void DecryptObjectBytes(THtBytes&, uint32_t, uint32_t) override {}
  bool ReadsImages() const override { return true; }
  bool EmbedsImages() const override { return true; }
  bool IsSuperseded(int64_t, int64_t) override { return false; }
  vyk::TPDFObject* AddObject(std::unique_ptr<vyk::TPDFObject> Object) override;
  void RegisterObject(uint32_t Number, vyk::TPDFObject* Object) override;
  void RemoveObject(vyk::TPDFObject* Object) override;
  int32_t PageCount() const override { return 0; }
  const vyk::TPDFPage* PageAt(int32_t) const override { return nullptr; }

  // Every "n g obj" of the file, in file order: number and offset of n.
  const std::vector<std::pair<uint32_t, size_t>>& Headers() const { return FHeaders; }
  // Parses the object whose header is at Offset, outside the table; null when it fails
  // with the reader's damaged-file error (counted in Failures).
  std::unique_ptr<vyk::TPDFObject> ParseAt(size_t Offset);
  // Reads every object of the file and decodes every stream (object streams expand
  // into the document); answers the streams. DecodedBytes, when given, takes the
  // decoded size of the streams that are not object streams.
  int32_t ReadAll(size_t* DecodedBytes = nullptr);
  // The objects registered: those at file offsets and those of object streams.
  size_t ObjectCount() const { return FTable.size(); }

  int32_t Failures = 0;

 private:
  std::shared_ptr<const THtBytes> FData;
  std::vector<std::pair<uint32_t, size_t>> FHeaders;
  std::map<uint32_t, size_t> FOffsets;
  std::map<uint32_t, vyk::TPDFObject*> FTable;
  std::set<uint32_t> FReading;
  std::vector<std::unique_ptr<vyk::TPDFObject>> FObjects;
  // One tokenizer per level of lookups inside lookups (a Length behind a reference).
  std::vector<std::unique_ptr<vyk::TPDFTokenizer>> FTokenizers;
  size_t FDepth = 0;
};

// The page's svg element as a file of its own: W by H pixels, with the rules the page
// style sheet gives its drawing (no paint unless a path asks, the stroke classes).
std::string StandalonePageSvg(vyk::TPDFDocument& Document, vyk::TPDFPage& Page, int W, int H);

// Keeps what the document sink receives while it lives.
class TWarningLog {
 public:
  TWarningLog();
  ~TWarningLog();
  TWarningLog(const TWarningLog&) = delete;
  TWarningLog& operator=(const TWarningLog&) = delete;

  // The texts in UTF-8, one per line.
  std::string Text() const;
  static std::vector<std::string> Lines;
};

// The font of the first @font-face rule of a style sheet, read back from its WOFF data;
// null without one.
std::unique_ptr<vyk::TOTFFont> FirstRuleFont(const std::u16string& CSS);

}  // namespace tests::pdf
