#include "tarnel/PdfForm.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

int32_t ReadInt32(std::span<const uint8_t> Data, size_t At) {
  uint32_t v;
  std::memcpy(&v, Data.data() + At, 4);
  return static_cast<int32_t>(v);  // the format and the host are both little-endian
}

}  // namespace

bool MetaFileSize(std::span<const uint8_t> MetaFile, int32_t& Width, int32_t& Height) {
  // MS-EMF 2.2.9: type 1, the frame at 24, " EMF" at 40, device pixels at 72 and the
  // device's millimetres at 80.
  constexpr size_t kHeaderSize = 88;
  if (MetaFile.size() < kHeaderSize || ReadInt32(MetaFile, 0) != 1 || ReadInt32(MetaFile, 40) != 0x464D4520)
    return false;
  const double frameWidth = double(ReadInt32(MetaFile, 32)) - ReadInt32(MetaFile, 24) + 1;
  const double frameHeight = double(ReadInt32(MetaFile, 36)) - ReadInt32(MetaFile, 28) + 1;
  const int32_t devX = ReadInt32(MetaFile, 72), devY = ReadInt32(MetaFile, 76);
  const int32_t mmX = ReadInt32(MetaFile, 80), mmY = ReadInt32(MetaFile, 84);
  // Without a usable reference device, the screen's 96 pixels an inch.
  const double perX = devX > 0 && mmX > 0 ? double(devX) / (mmX * 100.0) : 96 / 2540.0;
  const double perY = devY > 0 && mmY > 0 ? double(devY) / (mmY * 100.0) : 96 / 2540.0;
  const double w = std::nearbyint(frameWidth * perX), h = std::nearbyint(frameHeight * perY);
  if (!(w >= 0 && h >= 0 && w <= INT32_MAX && h <= INT32_MAX)) return false;
  Width = static_cast<int32_t>(w);
  Height = static_cast<int32_t>(h);
  return true;
}

TPdfForm::TPdfForm(TPdfDocument* aDoc, std::span<const uint8_t> aMetaFile) : TPdfXObject(aDoc, true) {
  if (!aDoc) throw EPdfInvalidValue(std::string_view("TPdfForm"));
  int32_t width = 0, height = 0;
  if (!MetaFileSize(aMetaFile, width, height)) throw EPdfInvalidValue(std::string_view("TPdfForm"));

  // The resources are shared by the form and the page its content is drawn on.
  // Unlike fonts alone, they also hold the pictures the content draws.
  TPdfXref* xref = aDoc->Xref();
  auto* resources = xref->Add(std::make_unique<TPdfDictionary>(xref));
  FFontList = resources->Add("Font", std::make_unique<TPdfDictionary>(xref));
  resources->Add("XObject", std::make_unique<TPdfDictionary>(xref));
  static constexpr std::string_view kProcSet[] = {"PDF", "Text", "ImageC"};
  resources->Add("ProcSet", TPdfArray::CreateNames(xref, kProcSet));
  auto page = std::make_unique<TPdfPage>(aDoc);
  page->AddItem("Resources", resources);
  page->SetPageHeight(height);

  TPdfCanvas& canvas = *aDoc->Canvas();
  const float factor = canvas.Factor();
  const TPdfCanvas::TBinding previous = canvas.Bind({page.get(), FFontList, this});
  canvas.SetFactor(1);
  // Exactly what the canvas drew into before (a page, another form or nothing), never
  // the page that goes with this constructor.
  auto restore = [&] {
    canvas.Bind(previous);
    canvas.SetFactor(factor);
  };
  try {
    TPdfMetaFileReplayArgs args;
    args.ScaleY = 0;
    args.TextClipping = tcAlwaysClip;
    canvas.RenderMetaFile(aMetaFile, args);
  } catch (...) {
    restore();
    throw;
  }
  restore();

  Attributes()->AddItem("Type", std::string_view("XObject"));
  Attributes()->AddItem("Subtype", std::string_view("Form"));
  Attributes()->Add("BBox", std::make_unique<TPdfArray>(nullptr, std::initializer_list<int32_t>{0, 0, width, height}));
  Attributes()->Add("Matrix", std::make_unique<TPdfRawText>("[1 0 0 1 0 0]"));
  Attributes()->AddItem("Resources", resources);
}

}  // namespace tarnel
