// Page boxes (ISO 32000-1, 14.11.2) and page normalisation.
#include "platform/pdf/PdfPack.h"

#include "platform/pdf/PdfPackDoc.h"
#include "platform/rtl/NumberFormat.h"

namespace platform::pdf {

// Answers 0 for a failure as well as for an edge lying at 0, so the result alone does not tell
// them apart.
double TPdfPack::GetPageBox(int boxType, int dimension) {
  Doc* d = Selected();
  if (d == nullptr || d->selectedPage < 1) return 0;
  double v[4];
  try {
    QPDFPageObjectHelper page = d->Page(d->selectedPage);
    QPDFObjectHandle box;
    switch (boxType) {
      case 1: box = page.getMediaBox(); break;
      case 2: box = page.getCropBox(); break;
      case 3: box = page.getBleedBox(); break;
      case 4: box = page.getTrimBox(); break;
      case 5: box = page.getArtBox(); break;
      default: return 0;
    }
    if (!ReadBox(box, v)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  // v holds left, bottom, right, top: a box of 10 20 210 320 gives top 320, width 200 and height
  // 300.
  switch (dimension) {
    case 0: return v[0];
    case 1: return v[3];
    case 2: return v[2] - v[0];
    case 3: return v[3] - v[1];
    case 4: return v[2];
    case 5: return v[1];
    default: return 0;
  }
}

int TPdfPack::SetOrigin(int origin) {
  FOrigin = origin;
  return 1;
}

int TPdfPack::NormalizePage(int normalizeOptions) {
  (void)normalizeOptions;
  Doc* d = Selected();
  if (d == nullptr || d->selectedPage < 1) return 0;
  try {
    QPDF& q = d->Qpdf();
    QPDFPageObjectHelper page = d->Page(d->selectedPage);
    double crop[4];
    if (!ReadBox(page.getCropBox(), crop)) return 0;
    QPDFObjectHandle obj = page.getObjectHandle();
    // The shift goes before the existing content and the restoring Q after it, so drawing appended
    // later is not shifted. A crop box of 10 20 210 320 moves content by -10, -20 and leaves a
    // media box of 0 0 200 300.
    if (crop[0] != 0 || crop[1] != 0) {
      page.addPageContents(QPDFObjectHandle::newStream(&q, "q 1 0 0 1 " + FormatFloatInvariant(-crop[0], 4) + " " +
                                                               FormatFloatInvariant(-crop[1], 4) + " cm\n"),
                           true);
      page.addPageContents(QPDFObjectHandle::newStream(&q, "\nQ\n"), false);
    }
    obj.replaceKey("/MediaBox",
                   QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, crop[2] - crop[0], crop[3] - crop[1])));
    // Without its own entry the crop box falls back to the new media box; the old one would still
    // be in unshifted coordinates.
    obj.removeKey("/CropBox");
    for (const char* key : {"/BleedBox", "/TrimBox", "/ArtBox"}) obj.removeKey(key);
  } catch (const std::exception&) {
    return 0;
  }
  // Drops poppler's copy, which would otherwise go on rendering the page as it was.
  d->Changed();
  return 1;
}

}  // namespace platform::pdf
