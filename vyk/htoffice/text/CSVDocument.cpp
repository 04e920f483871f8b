#include "vyk/htoffice/text/CSVDocument.h"

#include <algorithm>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/HtmlLimits.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TCSVDocument, TTextDocument);

namespace {

// Ends a record (and a field outside quotes): a control character other than tab.
inline bool EndsRecord(char16_t C) { return C < u' ' && C != u'\t'; }

}  // namespace

void TCSVDocument::ParseDocument() {
  TTextDocument::ParseDocument();
  FCursor = 0;
  FEnd = FText.size();
  FLargestWindow = FEnd;
  FindSeparator();
}

// Lines without a separator are passed over.
void TCSVDocument::FindSeparator() {
  FSeparator = u',';
  size_t commas = 0, semicolons = 0;
  bool inQuotes = false;
  for (size_t i = 0; i < FEnd; ++i) {
    const char16_t c = FText[i];
    if (c == u'"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes) {
      if (c == u',') {
        ++commas;
      } else if (c == u';') {
        ++semicolons;
      } else if (c < u' ' && commas + semicolons > 0) {
        // Deliberately only outside quotes: a quoted field may span lines, so the first
        // record ends at the first line break outside them.
        break;
      }
    }
  }
  if (semicolons > commas) FSeparator = u';';
  FCursor = 0;
}

void TCSVDocument::Refill() {
  const size_t tail = FEnd - FCursor;
  FText.erase(0, FCursor);
  FText.resize(tail);
  // Deliberately up to a full window of characters rather than as many bytes as were
  // consumed: where a character takes more than one byte (UTF-8 beyond ASCII, UTF-16)
  // that would shrink the window at every refill until each one moved the tail for a
  // few characters.
  const size_t window = std::max<size_t>(PieceBytes, 1);
  const size_t room = window > tail ? window - tail : 0;
  const bool wide = Encoding() == TTextEncoding::UTF16LE || Encoding() == TTextEncoding::UTF16BE;
  ReadPiece(tail, wide ? 2 * room : room);
  FCursor = 0;
  FEnd = FText.size();
  FLargestWindow = std::max(FLargestWindow, FEnd);
}

void TCSVDocument::RefillIfLow() {
  if (!Exhausted() && FEnd - FCursor < RefillBelow) Refill();
}

bool TCSVDocument::Peek(char16_t& C) {
  if (FCursor >= FEnd) {
    if (Exhausted()) return false;
    Refill();
    if (FCursor >= FEnd) return false;
  }
  C = FText[FCursor];
  return true;
}

void TCSVDocument::ReadPlainField(String& Field) {
  for (;;) {
    const char16_t* const from = FText.data() + FCursor;
    const char16_t* const end = FText.data() + FEnd;
    const char16_t* p = from;
    while (p < end && *p != FSeparator && !EndsRecord(*p)) ++p;
    Field.append(from, p);
    FCursor += static_cast<size_t>(p - from);
    if (p < end || Exhausted()) return;
    // The window ends inside the field: the record stays whole across the refill.
    CheckSheetHtmlSize(Html.TotalLength(), static_cast<int64_t>(Field.size()));
    Refill();
    if (FCursor >= FEnd) return;
  }
}

// RFC 4180, section 2: a quoted field may hold separators, line breaks and doubled
// quotes; it ends at a quote that is not doubled, or at the end of the file.
void TCSVDocument::ReadQuotedField(String& Field) {
  ++FCursor;  // the opening quote
  for (;;) {
    const char16_t* const from = FText.data() + FCursor;
    const char16_t* const end = FText.data() + FEnd;
    const char16_t* p = from;
    while (p < end && *p != u'"') ++p;
    Field.append(from, p);
    FCursor += static_cast<size_t>(p - from);
    if (p == end) {
      if (Exhausted()) return;
      CheckSheetHtmlSize(Html.TotalLength(), static_cast<int64_t>(Field.size()));
      Refill();
      if (FCursor >= FEnd) return;
      continue;
    }
    ++FCursor;  // a quote: doubled it is one quote of the text, else it closes the field
    char16_t c;
    if (!Peek(c) || c != u'"') return;
    Field += u'"';
    ++FCursor;
  }
}

bool TCSVDocument::ReadRow() {
  RefillIfLow();
  char16_t c;
  if (!Peek(c)) return false;
  BeginRow();
  String field;
  while (Peek(c) && !EndsRecord(c)) {
    if (c == FSeparator) {
      AddCell(String());
      ++FCursor;
      continue;
    }
    field.clear();
    if (c == u'"')
      ReadQuotedField(field);
    else
      ReadPlainField(field);
    AddCell(field);
    if (Peek(c) && c == FSeparator) ++FCursor;
  }
  // Line breaks and blank lines of control characters.
  while (Peek(c) && c < u' ') ++FCursor;
  EndRow();
  return true;
}

void TCSVDocument::BeginRow() { Html.Add(u"<tr>"); }

void TCSVDocument::AddCell(const String& AText) {
  Html.Add(u"<td>");
  HtAddEncodedEntities(Html, AText);
  Html.Add(u"</td>");
}

void TCSVDocument::EndRow() { Html.Add(u"</tr>"); }

String TCSVDocument::GetHTML() {
  if (Html.TotalLength() == 0) {
    Html.Add(u"<style>.csv {border-collapse:collapse} .csv td {padding: 3px; border: solid #eee 1px}</style>");
    Html.Add(u"<div class=\"part docbody\">");
    FEnd = FText.size();
    FindSeparator();
    // Deliberately past a byte-order mark (decoded with the text): before a quote it
    // would keep the first field from reading as quoted.
    if (FEnd > 0 && FText[0] == u'\uFEFF') FCursor = 1;
    char16_t c;
    for (;;) {
      RefillIfLow();
      if (!Peek(c)) break;
      Html.Add(u"<table class=\"csv\">");
      for (int32_t rows = 0; rows < kRowsPerTable && ReadRow(); ++rows) {
      }
      Html.Add(u"</table>");
    }
    Html.Add(u"</div>");
  }
  return Html.AsString();
}

const THtClassInfo* TCSVConverterInt::DocumentClass() { return &TCSVDocument::ClassInfo; }

}  // namespace vyk
