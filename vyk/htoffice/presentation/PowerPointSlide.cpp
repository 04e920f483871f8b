#include "vyk/htoffice/presentation/PowerPointSlide.h"

#include "platform/rtl/BinaryStream.h"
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
  return Texts[static_cast<size_t>(Index)];
}

THtOfficeDocument* TPowerPointSlide::GetDocument() { return Document; }

uint32_t TPowerPointSlide::SchemeColor(uint32_t Value) const { return SchemeColorAt(Value, 0); }

uint32_t TPowerPointSlide::SchemeColorAt(uint32_t Value, int32_t Depth) const {
  if (HasColorScheme && Value >> 24 != 0xFE) {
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

void TPowerPointSlide::ReadColorScheme(platform::TStream& Stream) {
  for (uint32_t& colour : ColorScheme) ReadU32(Stream, colour);
  HasColorScheme = true;
}

}  // namespace vyk
