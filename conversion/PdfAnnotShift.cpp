#include "conversion/PdfAnnotShift.h"

#include <cmath>

#include "platform/pdf/PdfPackDoc.h"

namespace conversion {

using platform::pdf::TPdfPack;

TPdfPack::Doc* SelectedPdfDocument(TPdfPack& pack) { return pack.SelectedDocumentObject(); }

// qpdf follows indirect references on access; the reference itself is kept only to
// write a moved number back into its own object.
QPDFObjectHandle ResolveRef(QPDFObjectHandle object) { return object; }

bool RectIsSet(QPDFObjectHandle array) {
  if (!array.isArray() || array.getArrayNItems() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = ResolveRef(array.getArrayItem(i));
    if (!item.isNumber()) return true;
    const double v = item.getNumericValue();
    if (!(v == 0)) return true;  // NaN counts as set
  }
  return false;
}

namespace {

QPDFObjectHandle NumberObject(double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 2147483647.0)
    return QPDFObjectHandle::newInteger(static_cast<long long>(value));
  return QPDFObjectHandle::newReal(value, 4, true);
}

}  // namespace

void ShiftNumberPairs(QPDFObjectHandle array, double dx, double dy) {
  if (!array.isArray()) return;
  const int n = array.getArrayNItems();
  for (int i = 0; i < n; ++i) {
    QPDFObjectHandle item = array.getArrayItem(i);
    if (!ResolveRef(item).isNumber()) continue;
    const QPDFObjectHandle moved = NumberObject(item.getNumericValue() + (i % 2 == 0 ? dx : dy));
    if (item.isIndirect() && item.getOwningQPDF() != nullptr)
      item.getOwningQPDF()->replaceObject(item.getObjGen(), moved);
    else
      array.setArrayItem(i, moved);
  }
}

void ShiftAnnotGeometry(QPDFObjectHandle annot, double dx, double dy) {
  ShiftNumberPairs(annot.getKey("/Rect"), dx, dy);
  for (const char* key : {"/QuadPoints", "/L", "/Vertices", "/CL"}) {
    QPDFObjectHandle value = annot.getKey(key);
    if (value.isArray()) ShiftNumberPairs(value, dx, dy);
  }
  QPDFObjectHandle ink = annot.getKey("/InkList");
  if (ink.isArray()) {
    const int n = ink.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle path = ResolveRef(ink.getArrayItem(i));
      if (path.isArray()) ShiftNumberPairs(path, dx, dy);
    }
  }
}

void ShiftPageAnnots(TPdfPack& pack, double dx, double dy) {
  TPdfPack::Doc* doc = SelectedPdfDocument(pack);
  if (doc == nullptr || doc->selectedPage < 1 || doc->selectedPage > doc->PageCount()) return;
  bool widgetMoved = false;
  try {
    QPDFObjectHandle page = doc->Page(doc->selectedPage).getObjectHandle();
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) return;
    dx /= doc->scaleFactor;
    dy /= doc->scaleFactor;
    const int n = annots.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle annot = ResolveRef(annots.getArrayItem(i));
      if (!annot.isDictionary()) continue;
      QPDFObjectHandle rect = annot.getKey("/Rect");
      if (!rect.isArray() || !RectIsSet(rect)) continue;
      ShiftAnnotGeometry(annot, dx, dy);
      if (annot.getKey("/Subtype").isNameAndEquals("/Widget")) widgetMoved = true;
    }
  } catch (const std::exception&) {
    // A damaged page moves what it can.
  }
  doc->Changed();
  if (widgetMoved) doc->ReloadFormData();
}

}  // namespace conversion
