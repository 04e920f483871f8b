#include "vyk/htprinters/Printers.h"

#include <algorithm>
#include <cmath>

#include "platform/print/Printer.h"

namespace vyk {

using platform::print::TDeviceMode;
using platform::print::TPrinter;

namespace {

constexpr size_t kMaxPaperName = 64;
constexpr size_t kMaxBinName = 24;

int16_t TenthsOf(float MM) { return static_cast<int16_t>(std::clamp(std::nearbyint(static_cast<double>(MM) * 10), -32768.0, 32767.0)); }

// The device mode edited by Edit and handed back; nothing without a printer.
template <class TEdit>
void EditDeviceMode(TEdit&& Edit) {
  TPrinter& printer = TPrinter::Current();
  TDeviceMode* mode = printer.LockDeviceMode();
  if (!mode) return;
  TDeviceMode edited = *mode;
  Edit(edited);
  printer.SetDeviceMode(edited);
}

}  // namespace

THtPapers THtPrinter::ListPapers() {
  THtPapers papers;
  for (const platform::print::TPaperInfo& p : TPrinter::Current().Papers()) {
    THtPaper paper;
    paper.ID = p.Id;
    paper.Name = p.Name.substr(0, kMaxPaperName);
    paper.SizeMM = {static_cast<float>(p.Width) / 10, static_cast<float>(p.Length) / 10};
    papers.push_back(std::move(paper));
  }
  return papers;
}

void THtPrinter::ListBins(std::vector<THtBin>& List) {
  const auto bins = TPrinter::Current().Bins();
  if (bins.empty()) return;
  List.clear();
  for (const platform::print::TBinInfo& b : bins) List.push_back({b.Name.substr(0, kMaxBinName), b.Id});
}

bool THtPrinter::HasPaperSize(float W, float H, uint16_t& PaperID, float& Width, float& Height, float Epsilon) {
  for (const THtPaper& p : ListPapers())
    if (std::fabs(p.SizeMM.X - W) <= Epsilon && std::fabs(p.SizeMM.Y - H) <= Epsilon) {
      PaperID = p.ID;
      Width = p.SizeMM.X;
      Height = p.SizeMM.Y;
      return true;
    }
  return false;
}

bool THtPrinter::SupportsCustomPaperSize() {
  const THtPapers papers = ListPapers();
  return std::any_of(papers.begin(), papers.end(), [](const THtPaper& p) { return p.ID == kHtCustomPaper; });
}

void THtPrinter::SetPaperSize(uint16_t PaperID) {
  EditDeviceMode([&](TDeviceMode& m) {
    m.Fields |= platform::print::kDmPaperSize;
    m.PaperSize = static_cast<int16_t>(PaperID);
  });
}

void THtPrinter::SetCustomPaperSize(float Width, float Height) {
  EditDeviceMode([&](TDeviceMode& m) {
    m.Fields |= platform::print::kDmPaperSize | platform::print::kDmPaperLength | platform::print::kDmPaperWidth;
    m.PaperSize = static_cast<int16_t>(kHtCustomPaper);
    m.PaperWidth = TenthsOf(Width);
    m.PaperLength = TenthsOf(Height);
  });
}

void THtPrinter::SetOrientation(TPrinterOrientation Orientation) {
  EditDeviceMode([&](TDeviceMode& m) {
    m.Fields |= platform::print::kDmOrientation;
    m.Orientation = Orientation == poLandscape ? platform::print::kLandscape : platform::print::kPortrait;
  });
}

void THtPrinter::SelectBin(int32_t BinID) {
  EditDeviceMode([&](TDeviceMode& m) {
    m.Fields |= platform::print::kDmDefaultSource;
    m.DefaultSource = static_cast<int16_t>(BinID);
  });
}

}  // namespace vyk
