#include "vyk/htoffice/presentation/PowerPointSlide.h"

#include <algorithm>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htutils/HtZip.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/presentation/PowerPointDocument.h"

namespace vyk {

TPowerPointSlide::TPowerPointSlide(TPowerPointDocument* ADocument)
    : Document(ADocument), Shapes(std::make_unique<TOfficeArtShapes>()) {}

TPowerPointSlide::~TPowerPointSlide() = default;

bool TPowerPointSlide::GetImages() { return Document->GetImages(); }

String TPowerPointSlide::GetFontName(int32_t Index) { return Document->GetFontName(Index); }

void TPowerPointSlide::MakeTransparent(THtBytes& Data, String& Ext, uint32_t Color) {
  Document->MakeTransparent(Data, Ext, Color);
}

TOfficeText TPowerPointSlide::GetText(int32_t Index) {
  if (Index < 0 || Index >= static_cast<int32_t>(Texts.size())) return {};
  TOfficeText text = Texts[static_cast<size_t>(Index)];
  text.TextType = Texts[static_cast<size_t>(Index)].Type;
  return text;
}

THtOfficeDocument* TPowerPointSlide::GetDocument() { return Document; }

THtBytes TPowerPointSlide::GetPicture(int32_t Index) { return Document->GetPicture(Index); }

const TOfficeArtPicture* TPowerPointSlide::GetOfficeArtPicture(int32_t Index) {
  return Document->OfficeArtPicture(Index);
}

uint32_t TPowerPointSlide::SchemeColor(uint32_t Value) const { return SchemeColorAt(Value, 0); }

uint32_t TPowerPointSlide::SchemeColorAt(uint32_t Value, int32_t Depth) const {
  // A slide that follows its master's scheme (fMasterScheme) keeps a scheme of its own
  // only for the user: its colours are the master's.
  const bool own = HasColorScheme && !(Master && (SlideAtom.Flags & kFollowMasterScheme));
  if (own && Value >> 24 != 0xFE) {
    if (Value == 0xFFFFFFFF) Value = 0;
    const uint32_t index = Value >> 24;
    return index < kSchemeColors ? (ColorScheme[index] & 0x00FFFFFF) | 0xFF000000 : Value;
  }
  // Masters follow masters; a chain that comes back or runs long answers the value.
  if (Master && Master != this && Depth < kPptMaxMasterChain) return Master->SchemeColorAt(Value, Depth + 1);
  return Value;
}

bool TPowerPointSlide::HasShapeForMaster(uint32_t ShapeId) const {
  for (int32_t i = 0; i < Shapes->Count(); ++i)
    if (static_cast<uint32_t>(Shapes->GetShape(i)->MasterShapeId()) == ShapeId) return true;
  return false;
}

const TOfficeTextRun* TPowerPointSlide::ParaLevelStyle(int32_t TextType, int32_t Level) const {
  return StyleLevel(ParagraphLevels, TextType, Level);
}

const TOfficeTextRun* TPowerPointSlide::CharLevelStyle(int32_t TextType, int32_t Level) const {
  return StyleLevel(CharacterLevels, TextType, Level);
}

TOfficeArtPictureUrls* TPowerPointSlide::PictureUrls() { return &Document->PictureUrls; }

TOfficeArtDrawnPictures* TPowerPointSlide::DrawnPictures() { return &Document->DrawnPictures; }

TPictureVariants* TPowerPointSlide::PictureVariants() { return &Document->PictureVariants; }

String TPowerPointSlide::GetOleObjectHTML(int32_t ObjectId, int32_t, int32_t) {
  const std::pair<int32_t, bool> key{ObjectId, Document->GetImages()};
  if (const auto hit = Document->OleObjectHtml.find(key); hit != Document->OleObjectHtml.end()) return hit->second;
  // Only a drawn object is kept: an object left out is asked again, and its error is
  // reported again to whoever asks.
  String html = ReadOleObjectHTML(ObjectId);
  if (!html.empty()) Document->OleObjectHtml.emplace(key, html);
  return html;
}

String TPowerPointSlide::ReadOleObjectHTML(int32_t ObjectId) {
  const auto entry = std::find_if(Document->OleObjects.begin(), Document->OleObjects.end(),
                                  [ObjectId](const auto& E) { return E.first == ObjectId; });
  if (entry == Document->OleObjects.end()) return {};
  const int32_t offset = Document->PersistOffset(entry->second);
  if (offset < 0) return {};
  platform::TStream& stream = *Document->MainStream;
  stream.Seek(offset, platform::SeekOrigin::Beginning);
  TOfficeArtRecordHeader h;
  uint32_t size = 0;
  if (!ReadOfficeArtRecordHeader(stream, Document->MainStream->Size(), h) || h.Instance() != 1 ||
      !ReadU32(stream, size))
    return {};
  const THtBytes stored = ReadOfficeArtBytes(stream, h.End - h.Start - 4);
  if (size > kMaxOleStorageSize || size / kMaxOleInflateRatio > stored.size()) {
    const EHtOfficeFileCorrupted error(u"PowerPoint OLE object " + platform::AsciiToString(std::to_string(ObjectId)) +
                                      u" claims " + platform::AsciiToString(std::to_string(size)) +
                                      u" bytes: too large, left out");
    if (Document->OnError && !Document->OnError(Document, error)) throw error;
    return {};
  }
  THtBytes storage(size);
  TDefZipImplementation().Decompress(stored, storage);
  return Document->OlePresToHTML(storage, 0, 0, {});
}

String TPowerPointSlide::GetHTML() {
  const auto decimal = [](int64_t N) { return platform::AsciiToString(std::to_string(N)); };
  // The slide clips what lies past its edges, as the slide show does: a shape partly off
  // the slide makes no second page.
  String html = u"<div class=\"slide part\" slide-id=\"" + decimal(PersistAtom.SlideId) +
                u"\" style=\"position:relative;overflow:hidden;width:" + decimal(Document->SlideWidthPx()) +
                u"px;height:" + decimal(Document->SlideHeightPx()) + u"px;\">";
  int32_t* counter = &Document->PatternCounter;
  // Slide-number fields show this slide's number, also in the master's shapes.
  const String number = decimal(Document->SlideNumber(this));
  const auto own = [&](bool Background) {
    for (int32_t i = 0; i < Shapes->Count(); ++i) {
      TOfficeArtShape* shape = Shapes->GetShape(i);
      shape->SlideNumberText = number;
      if (shape->IsBackground() == Background) html += shape->AsHTML(this, counter, u"position:absolute;");
    }
  };
  if (Master) {
    TOfficeArtShapes& shapes = *Master->Shapes;
    const auto drawn = [this](TOfficeArtShape* Shape) {
      return !HasShapeForMaster(Shape->ShapeId) && !Shape->IsHidden();
    };
    for (int32_t i = shapes.Count() - 1; i >= 0; --i) {
      TOfficeArtShape* shape = shapes.GetShape(i);
      shape->SlideNumberText = number;
      if (drawn(shape) && shape->IsBackground())
        html += shape->AsHTML(this, counter, u"position:absolute;master:true;");
    }
    // The slide's own background lies under the master's pictures and decorations, as
    // in the slide show: drawn after them it hid every one of them. A slide that follows
    // its master's background (fMasterBackground) shows the master's, not the shape it
    // keeps of its own; one that does not follow the master's objects (fMasterObjects
    // clear) shows none of them.
    if (!(SlideAtom.Flags & kFollowMasterBackground)) own(true);
    const bool masterObjects = (SlideAtom.Flags & kFollowMasterObjects) != 0;
    const int32_t headersFooters = HeadersFooters >= 0 ? HeadersFooters : std::max(Document->SlideHeadersFooters, 0);
    for (int32_t i = 0; i < shapes.Count() && masterObjects; ++i) {
      TOfficeArtShape* shape = shapes.GetShape(i);
      if (!drawn(shape) || shape->IsBackground()) continue;
      // A placeholder's prompt text is not shown on the slides; a text box of the master's
      // own that numbers the slides is, as the slide show shows it, and so is the master's
      // slide-number placeholder when the headers and footers show slide numbers.
      const bool numbered = shape->HasPlaceholder &&
                            shape->Placeholder.PlacementId == kPlaceholderMasterSlideNumber &&
                            !shape->SlideNumberFields.empty() && (headersFooters & kHeadersFootersSlideNumber) != 0;
      if (!shape->IsUserDrawn() && !numbered && (shape->HasPlaceholder || shape->SlideNumberFields.empty()))
        shape->Text.clear();
      html += shape->AsHTML(this, counter, u"position:absolute;master:true;");
    }
  } else {
    own(true);
  }
  own(false);
  return html + u"</div>";
}

void TPowerPointSlide::ReadColorScheme(platform::TStream& Stream) {
  for (uint32_t& colour : ColorScheme) ReadU32(Stream, colour);
  HasColorScheme = true;
}

}  // namespace vyk
