// The structure of a PowerPoint 97-2003 file ([MS-PPT] 2.1): the current user atom
// names the newest user edit, each edit names the previous one and its persist
// directory, and the directory gives the stream offsets of the document container and
// of every slide and master container.
#include "vyk/htoffice/presentation/PowerPointDocument.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/officeart/OfficeArtDrawing.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/presentation/PowerPointSlide.h"
#include "vyk/htoffice/presentation/SlidePage.h"

namespace vyk {

// Reads a binary PowerPoint file into slides, masters, pictures and text styles and joins the
// slides' HTML. ParseDocument runs the steps in a fixed order: the current user stream gives the
// newest edit, the edit chain fills PersistDirectory, and that directory locates the document
// container and later each slide. The document container must be read before any slide, because it
// creates the Slides and Masters lists and the base text styles; masters are then read before
// slides. The readers share MainStream and its position, and the record loops move to the end of
// each record whatever its reader consumed. Damage to the main structure raises an exception,
// while a refused picture goes through OnError.
HT_OFFICE_DOCUMENT_CLASS_IMPL(TPowerPointDocument, THtOfficeBinaryDocument);

namespace {

constexpr uint16_t kRtDocument = 0x03E8;
constexpr uint16_t kRtDocumentAtom = 0x03E9;
constexpr uint16_t kRtSlide = 0x03EE;
constexpr uint16_t kRtSlideAtom = 0x03EF;
constexpr uint16_t kRtNotes = 0x03F0;
constexpr uint16_t kRtEnvironment = 0x03F2;
constexpr uint16_t kRtSlidePersistAtom = 0x03F3;
constexpr uint16_t kRtMainMaster = 0x03F8;
constexpr uint16_t kRtExternalObjectList = 0x0409;
constexpr uint16_t kRtDrawingGroup = 0x040B;
constexpr uint16_t kRtDrawing = 0x040C;
constexpr uint16_t kRtColorSchemeAtom = 0x07F0;
constexpr uint16_t kSchemeListInstance = 6;
// Texts of one slide's entry in a slide list: far more than any slide holds, and a
// bound on what a list of empty headers or text atoms makes.
constexpr size_t kMaxSlideTexts = 65536;
constexpr uint16_t kRtTextHeaderAtom = 0x0F9F;
constexpr uint16_t kRtTextCharsAtom = 0x0FA0;
constexpr uint16_t kRtStyleTextPropAtom = 0x0FA1;
constexpr uint16_t kRtTextMasterStyleAtom = 0x0FA3;
constexpr uint16_t kRtTextBytesAtom = 0x0FA8;
constexpr uint16_t kRtCString = 0x0FBA;
constexpr uint16_t kRtHeadersFooters = 0x0FD9;
constexpr uint16_t kRtHeadersFootersAtom = 0x0FDA;
// The headers and footers of slides (instance 3; 4 is the notes pages').
constexpr uint16_t kSlideHeadersFootersInstance = 3;
constexpr uint16_t kRtExternalOleEmbed = 0x0FCC;
constexpr uint16_t kRtSlideListWithText = 0x0FF0;
constexpr uint16_t kRtUserEditAtom = 0x0FF5;
constexpr uint16_t kRtCurrentUserAtom = 0x0FF6;
constexpr uint16_t kRtPersistDirectoryAtom = 0x1772;
constexpr uint16_t kRtCryptSession10Container = 0x2F14;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kFdg = 0xF008;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kSpContainer = 0xF004;
constexpr int64_t kFdggSize = 16;
constexpr int64_t kIdClusterSize = 8;

// Version-and-instance words of the slide lists.
constexpr uint16_t kSlideListOfSlides = 0x000F;
// The low four bits are the version and the upper twelve the instance: 0x001F is version 15,
// instance 1, and 0x000F is version 15, instance 0.
constexpr uint16_t kSlideListOfMasters = 0x001F;

constexpr size_t kUserEditSize = 28;
// A user edit this long carries the persist id of an encryption session.
constexpr uint32_t kEncryptedUserEditSize = 32;

// Pads to at least four digits, so the document record reads as 0x03E8 in messages. The longest
// result is ten characters and fits the buffer.
String Hex(uint32_t Value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%04X", Value);
  return platform::AsciiToString(buffer);
}

String Decimal(int64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

// Puts the number together byte by byte, so neither the machine's byte order nor the alignment of
// P matters. The bytes E8 03 00 00 give 0x03E8.
uint32_t LittleU32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | static_cast<uint32_t>(P[1]) << 8 | static_cast<uint32_t>(P[2]) << 16 |
         static_cast<uint32_t>(P[3]) << 24;
}

void Seek(platform::TStream& Stream, int64_t Offset) { Stream.Seek(Offset, platform::SeekOrigin::Beginning); }

// The header at Offset; a header that does not come whole raises with what was wanted.
TOfficeArtRecordHeader HeaderAt(platform::TStream& Stream, int64_t Offset, int64_t Limit, uint16_t Expected) {
  // Expected serves the message alone; the type of the header that comes back is untested, so
  // callers go on to ExpectPptRecord where the type matters.
  Seek(Stream, Offset);
  TOfficeArtRecordHeader h;
  h.Start = Offset;
  if (!ReadOfficeArtRecordHeader(Stream, Limit, h))
    throw EHtOfficeFileCorrupted(u"PowerPoint record " + Hex(Expected) + u" expected at offset " + Decimal(Offset) +
                                 u" past the end of the stream");
  return h;
}

// PreviousOffset and DirectoryOffset are places in the main stream, while DocumentRef and
// EncryptSessionRef are persist ids that must first go through the directory.
struct TUserEdit {
  uint32_t PreviousOffset = 0;
  uint32_t DirectoryOffset = 0;
  uint32_t DocumentRef = 0;
  uint32_t EncryptSessionRef = 0;
  bool HasEncryptSession = false;
};

// The stream must stand at the start of the record's body. A short body is filled up with zeros,
// so its missing fields read as 0, and a PreviousOffset of 0 ends the edit chain.
TUserEdit ReadUserEdit(platform::TStream& Stream, const TOfficeArtRecordHeader& H) {
  std::vector<uint8_t> body = ReadOfficeArtBytes(Stream, std::min<int64_t>(H.End - H.Start, kEncryptedUserEditSize));
  body.resize(kEncryptedUserEditSize, 0);
  TUserEdit edit;
  edit.PreviousOffset = LittleU32(&body[8]);
  edit.DirectoryOffset = LittleU32(&body[12]);
  edit.DocumentRef = LittleU32(&body[16]);
  // Decided by the length that the header declares, since the padded body is 32 bytes long in
  // every case.
  edit.HasEncryptSession = H.Length >= kEncryptedUserEditSize;
  edit.EncryptSessionRef = LittleU32(&body[28]);
  return edit;
}

}  // namespace

void ExpectPptRecord(const TOfficeArtRecordHeader& Header, uint16_t Expected) {
  if (Header.RecType == Expected) return;
  // Start is where the body begins, so the eight bytes of the record header are taken off to
  // report where the record itself begins.
  throw EHtOfficeFileCorrupted(u"PowerPoint record " + Hex(Expected) + u" expected, " + Hex(Header.RecType) +
                               u" found at offset " + Decimal(Header.Start - 8));
}

TPowerPointDocument::TPowerPointDocument() = default;

TPowerPointDocument::~TPowerPointDocument() {
  // The slides' shapes ask their slides, which ask the document: slides go first.
  Slides.clear();
  Masters.clear();
}

// Width and height are the first two 32-bit numbers of the document atom, in the file's own units
// rather than pixels.
int32_t TPowerPointDocument::SlideWidthUnits() const { return static_cast<int32_t>(LittleU32(&DocumentAtom[0])); }
int32_t TPowerPointDocument::SlideHeightUnits() const { return static_cast<int32_t>(LittleU32(&DocumentAtom[4])); }

String TPowerPointDocument::GetFontName(int32_t Index) { return TextInfo.FontName(Index); }

String TPowerPointDocument::GetHTML() {
  // The slides are rendered at the first call and the joined text is kept, so later calls do not
  // render them again.
  if (!HtmlBuilt) {
    HtmlBuilt = true;
    for (const std::unique_ptr<TPowerPointSlide>& slide : Slides) {
      const String html = slide->GetHTML();
      // The size is checked with the next slide's length before that slide is added, so an
      // oversized result is caught before Html grows.
      CheckSheetHtmlSize(Html.TotalLength(), static_cast<int64_t>(html.size()));
      Html.Add(html);
    }
  }
  return Html.AsString();
}

String TPowerPointDocument::GetStyles() {
  const int64_t width = SlideWidthPx(), height = SlideHeightPx();
  return u".slide {background: white; color: black; " + SlideBreakInsideCss(width, height) +
         u"page-break-before: always; } .slide ul {padding-left: 10px} @media screen {.slide {margin: 10px 10px; } }" +
         SlidePageCss(width, height);
}

TOfficeObject* TPowerPointDocument::GetPart(int32_t Index) { return GetSlide(Index); }

TPowerPointSlide* TPowerPointDocument::GetSlide(int32_t Index) const {
  // An index outside the list throws, also for GetPart, which passes its index straight on.
  if (Index < 0 || Index >= SlideCount()) throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
  return Slides[static_cast<size_t>(Index)].get();
}

int64_t TPowerPointDocument::SlideNumber(const TPowerPointSlide* Slide) const {
  // Without a document atom (all zeros) numbering starts at 1.
  const bool atom = std::any_of(DocumentAtom, DocumentAtom + 8, [](uint8_t B) { return B != 0; });
  // Bytes 32 and 33 hold the number of the first slide, low byte first. With 05 00 there, the
  // slide at index 2 gets number 7.
  const int64_t first = atom ? (DocumentAtom[32] | DocumentAtom[33] << 8) : 1;
  for (size_t i = 0; i < Slides.size(); ++i)
    if (Slides[i].get() == Slide) return static_cast<int64_t>(i) + first;
  // A slide that is not in Slides, such as a master, gets 0.
  return 0;
}

// The first record that holds a usable offset wins. ReadUserEdits adds the newest edit's directory
// first, so a newer place of an object hides the older ones, and this order must be kept.
const TPPTPersistRec* TPowerPointDocument::FindPersistRec(int32_t PersistId) const {
  for (const TPPTPersistRec& rec : PersistDirectory) {
    // A record with First 1 and three offsets covers ids 1 to 3, so id 3 is found at index 2. The
    // 64-bit difference cannot overflow, and an entry of -1 is passed over in favour of an older
    // record.
    const int64_t at = static_cast<int64_t>(PersistId) - rec.First;
    if (at >= 0 && at < static_cast<int64_t>(rec.Offsets.size()) && rec.Offsets[static_cast<size_t>(at)] >= 0)
      return &rec;
  }
  return nullptr;
}

int32_t TPowerPointDocument::PersistOffset(int32_t PersistId) const {
  const TPPTPersistRec* rec = FindPersistRec(PersistId);
  // The record found has already been checked for this id, so the index is in range and the offset
  // is not negative; -1 therefore means that the id is unknown.
  return rec ? rec->Offsets[static_cast<size_t>(PersistId - rec->First)] : -1;
}

void TPowerPointDocument::ParseDocument() {
  THtOfficeBinaryDocument::ParseDocument();
  // This must come before the first use of StreamIndex, which looks for streams in the storage
  // chosen here.
  DetectDualStorage();
  const uint32_t currentEdit = ReadCurrentUser();
  const int32_t main = StreamIndex(u"PowerPoint Document");
  if (main < 0) throw EHtOfficeFileCorrupted(u"PowerPoint document stream not found");
  // The readers called from here on take their data from MainStream, so it has to be set before
  // ReadUserEdits.
  MainStream = Container->GetStream(main);
  const uint32_t documentRef = ReadUserEdits(currentEdit);
  // The mask just keeps the conversion to a signed id in range; an id with the top bit set is
  // refused by the test that follows. When no user edit was found, the directory is empty, the
  // offset is -1 and the same error is raised.
  const int32_t offset = PersistOffset(static_cast<int32_t>(documentRef & 0x7FFFFFFF));
  if (offset < 0 || documentRef > 0x7FFFFFFF)
    throw EHtOfficeFileCorrupted(u"PowerPoint persist directory has no DocumentContainer entry");
  const TOfficeArtRecordHeader document = HeaderAt(*MainStream, offset, MainStream->Size(), kRtDocument);
  ExpectPptRecord(document, kRtDocument);
  ReadDocumentContainer(document);
  ReadSlidesAndStyles();
}

// A dual-storage file can hold a second presentation in its own storage. That one is used when the
// plain "Current User" stream is absent or does not begin with a current user atom; otherwise the
// index stays -1.
void TPowerPointDocument::DetectDualStorage() {
  DualStorageIndex = -1;
  const int32_t dual = Container->IndexOf(u"PP97_DUALSTORAGE");
  if (dual < 0) return;
  const int32_t user = Container->IndexOf(u"Current User");
  if (user >= 0) {
    std::unique_ptr<platform::TMemoryStream> stream = Container->GetStream(user);
    TOfficeArtRecordHeader h;
    if (ReadOfficeArtRecordHeader(*stream, stream->Size(), h) && h.RecType == kRtCurrentUserAtom) return;
  }
  DualStorageIndex = dual;
}

int32_t TPowerPointDocument::StreamIndex(const String& Name) const {
  // With a dual storage chosen, names are looked up among its children, so "Current User",
  // "PowerPoint Document" and "Pictures" come from the same presentation.
  return DualStorageIndex >= 0 ? Container->IndexOfChild(Name, DualStorageIndex) : Container->IndexOf(Name);
}

// Gives the stream offset of the newest user edit, or 0 if the stream is missing or does not start
// with the right atom. No error is raised here; ReadUserEdits then looks at offset 0, and without
// a user edit there ParseDocument reports the file as corrupted.
uint32_t TPowerPointDocument::ReadCurrentUser() {
  const int32_t index = StreamIndex(u"Current User");
  if (index < 0) return 0;
  std::unique_ptr<platform::TMemoryStream> stream = Container->GetStream(index);
  TOfficeArtRecordHeader h;
  if (!ReadOfficeArtRecordHeader(*stream, stream->Size(), h) || h.RecType != kRtCurrentUserAtom) return 0;
  std::vector<uint8_t> body = ReadOfficeArtBytes(*stream, std::min<int64_t>(h.End - h.Start, 20));
  // Padding makes the four bytes at 8 readable even when the atom is cut short; what is missing
  // counts as 0.
  body.resize(20, 0);
  return LittleU32(&body[8]);
}

// Walks from the newest edit back to the oldest, appending each directory to PersistDirectory on
// the way. The document's persist id is taken from the newest edit and is not changed by older
// ones.
uint32_t TPowerPointDocument::ReadUserEdits(uint32_t Offset) {
  platform::TStream& stream = *MainStream;
  const int64_t size = MainStream->Size();
  TOfficeArtRecordHeader h;
  Seek(stream, Offset);
  h.Start = Offset;
  if (Offset >= size || !ReadOfficeArtRecordHeader(stream, size, h) || h.RecType != kRtUserEditAtom) return 0;
  TUserEdit edit = ReadUserEdit(stream, h);
  const uint32_t documentRef = edit.DocumentRef;
  // Holds the offsets of the edits met so far, which serves both as loop guard and as count.
  std::set<uint32_t> visited{Offset};
  for (;;) {
    // The directory of this edit; the newest edit's need not be one.
    Seek(stream, edit.DirectoryOffset);
    // Each further round has inserted another offset, so a size of 1 marks the newest edit.
    const bool first = visited.size() == 1;
    TOfficeArtRecordHeader dir;
    dir.Start = edit.DirectoryOffset;
    const bool read = edit.DirectoryOffset < size && ReadOfficeArtRecordHeader(stream, size, dir);
    // For older edits a directory that cannot be read or has another type is an error, while for
    // the newest one it is passed over.
    if (!first) {
      if (!read) throw EHtOfficeFileCorrupted(u"PowerPoint persist directory at offset " +
                                              Decimal(edit.DirectoryOffset) + u" past the end of the stream");
      ExpectPptRecord(dir, kRtPersistDirectoryAtom);
    }
    if (read && dir.RecType == kRtPersistDirectoryAtom) ReadPersistDirectory(dir.End - dir.Start);
    // This has to follow the reading of the newest directory, because the session id is turned
    // into an offset through it. The exception comes before any slide data is read.
    if (first && edit.HasEncryptSession) {
      const int32_t session = PersistOffset(static_cast<int32_t>(edit.EncryptSessionRef & 0x7FFFFFFF));
      TOfficeArtRecordHeader s;
      // The clamp to 0 keeps the seek valid when the id is unknown; the test of session below then
      // stops the header from being read.
      Seek(stream, std::max(session, 0));
      if (session >= 0 && ReadOfficeArtRecordHeader(stream, size, s) && s.RecType == kRtCryptSession10Container)
        throw EHtOfficeFileEncrypted(u"The PowerPoint presentation is encrypted");
    }
    if (edit.PreviousOffset == 0) break;
    // A chain that goes from edit A to B and back to A fails on the second insert of A. The limit
    // also stops a chain that never repeats but is overlong.
    if (!visited.insert(edit.PreviousOffset).second || static_cast<int32_t>(visited.size()) > kMaxUserEdits)
      throw EHtOfficeFileCorrupted(u"PowerPoint user edit chain loops");
    const TOfficeArtRecordHeader previous = HeaderAt(stream, edit.PreviousOffset, size, kRtUserEditAtom);
    ExpectPptRecord(previous, kRtUserEditAtom);
    edit = ReadUserEdit(stream, previous);
  }
  return documentRef;
}

// Starts at the current stream position, right after the directory's header, and adds one record
// for each run of consecutive ids.
void TPowerPointDocument::ReadPersistDirectory(int64_t Length) {
  platform::TStream& stream = *MainStream;
  const int64_t end = stream.Position() + Length;
  const int64_t size = MainStream->Size();
  uint32_t word = 0;
  while (stream.Position() + 4 <= end && ReadU32(stream, word)) {
    TPPTPersistRec rec;
    // The low 20 bits are the first id and the high 12 bits the count: 0x00300001 announces three
    // offsets, for ids 1, 2 and 3.
    rec.First = static_cast<int32_t>(word & 0xFFFFF);
    // The count is bounded by what the body has left.
    const int64_t count = std::min<int64_t>(word >> 20, (end - stream.Position()) / 4);
    // The bounded count keeps a false count from reserving more than the directory can hold.
    rec.Offsets.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      uint32_t offset = 0;
      ReadU32(stream, offset);
      // An offset past the end of the stream is stored as -1 rather than left out, since the
      // position in the list is what ties an offset to its id.
      rec.Offsets.push_back(offset < size ? static_cast<int32_t>(offset) : -1);
    }
    PersistDirectory.push_back(std::move(rec));
  }
}

