#include "vyk/htoffice/pdf/PDFFontStream.h"

#include <exception>

#include "platform/rtl/Exception.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace vyk {

TPDFFontStream::TPDFFontStream(TPDFStreamObject* AStream, TPDFFontProgramKind AKind) : Stream(AStream), Kind(AKind) {
  Load();
}

TPDFFontStream::~TPDFFontStream() = default;

void TPDFFontStream::Release() {
  if (!Loaded()) return;
  OTFFont.reset();
  CFFFont.reset();
  FReleased = true;
}

void TPDFFontStream::EnsureLoaded() {
  if (!FReleased) return;
  FReleased = false;
  Load();
}

void TPDFFontStream::Load() {
  if (!Stream) return;
  try {
    const THtBytes& bytes = Stream->GetDecodedBytes();
    if (Kind == fpSfnt) {
      auto font = std::make_unique<TOTFFont>();
      // GPOS is checked (a damaged table still refuses the program) but not kept: the
      // reader never shapes with the program, and its web font writes the table's bytes
      // as read. A manual's pair kerning alone held 5 MB.
      font->CheckPositioningOnly = true;
      font->LoadFromBytes(bytes);
      OTFFont = std::move(font);
    } else {
      auto font = std::make_unique<TCFFFont>();
      if (Kind == fpBareCFF)
        font->LoadCFF(bytes);
      else
        font->LoadType1(bytes);
      CFFFont = std::move(font);
    }
  } catch (const platform::Exception&) {
    // Damaged programs are common: the font keeps its metrics and draws without it.
    OTFFont.reset();
    CFFFont.reset();
  }
  Stream->ReleaseDecoded();
}

}  // namespace vyk
