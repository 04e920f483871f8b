// TPDFStreamObject: a stream dictionary and its bytes (ISO 32000-1, 7.3.8). It reads
// its bytes after the keyword stream, decodes them once on first use (decryption, the
// standard filters, the predictor), expands an object stream into the document, and
// writes itself back, compressing large unfiltered data. Image filters (DCT, JPX,
// CCITT, JBIG2) leave their data for the image decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TPDFCMap;
class TPDFFontStream;

class TPDFStreamObject : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Stream;
  static bool Matches(TPDFKind K) { return K == kKind; }

  // Object streams expand no deeper than this inside one another (the format allows
  // none); a deeper one is left unread with a notice.
  static constexpr int32_t kMaxObjectStreamDepth = 4;

  // The stream dictionary is taken over; none makes an empty one when written.
  TPDFStreamObject(IPDFDocument* ADocument, std::unique_ptr<TPDFDictionary> ADictionary);
  ~TPDFStreamObject() override;

  // The read position is just after the keyword stream: reads the data and moves past
  // "endstream"; the current token stays the keyword stream.
  void Parse(TPDFTokenizer& Tokenizer) override;
  // Once, when there are bytes: DecodeFilters, then an object stream is expanded into
  // the document (and its bytes dropped).
  void Decode();
  // Decryption, the filter chain and the predictor, once; marks the stream decoded.
  void DecodeFilters();
  void EnsureDecoded() {
    if (!FDecoded) Decode();
  }
  const THtBytes& GetDecodedBytes() {
    EnsureDecoded();
    return FData;
  }
  // Undoes the predictor DecodeParms names, on FData.
  void ApplyPredictor();
  // Drops the decoded bytes when the raw ones can be read again from the input (a
  // stream read by a tokenizer whose data outlive it); the next read decodes again.
  // Nothing while the stream is pinned.
  void ReleaseDecoded();

  std::span<const uint8_t> AsBytes() override { return GetDecodedBytes(); }
  // The dictionary's text, CR LF, and the bytes as they are (not decoded first).
  std::string AsString() override;
  void WriteTo(THtPDFWriter& Writer) override;

  TPDFDictionary* Dictionary() const { return FDictionary.get(); }
  bool Decoded() const { return FDecoded; }

  bool FDecoded = false;
  // Readers that hold the decoded bytes by reference (a form being drawn): they stay.
  int32_t FPinned = 0;
  // The CMap read from this stream (a ToUnicode map or an embedded encoding), once.
  std::unique_ptr<TPDFCMap> FToUnicode;
  // The font program read from this stream; owned by the document's program list.
  TPDFFontStream* FFontProgram = nullptr;
  // The TPDFImage made from this stream on first use, so that it is decoded once (once a
  // page for a stream that can read its bytes again: TPDFPage::NoteMadeImage); held
  // through its base so that the object model does not depend on the image code.
  std::unique_ptr<TObject> FImage;
  // The raw bytes as read, replaced by the decoded bytes.
  THtBytes FData;
  std::unique_ptr<TPDFDictionary> FDictionary;
  // Where the raw bytes stand in the document's input, when they can be read from it
  // again (FSourceLength 0 otherwise).
  int64_t FSourceOffset = 0;
  size_t FSourceLength = 0;

 private:
  void ExpandObjectStream();
  // After ReleaseDecoded: the raw bytes read again from the input.
  void Reload();
};

// Pins a stream while its decoded bytes are read by reference.
class TPDFStreamPin {
 public:
  explicit TPDFStreamPin(TPDFStreamObject& AStream) : FStream(AStream) { ++FStream.FPinned; }
  ~TPDFStreamPin() { --FStream.FPinned; }
  TPDFStreamPin(const TPDFStreamPin&) = delete;
  TPDFStreamPin& operator=(const TPDFStreamPin&) = delete;

 private:
  TPDFStreamObject& FStream;
};

// "object stream %d: %s" to the document warning sink, when there is one.
void ObjectStreamNotice(uint32_t ObjNum, std::string_view Utf8Text);

}  // namespace vyk