namespace {

// The flags of the RT_HeadersFootersAtom that opens a headers-and-footers container;
// -1 without one.
int32_t ReadHeadersFootersFlags(platform::TStream& Stream, int64_t End) {
  TOfficeArtRecordHeader h;
  uint16_t format = 0, flags = 0;
  // The atom must be the first record. The format word is read just to get to the flags behind it,
  // and since the flags are 16 bits wide, -1 cannot be mistaken for a real value.
  if (!ReadOfficeArtRecordHeader(Stream, End, h) || h.RecType != kRtHeadersFootersAtom || !ReadU16(Stream, format) ||
      !ReadU16(Stream, flags))
    return -1;
  return flags;
}

}  // namespace

void TPowerPointDocument::ReadDocumentContainer(const TOfficeArtRecordHeader& Document) {
  platform::TStream& stream = *MainStream;
  TOfficeArtRecordHeader h;
  while (stream.Position() < Document.End) {
    if (!ReadOfficeArtRecordHeader(stream, Document.End, h)) break;
    switch (h.RecType) {
      case kRtDocumentAtom: {
        // At most kDocumentAtomSize bytes are taken, so a longer atom cannot write past
        // DocumentAtom, and a shorter one leaves the remaining bytes as they were.
        const std::vector<uint8_t> body = ReadOfficeArtBytes(stream, std::min<int64_t>(h.End - h.Start, kDocumentAtomSize));
        std::copy(body.begin(), body.end(), DocumentAtom);
        break;
      }
      case kRtEnvironment:
        // Fills the text styles that ReadSlidesAndStyles later copies as the base of every master
        // and slide.
        TextInfo.ReadEnvironment(stream, h.End - h.Start);
        break;
      case kRtExternalObjectList:
        ReadExObjList(h);
        break;
      case kRtSlideListWithText:
        ReadSlideList(h);
        break;
      case kRtDrawingGroup:
        ReadDrawingGroup(h.End - h.Start);
        break;
      case kRtHeadersFooters:
        if (h.Instance() == kSlideHeadersFootersInstance) SlideHeadersFooters = ReadHeadersFootersFlags(stream, h.End);
        break;
      default:
        break;
    }
    // Goes to the end of the record whether or not it was handled, so a reader that stops early or
    // late does not disturb the next header.
    SkipToEnd(stream, h.End);
  }
}

