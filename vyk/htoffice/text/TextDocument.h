// Plain text files (TXT, CFG) as one preformatted part. The file is read in pieces of
// kPieceBytes: its encoding comes from a byte-order mark, else from whether the first
// piece that is not all ASCII reads as UTF-8, else it is the ANSI code page; a UTF-8
// sequence cut by the end of a piece is read whole with the next one. The HTML reads
// the rest of the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/text/TextEncoding.h"

namespace vyk {

class TTextDocument : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TTextDocument)
 public:
  static constexpr bool kHasTextMode = true;
  static constexpr bool kHasFixedLayout = false;
  static constexpr bool kIsTextBased = true;

  // The most bytes one read takes.
  static constexpr size_t kPieceBytes = 512000;
  // kPieceBytes, smaller only where tests and the fuzz target move the piece boundaries
  // into small inputs; set before the load.
  size_t PieceBytes = kPieceBytes;

  // Reads the rest of the file, then the text in its preformatted part (the light form
  // with LightText).
  String GetHTML() override;
  // The whole text, the rest of the file read first.
  String AsText(const THtTextCallback& OnText) override;
  String GetStyles() override;

  // None while every piece read was ASCII.
  TTextEncoding Encoding() const { return FEncoding; }
  // The decoded text so far.
  const String& Text() const { return FText; }

  // Reads as many bytes as the text holds characters from At (0-based) to its end and
  // puts their text in place of those characters (the text ends at At when none came);
  // true when bytes came.
  bool ReadMore(size_t At);
  // Reads to the end of the file, each piece behind the text already decoded.
  void ReadAll();

 protected:
  // The first piece, its encoding named by a byte-order mark or by its bytes.
  void ParseDocument() override;

  // Reads at most Bytes bytes from the remembered position and puts their text in place
  // of the text from At on; true when bytes came.
  bool ReadPiece(size_t At, size_t Bytes);
  // True once the file has no bytes left to read.
  bool Exhausted() const;

  String FText;

 private:
  // UTF-8 when the bytes from the piece's first non-ASCII byte read as UTF-8, else ANSI.
  void ChooseEncoding();
  // The FBufferCount bytes of the buffer decoded into the text from At on.
  void DecodePieceAt(size_t At, bool MoreFollows);

  THtBytes FBuffer;
  size_t FBufferCount = 0;
  // The last read gave fewer bytes than asked.
  bool FEof = false;
  int64_t FStreamPos = 0;
  TTextEncoding FEncoding = TTextEncoding::None;
};

class TTextConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
