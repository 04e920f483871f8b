// The document's XObjects by name, and images made once for equal bitmaps.
#include <zlib.h>

#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

[[noreturn]] void RaiseInvalid(std::u16string_view Format, std::string_view Name) {
  throw EPdfInvalidValue(platform::FormatString(Format, {platform::Utf8ToString(Name)}));
}

// Two CRC-32s of every block from different starts, and the sums of their successive
// values: equal bitmaps of a size give equal words, and the sums make two bitmaps whose
// CRCs merely meet at the end unlikely to match.
class TImageHasher {
 public:
  void Feed(const uint8_t* Data, size_t Len) {
    FWords[0] = static_cast<uint32_t>(crc32_z(FWords[0], Data, Len));
    FWords[1] = static_cast<uint32_t>(crc32_z(FWords[1], Data, Len));
    FWords[2] += FWords[0];
    FWords[3] += FWords[1];
  }
  const TPdfImageHash& Words() const { return FWords; }

 private:
  TPdfImageHash FWords{0, 0x5376F6B9, 0x932688C1, 0xBA0A537D};
};

// Palette, then each row from the top with its padding. Rows of 15-bit pixels count
// two bytes a pixel, so no pixel is left out of the hash.
TPdfImageHash BitmapHash(const TPdfBitmap& B) {
  TImageHasher hasher;
  if (B.IsPaletted() && !B.Palette().empty()) {
    std::vector<uint8_t> entries;
    for (const TPdfPaletteEntry& e : B.Palette()) entries.insert(entries.end(), {e.Red, e.Green, e.Blue, e.Flags});
    hasher.Feed(entries.data(), entries.size());
  }
  for (int32_t y = 0; y < B.Height(); ++y) hasher.Feed(B.ScanLine(y), static_cast<size_t>(B.Stride()));
  return hasher.Words();
}

std::string XObjectName(const TPdfXObject& X) {
  const TPdfName* name = X.Attributes()->PdfNameByName("Name");
  return name ? name->Value() : std::string();
}

}  // namespace

int32_t TPdfDocument::RegisterXObject(TPdfXObject* AObject, std::string_view AName) {
  if (!AObject) throw EPdfInvalidValue(std::string_view("RegisterXObject: no AObject"));
  if (AObject->Attributes()->TypeOf() != "XObject") throw EPdfInvalidValue(std::string_view("RegisterXObject: no XObject"));
  const bool named = AObject->Attributes()->PdfNameByName("Name") != nullptr;
  if (!named && GetXObject(AName)) RaiseInvalid(u"RegisterXObject: dup name %s", AName);
  if (AObject->ObjectType() == otDirectObject) FXref->AddObject(AObject);
  if (named) return -1;
  const int32_t index = FXObjectList->AddItem(AObject);
  AObject->Attributes()->AddItem("Name", AName);
  return index;
}

int32_t TPdfDocument::AddXObject(std::string_view AName, std::unique_ptr<TPdfXObject> AXObject) {
  if (GetXObject(AName)) RaiseInvalid(u"AddXObject: dup name %s", AName);
  if (!AXObject || AXObject->Attributes()->TypeOf() != "XObject" ||
      !AXObject->Attributes()->PdfNameByName("Subtype"))
    RaiseInvalid(u"AddXObject: invalid TPdfImage %s", AName);
  TPdfXObject* xobject = AXObject->ObjectType() == otDirectObject ? FXref->Add(std::move(AXObject))
                                                                   : AXObject.release();
  return RegisterXObject(xobject, AName);
}

TPdfXObject* TPdfDocument::GetXObject(std::string_view AName) const {
  const int32_t index = GetXObjectIndex(AName);
  return index < 0 ? nullptr : static_cast<TPdfXObject*>(FXObjectList->GetItems(index));
}

int32_t TPdfDocument::GetXObjectIndex(std::string_view AName) const {
  // Every entry is a reference to its XObject, looked up through the table.
  for (int32_t i = 0; i < FXObjectList->ItemCount(); ++i)
    if (const auto* x = dynamic_cast<const TPdfXObject*>(FXObjectList->GetItems(i)); x && XObjectName(*x) == AName)
      return i;
  return -1;
}

std::string TPdfDocument::GetXObjectImageName(const TPdfImageHash& Hash, int32_t Width, int32_t Height) const {
  if (Hash == TPdfImageHash{}) return {};
  for (int32_t i = 0; i < FXObjectList->ItemCount(); ++i)
    if (const auto* image = dynamic_cast<const TPdfImage*>(FXObjectList->GetItems(i));
        image && image->PixelWidth() == Width && image->PixelHeight() == Height && image->Hash() == Hash)
      return XObjectName(*image);
  return {};
}

std::string TPdfDocument::CreateOrGetImage(const TPdfBitmap* B, const TPdfBox* DrawAt, const TPdfBox* ClipRc) {
  if (!B) return {};
  const TPdfImageHash hash = fForceNoBitmapReuse ? TPdfImageHash{} : BitmapHash(*B);
  std::string name = GetXObjectImageName(hash, B->Width(), B->Height());
  if (name.empty()) {
    name = "TarnelImg" + UIntToText(static_cast<uint32_t>(FXObjectList->ItemCount()));
    if (fForceJPEGCompression != 0) {
      TPdfJpegPicture picture;
      picture.Assign(*B);
      auto image = std::make_unique<TPdfImage>(this, picture, false);
      image->SetHash(hash);
      RegisterXObject(image.get(), name);
      image.release();  // the table's now
    } else {
      auto image = std::make_unique<TPdfImage>(this, *B, false);
      image->SetHash(hash);
      AddXObject(name, std::move(image));
    }
  }
  if (DrawAt) {
    if (ClipRc)
      FCanvas->DrawXObjectEx(DrawAt->Left, DrawAt->Top, DrawAt->Width, DrawAt->Height, ClipRc->Left, ClipRc->Top,
                             ClipRc->Width, ClipRc->Height, name);
    else
      FCanvas->DrawXObject(DrawAt->Left, DrawAt->Top, DrawAt->Width, DrawAt->Height, name);
  }
  return name;
}

}  // namespace tarnel