void TPowerPointDocument::ReadExObjList(const TOfficeArtRecordHeader& List) {
  platform::TStream& stream = *MainStream;
  TOfficeArtRecordHeader h;
  // The list opens with a record of its own that is not an object, so it is read and skipped
  // before the loop.
  if (!ReadOfficeArtRecordHeader(stream, List.End, h)) return;
  SkipToEnd(stream, h.End);
  while (stream.Position() < List.End) {
    if (!ReadOfficeArtRecordHeader(stream, List.End, h)) break;
    // The 24 bytes skipped and the 24 read make 48, so a shorter record is passed over instead of
    // yielding numbers from beyond its end.
    if (h.RecType == kRtExternalOleEmbed && h.End - h.Start >= 48) {
      stream.Seek(24, platform::SeekOrigin::Current);
      const std::vector<uint8_t> atom = ReadOfficeArtBytes(stream, 24);
      OleObjects.emplace_back(static_cast<int32_t>(LittleU32(&atom[8])), static_cast<int32_t>(LittleU32(&atom[16])));
    }
    SkipToEnd(stream, h.End);
  }
}

// Creates the slides or masters of one list with their persist atoms and outline texts; their
// containers are read later by ReadSlide. Lists with any other version-and-instance word are
// ignored.
void TPowerPointDocument::ReadSlideList(const TOfficeArtRecordHeader& List) {
  std::vector<std::unique_ptr<TPowerPointSlide>>* into = nullptr;
  if (List.VerInstance == kSlideListOfSlides) into = &Slides;
  if (List.VerInstance == kSlideListOfMasters) into = &Masters;
  if (!into) return;
  platform::TStream& stream = *MainStream;
  // The vector holds pointers to the slides, so this pointer stays valid when the vector grows.
  // Until the first persist atom it is null, and texts before that are passed over.
  TPowerPointSlide* current = nullptr;
  uint32_t pendingType = 0;
  // Every text header starts a text of the slide, also one that no text atom follows
  // (an empty title): the slide's shapes name their outline texts by the header's
  // place, so that a text counted only at its text atom made every later index name
  // the text after it, and a body lost behind an empty title drew nothing. The style
  // atom after an empty text is that text's.
  bool headerWaits = false;
  // Both ways of adding a text go through here, so the limit holds for empty headers as well as
  // for text atoms.
  const auto addText = [&current](TPptSlideText Text) {
    if (current->Texts.size() >= kMaxSlideTexts)
      throw EHtOfficeTooLarge(u"PowerPoint slide list entry holds more than " + Decimal(int64_t(kMaxSlideTexts)) +
                              u" texts");
    current->Texts.push_back(std::move(Text));
  };
  TOfficeArtRecordHeader h;
  while (stream.Position() < List.End) {
    if (!ReadOfficeArtRecordHeader(stream, List.End, h)) break;
    const int64_t length = h.End - h.Start;
    if (h.RecType == kRtSlidePersistAtom) {
      into->push_back(std::make_unique<TPowerPointSlide>(this));
      current = into->back().get();
      TPptSlidePersistAtom& atom = current->PersistAtom;
      ReadU32(stream, atom.PersistRef);
      ReadU32(stream, atom.Flags);
      ReadI32(stream, atom.NumberTexts);
      ReadI32(stream, atom.SlideId);
      ReadU32(stream, atom.Reserved);
      // A new slide must not take over the text type or the waiting header of the slide before it.
      pendingType = 0;
      headerWaits = false;
    } else if (current && h.RecType == kRtTextHeaderAtom) {
      ReadU32(stream, pendingType);
      TPptSlideText empty;
      empty.Type = static_cast<int32_t>(pendingType);
      addText(std::move(empty));
      headerWaits = true;
    } else if (current && (h.RecType == kRtTextCharsAtom || h.RecType == kRtTextBytesAtom)) {
      TPptSlideText text;
      if (h.RecType == kRtTextCharsAtom) {
        const std::vector<uint8_t> bytes = ReadOfficeArtBytes(stream, length);
        // Two bytes make one UTF-16 unit, low byte first: 41 00 is "A". The bound i + 1 drops an
        // odd byte at the end.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.Text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
      } else {
        text.Text = ReadCodePageString(stream, static_cast<int32_t>(length), PptTextBytesCodePage());
      }
      text.Type = static_cast<int32_t>(pendingType);
      // A text atom fills the empty entry its header made. Two headers followed by one text atom
      // thus give an empty text at index 0 and the text at index 1. A further text atom without a
      // new header gets an entry of its own, with the same type.
      if (headerWaits)
        current->Texts.back() = std::move(text);
      else
        addText(std::move(text));
      headerWaits = false;
    } else if (current && h.RecType == kRtStyleTextPropAtom && !current->Texts.empty()) {
      TPptSlideText& text = current->Texts.back();
      // A temporary shape is used for its run readers; just its two run lists are moved into the
      // text, and the shape goes away with this block.
      TOfficeArtShape reader(this, TOfficeArtOwnerKind::okPowerPoint);
      const int32_t textLength = static_cast<int32_t>(text.Text.size());
      // The paragraph runs must be read before the character runs, as the second call goes on
      // where the first left the stream. Both get the length of the text that the runs apply to.
      reader.ReadParagraphRuns(stream, h.End, textLength);
      reader.ReadCharRuns(stream, h.End, textLength);
      text.ParagraphRuns = std::move(reader.ParagraphRuns);
      text.CharacterRuns = std::move(reader.CharacterRuns);
      // Types 5 and 6 are the centred body and the centred title, so centring is set on each
      // paragraph run and replaces an alignment read from the file.
      if (text.Type == 5 || text.Type == 6)
        for (TOfficeTextRun& run : text.ParagraphRuns) run.Style.SetValue(u"text-align", u"center");
    }
    SkipToEnd(stream, h.End);
  }
}

