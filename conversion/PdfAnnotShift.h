// Moving every annotation of the PDF pack's selected page by an offset, so that
// annotations follow page content that was moved.
#pragma once

#include "platform/pdf/PdfPack.h"

class QPDFObjectHandle;

namespace conversion {

// The pack's selected document object, or none.
platform::pdf::TPdfPack::Doc* SelectedPdfDocument(platform::pdf::TPdfPack& pack);
// dx, dy in the pack's units.
void ShiftPageAnnots(platform::pdf::TPdfPack& pack, double dx, double dy);
// dx, dy in PDF units.
void ShiftAnnotGeometry(QPDFObjectHandle annot, double dx, double dy);
void ShiftNumberPairs(QPDFObjectHandle array, double dx, double dy);
bool RectIsSet(QPDFObjectHandle array);
QPDFObjectHandle ResolveRef(QPDFObjectHandle object);

}  // namespace conversion
