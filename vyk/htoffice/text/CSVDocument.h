// Comma- or semicolon-separated files (CSV) as HTML tables of at most kRowsPerTable
// rows. Only a window of the file is decoded at a time: the text reader's first piece,
// refilled from the file when fewer than kRefillBelow characters are left unread, so a
// file of any size converts with bounded text memory. Quoted fields may hold
// separators, doubled quotes and line breaks.
#pragma once

#include "vyk/htoffice/text/TextDocument.h"

namespace vyk {

class TCSVDocument : public TTextDocument {
  HT_OFFICE_DOCUMENT_CLASS(TCSVDocument)
 public:
  static constexpr int32_t kRowsPerTable = 1000;
  static constexpr size_t kRefillBelow = 16000;
  // kRefillBelow, smaller with a smaller PieceBytes; set before the load.
  size_t RefillBelow = kRefillBelow;

  // The tables of every row, read through the window.
  String GetHTML() override;

  virtual void BeginRow();
  // The cell's text is written encoded.
  virtual void AddCell(const String& AText);
  virtual void EndRow();

  char16_t Separator() const { return FSeparator; }
  // The most characters the window held (for the memory checks of the tests).
  size_t LargestWindow() const { return FLargestWindow; }

 protected:
  // The first piece and the separator it shows.
  void ParseDocument() override;

 private:
  // The separator of the first record: ";" when it holds more semicolons than commas
  // outside quotes, else ",". The cursor goes back to the start of the text.
  void FindSeparator();
  // Refills the window when fewer than RefillBelow characters are left unread.
  void RefillIfLow();
  // Moves the unread tail to the start and fills the rest from the file.
  void Refill();
  // The character at the cursor, refilling an empty window; false at the end of the file.
  bool Peek(char16_t& C);
  // One record as a row; false when none is left.
  bool ReadRow();
  // A field that opens with a double quote, the cursor on that quote.
  void ReadQuotedField(String& Field);
  // A field up to the separator or a line break.
  void ReadPlainField(String& Field);

  size_t FCursor = 0;
  size_t FEnd = 0;
  char16_t FSeparator = u',';
  size_t FLargestWindow = 0;
};

class TCSVConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