// TextInfo doubles as working space here: reading a sheet puts its master text styles there. The
// levels from the document environment are therefore copied aside first, and each sheet ends up
// with its own set.
void TPowerPointDocument::ReadSlidesAndStyles() {
  TStyleTypeLevelArray baseParagraph, baseCharacter;
  CopyStyleLevels(TextInfo.ParagraphLevels, baseParagraph);
  CopyStyleLevels(TextInfo.CharacterLevels, baseCharacter);
  // Pairs body text (1) with its centred, half and quarter forms (5, 7 and 8), and the title (0)
  // with the centred title (6).
  const auto inherit = [](TStyleTypeLevelArray& Levels) {
    InheritStyleLevels(Levels, 1, 5);
    InheritStyleLevels(Levels, 0, 6);
    InheritStyleLevels(Levels, 1, 7);
    InheritStyleLevels(Levels, 1, 8);
  };
  inherit(baseParagraph);
  inherit(baseCharacter);
  for (const std::unique_ptr<TPowerPointSlide>& master : Masters) {
    // Restoring the base levels before each master keeps the styles of one master from leaking
    // into the next.
    CopyStyleLevels(baseParagraph, TextInfo.ParagraphLevels);
    CopyStyleLevels(baseCharacter, TextInfo.CharacterLevels);
    ReadSlide(*master);
    // ReadSlide has by now changed the base levels by the master's own style atoms, and this
    // result is saved in the master before TextInfo is cleared.
    CopyStyleLevels(TextInfo.ParagraphLevels, master->ParagraphLevels);
    CopyStyleLevels(TextInfo.CharacterLevels, master->CharacterLevels);
    TextInfo.ParagraphLevels.clear();
    TextInfo.CharacterLevels.clear();
    ResolveShapeTextStyles(*master);
    inherit(master->ParagraphLevels);
    inherit(master->CharacterLevels);
  }
  // Slides past the part limit are left out altogether rather than written empty.
  if (SlideCount() > MaxParts) {
    // The cut is made before any slide is read, so dropped slides cost no reading. A negative
    // limit is raised to 0, as it would otherwise turn into a huge size.
    Slides.resize(static_cast<size_t>(std::max(MaxParts, 0)));
    Truncated = true;
  }
  for (const std::unique_ptr<TPowerPointSlide>& slide : Slides) {
    ReadSlide(*slide);
    // A slide starts from the document's base levels; what its master defines stays with the
    // master, which the slide reaches through its Master pointer.
    CopyStyleLevels(baseParagraph, slide->ParagraphLevels);
    CopyStyleLevels(baseCharacter, slide->CharacterLevels);
    ResolveShapeTextStyles(*slide);
    TextInfo.ParagraphLevels.clear();
    TextInfo.CharacterLevels.clear();
    inherit(slide->ParagraphLevels);
    inherit(slide->CharacterLevels);
  }
}

