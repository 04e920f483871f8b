#include "vyk/htoffice/text/TextDocument.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htoffice/HtmlLimits.h"

namespace vyk {

namespace {

bool IsAscii(const uint8_t* Bytes, size_t Count) {
  size_t i = 0;
  for (; i + 8 <= Count; i += 8) {
    uint64_t word;
    std::memcpy(&word, Bytes + i, sizeof word);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < Count; ++i)
    if (Bytes[i] & 0x80) return false;
  return true;
}

}  // namespace

HT_OFFICE_DOCUMENT_CLASS_IMPL(TTextDocument, THtOfficeDocument);

void TTextDocument::ParseDocument() {
  FText.clear();
  FEof = false;
  const int64_t left = std::max<int64_t>(0, InputSize - Stream->Position());
  FBuffer.resize(static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(std::max<size_t>(PieceBytes, 1)))));
  FBufferCount = Stream->Read(FBuffer.data(), FBuffer.size());
  FEof = FBufferCount < FBuffer.size();
  FStreamPos = Stream->Position();
  if (FBufferCount == 0) return;
  const bool moreFollows = !FEof && FStreamPos < InputSize;
  if (FEncoding == TTextEncoding::None) FEncoding = EncodingOfMark(FBuffer.data(), FBufferCount);
  DecodePieceAt(0, moreFollows);
  FStreamPos = Stream->Position();
}

void TTextDocument::ChooseEncoding() {
  // Judged over a piece's length from the first byte that is not ASCII, wherever the
  // piece that holds it begins: the choice is the file's, whichever way it is read in
  // (the text by pieces, the CSV window by refills). A character that the end of that
  // span cuts is judged whole: read alone it is no UTF-8.
  size_t first = 0;
  while (first < FBufferCount && FBuffer[first] < 0x80) ++first;
  const size_t span = std::max<size_t>(PieceBytes, 1);
  const size_t reach = span + 3;
  const int64_t back = Stream->Position();
  THtBytes read;
  const uint8_t* bytes = FBuffer.data() + first;
  size_t count = FBufferCount - first;
  if (count < reach && back < InputSize) {
    read.resize(reach);
    Stream->Seek(back - static_cast<int64_t>(count), platform::SeekOrigin::Beginning);
    count = Stream->Read(read.data(), reach);
    Stream->Seek(back, platform::SeekOrigin::Beginning);
    bytes = read.data();
  }
  size_t judged = std::min(count, span);
  if (const size_t tail = judged < count ? UnfinishedUtf8Tail(bytes, judged) : 0) {
    const uint8_t lead = bytes[judged - tail];
    judged = std::min(count, judged - tail + (lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2));
  }
  FEncoding = HtLooksLikeUTF8(bytes, static_cast<int32_t>(judged)) ? TTextEncoding::UTF8 : TTextEncoding::Ansi;
}

void TTextDocument::DecodePieceAt(size_t At, bool MoreFollows) {
  // Deliberately left open while the pieces are ASCII, which reads the same either way:
  // the first piece with another byte decides, so that a UTF-8 file that starts with
  // more than a piece of ASCII is still read as UTF-8.
  if (FEncoding == TTextEncoding::None && !IsAscii(FBuffer.data(), FBufferCount)) ChooseEncoding();
  size_t count = FBufferCount;
  if (MoreFollows) {
    // A sequence the piece cuts short goes back to the stream and comes whole with the
    // next piece. Deliberately only an unfinished one: a whole sequence at the end
    // decodes the same in either piece.
    size_t cut = 0;
    if (FEncoding == TTextEncoding::UTF8) cut = UnfinishedUtf8Tail(FBuffer.data(), count);
    if (FEncoding == TTextEncoding::UTF16LE || FEncoding == TTextEncoding::UTF16BE) cut = count % 2;
    if (cut > 0 && cut < count) {
      count -= cut;
      Stream->Seek(-static_cast<int64_t>(cut), platform::SeekOrigin::Current);
    }
  }
  FText.resize(std::min(At, FText.size()));
  AppendDecoded(FEncoding, FBuffer.data(), count, FText);
}

bool TTextDocument::ReadPiece(size_t At, size_t Bytes) {
  if (!Stream) return false;
  if (Stream->Position() != FStreamPos) Stream->Seek(FStreamPos, platform::SeekOrigin::Beginning);
  FBuffer.resize(Bytes);
  FBufferCount = Bytes ? Stream->Read(FBuffer.data(), Bytes) : 0;
  FEof = FBufferCount < Bytes;
  if (FBufferCount > 0)
    DecodePieceAt(At, !FEof && Stream->Position() < InputSize);
  else
    FText.resize(std::min(At, FText.size()));
  FStreamPos = Stream->Position();
  return FBufferCount > 0;
}

bool TTextDocument::ReadMore(size_t At) { return ReadPiece(At, At < FText.size() ? FText.size() - At : 0); }

bool TTextDocument::Exhausted() const { return !Stream || FEof || FStreamPos >= InputSize; }

void TTextDocument::ReadAll() {
  while (!Exhausted()) {
    // No decoding gives fewer than one character for three bytes: a text that would
    // pass the ceiling is refused before the rest of it is read.
    CheckSheetHtmlSize(Html.TotalLength() + static_cast<int64_t>(FText.size()), (InputSize - FStreamPos) / 3);
    if (!ReadPiece(FText.size(), std::max<size_t>(PieceBytes, 1))) break;
  }
}

String TTextDocument::GetHTML() {
  if (Html.TotalLength() == 0) {
    ReadAll();
    Html.Add(LightText ? u"<div class=\"docbody\" style=\"white-space: pre-wrap; background:transparent;color:#eee\">"
                       : u"<div class=\"part docbody\" style=\"white-space: pre-wrap\">");
    HtAddEncodedEntities(Html, FText);
    Html.Add(u"</div>");
  }
  return Html.AsString();
}

String TTextDocument::AsText(const THtTextCallback&) {
  ReadAll();
  return FText;
}

String TTextDocument::GetStyles() {
  return u"a {text-decoration: none; color: inherit} a:link:hover {text-decoration:underline} .cres "
         u"{color:navy;font-weight:bold} .cstr {color:blue} .ccom {color:green;font-weight:italic}"
         // A line without a blank wider than the page wraps on paper too.
         u"@media print {.docbody {overflow-wrap: break-word}}";
}

const THtClassInfo* TTextConverterInt::DocumentClass() { return &TTextDocument::ClassInfo; }

}  // namespace vyk