// Finds the sheet's container through its persist id and reads the atom, colours, styles and
// shapes. It serves masters and slides alike, and Masters must already be filled for the link
// between them.
void TPowerPointDocument::ReadSlide(TPowerPointSlide& Slide) {
  platform::TStream& stream = *MainStream;
  const int64_t size = MainStream->Size();
  // An id without a directory entry leads to offset 0, where the header has to pass the same type
  // tests as any other.
  const int32_t offset = std::max(PersistOffset(static_cast<int32_t>(Slide.PersistAtom.PersistRef & 0x7FFFFFFF)), 0);
  const TOfficeArtRecordHeader container = HeaderAt(stream, offset, size, kRtSlide);
  // A notes container is left unread: the function returns before the size and the Read mark are
  // set.
  if (container.RecType == kRtNotes) return;
  if (container.RecType != kRtMainMaster) ExpectPptRecord(container, kRtSlide);
  TOfficeArtRecordHeader h;
  if (!ReadOfficeArtRecordHeader(stream, container.End, h))
    throw EHtOfficeFileCorrupted(u"PowerPoint slide at offset " + Decimal(offset) + u" has no slide atom");
  ExpectPptRecord(h, kRtSlideAtom);
  TPptSlideAtom& atom = Slide.SlideAtom;
  // The fields follow one another without gaps in the record, so the order of these reads must not
  // change.
  ReadU32(stream, atom.Geometry);
  for (uint8_t& type : atom.PlaceholderTypes) ReadU8(stream, type);
  ReadU32(stream, atom.MasterId);
  ReadU32(stream, atom.NotesId);
  ReadU16(stream, atom.Flags);
  ReadU16(stream, atom.Unused);
  SkipToEnd(stream, h.End);
  Slide.Master = nullptr;
  // MasterId is compared with the SlideId in the masters' persist atoms, not with a persist id.
  // The pointer found belongs to Masters, and it stays null if the id is 0 or matches none.
  if (atom.MasterId != 0)
    for (const std::unique_ptr<TPowerPointSlide>& master : Masters)
      if (static_cast<uint32_t>(master->PersistAtom.SlideId) == atom.MasterId) {
        Slide.Master = master.get();
        break;
      }
  while (stream.Position() < container.End) {
    if (!ReadOfficeArtRecordHeader(stream, container.End, h)) break;
    switch (h.RecType) {
      case kRtDrawing:
        ReadDrawing(h, Slide);
        break;
      case kRtColorSchemeAtom:
        // Instance 6 is a master's list of schemes offered to the user, after its own
        // (instance 1): read as well, the list's last scheme took the master's place.
        if (h.Instance() != kSchemeListInstance) Slide.ReadColorScheme(stream);
        break;
      case kRtTextMasterStyleAtom:
        // The levels go into TextInfo rather than into the slide; for a master,
        // ReadSlidesAndStyles copies them from there afterwards.
        TextInfo.ReadTextMasterStyle(stream, h.End - h.Start, h.Instance(), h.Instance() >= 5);
        break;
      case kRtHeadersFooters:
        Slide.HeadersFooters = ReadHeadersFootersFlags(stream, h.End);
        break;
      default:
        // RT_CString (the slide's name) is dropped like every other record.
        break;
    }
    SkipToEnd(stream, h.End);
  }
  Slide.Width = static_cast<float>(SlideWidthPx());
  Slide.Height = static_cast<float>(SlideHeightPx());
  Slide.Read = true;
}

// Adds the shapes to the slide as a flat list in file order and records the nesting of groups
// through Parent and GroupEnd, without recursion, so deep nesting uses no call stack.
void TPowerPointDocument::ReadDrawing(const TOfficeArtRecordHeader& Drawing, TPowerPointSlide& Slide) {
  platform::TStream& stream = *MainStream;
  TOfficeArtRecordHeader dg;
  if (!ReadOfficeArtRecordHeader(stream, Drawing.End, dg)) return;
  ExpectPptRecord(dg, kDgContainer);
  TOfficeArtRecordHeader fdg;
  if (!ReadOfficeArtRecordHeader(stream, dg.End, fdg)) return;
  ExpectPptRecord(fdg, kFdg);
  SkipToEnd(stream, fdg.End);
  TOfficeArtShape* group = nullptr;
  // True between the header of a group container and its first shape container, which describes
  // the group itself.
  bool pending = false;
  int64_t pendingEnd = 0;
  int32_t shapes = 0;
  TOfficeArtRecordHeader h;
  while (stream.Position() < dg.End) {
    while (group && group->GroupEnd <= stream.Position()) group = group->Parent;
    // Groups that end at or before the current position have been left by now, so a shape read
    // next hangs on the innermost group still open.
    if (!ReadOfficeArtRecordHeader(stream, dg.End, h)) break;
    if (h.RecType == kSpgrContainer) {
      // The group's members follow as the loop reads on.
      pending = true;
      pendingEnd = h.End;
      // Goes on without skipping the body. With a group container that ends at 500, the next shape
      // becomes the group with GroupEnd 500, and the shapes after it have it as Parent until the
      // position reaches 500.
      continue;
    }
    // Shapes beyond the limit are still counted and skipped, but no object is made for them.
    if (h.RecType == kSpContainer && ++shapes <= kOfficeArtMaxDrawingShapes) {
      auto shape = std::make_unique<TOfficeArtShape>(&Slide, TOfficeArtOwnerKind::okPowerPoint);
      // Set before group moves on to this shape, so the shape of a nested group has the outer
      // group as its parent and not itself.
      shape->Parent = group;
      TOfficeArtShape* read = shape.get();
      // The list takes over the shape here, which is why the plain pointer was kept for the steps
      // below.
      Slide.Shapes->Add(shape.release());
      if (pending) {
        read->GroupEnd = static_cast<int32_t>(pendingEnd);
        group = read;
        pending = false;
      }
      read->ReadRecords(stream, h.End);
    }
    SkipToEnd(stream, h.End);
  }
}

THtBytes TPowerPointDocument::GetPicture(int32_t Index) {
  const TOfficeArtPicture* picture = OfficeArtPicture(Index);
  // An index without a picture gives empty bytes rather than an error.
  return picture ? picture->Data : THtBytes();
}

THtBytes TPowerPointDocument::GetImage(const String& Name) {
  // Variants made under a name of their own come first; other names are left to the base class.
  if (const TPictureVariant* variant = PictureVariants.Find(Name)) return variant->Bytes;
  return THtOfficeDocument::GetImage(Name);
}

// The pointer leads into the Pictures vector, so it must not be kept while pictures are still
// being added. A bad index gives null.
const TOfficeArtPicture* TPowerPointDocument::OfficeArtPicture(int32_t Index) const {
  if (Index < 0 || Index >= static_cast<int32_t>(Pictures.size())) return nullptr;
  return &Pictures[static_cast<size_t>(Index)];
}

// The number in the message is the count of pictures stored so far, which is the index the refused
// one would have had. Reading goes on if there is no handler or the handler returns true; false
// throws the error.
void TPowerPointDocument::PictureRefused(const String& Message) {
  const EHtOfficeFileCorrupted error(u"PowerPoint picture " + Decimal(static_cast<int64_t>(Pictures.size())) + u": " +
                                     Message);
  if (OnError && !OnError(this, error)) throw error;
}

void TPowerPointDocument::ReadDrawingGroup(int64_t Length) {
  platform::TStream& stream = *MainStream;
  // The end is held within the stream, since the checks below measure what is left against it.
  const int64_t end = std::min(stream.Position() + Length, MainStream->Size());
  const int32_t picturesIndex = StreamIndex(u"Pictures");
  std::unique_ptr<platform::TMemoryStream> delay;
  // Without a "Pictures" stream the pointer stays null and is passed on so. The stream lives until
  // this function returns, so the blip store reader can use it throughout.
  if (picturesIndex >= 0) delay = Container->GetStream(picturesIndex);
  // The record types of the container, its FDGG and the store are not tested.
  TOfficeArtRecordHeader h;
  if (!ReadOfficeArtRecordHeader(stream, end, h) || !ReadOfficeArtRecordHeader(stream, end, h)) return;
  std::vector<uint8_t> fdgg = ReadOfficeArtBytes(stream, std::min<int64_t>(kFdggSize, end - stream.Position()));
  if (static_cast<int64_t>(fdgg.size()) < kFdggSize) return;
  const uint32_t clusters = LittleU32(&fdgg[4]);
  if (clusters > 1) {
    // The stored count is one higher than the number of entries, so a count of 3 means two entries
    // and 16 bytes to skip; 0 and 1 mean none. The 64-bit product cannot overflow for a 32-bit
    // count.
    const int64_t skip = (static_cast<int64_t>(clusters) - 1) * kIdClusterSize;
    // A count that leads beyond the drawing group is reported and the pictures are given up,
    // because the start of the store can no longer be found.
    if (skip > end - stream.Position()) {
      PictureRefused(u"the drawing group claims " + Decimal(clusters) + u" identifier clusters, more than it holds");
      return;
    }
    stream.Seek(skip, platform::SeekOrigin::Current);
  }
  TOfficeArtRecordHeader store;
  if (!ReadOfficeArtRecordHeader(stream, end, store)) return;
  // Pictures that the store reader turns down come back through PictureRefused, so OnError decides
  // for each one whether reading goes on.
  ReadOfficeArtBlipStore(stream, store.End, delay.get(), Pictures,
                         [this](const String& Message) { PictureRefused(Message); });
}

const THtClassInfo* TPPTConverterInt::DocumentClass() { return &TPowerPointDocument::ClassInfo; }

}  // namespace vyk
