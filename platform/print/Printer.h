// TPrinter: the current printer as a desktop program sees it: a named queue with its
// papers, paper sources and a device mode (paper, custom size, orientation, source)
// that the program edits, and a document printed page by page through a graphics
// object at the printer's resolution. Pages become one PDF document, sent with the
// device mode's settings as job options when the document ends.
//
// Without a print service or a queue the printer has no name, lists nothing, keeps no
// device mode and does not start printing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/CupsPrinters.h"
#include "platform/rtl/String.h"

namespace platform::graphics {
class TGraphics;
}

namespace platform::print {

// Device-mode fields a change names.
constexpr uint32_t kDmOrientation = 0x1;
constexpr uint32_t kDmPaperSize = 0x2;
constexpr uint32_t kDmPaperLength = 0x4;
constexpr uint32_t kDmPaperWidth = 0x8;
constexpr uint32_t kDmDefaultSource = 0x200;
constexpr int16_t kPortrait = 1;
constexpr int16_t kLandscape = 2;

struct TDeviceMode {
  uint32_t Fields = 0;
  int16_t Orientation = kPortrait;
  int16_t PaperSize = 0;
  // Tenths of a millimetre, for a paper of the user's own size.
  int16_t PaperLength = 0;
  int16_t PaperWidth = 0;
  int16_t DefaultSource = 0;
};

// One paper or bin as the driver lists it.
struct TPaperInfo {
  uint16_t Id = 0;
  String Name;
  int32_t Width = 0;   // tenths of a millimetre
  int32_t Length = 0;
  std::string Media;   // PWG name
};

struct TBinInfo {
  uint16_t Id = 0;
  String Name;
  std::string Keyword;
};

class TPrinter {
 public:
  // Printers print at this many pixels an inch.
  static constexpr int32_t kResolution = 300;

  // The process's printer: the print service's default queue on first use.
  static TPrinter& Current();
  ~TPrinter();

  // A queue of the print service, its capabilities asked of it; false (the printer
  // unchanged) when it cannot be asked.
  bool Select(const std::string& Name);
  // A queue known by its capabilities alone; an empty name is no printer.
  void Use(const std::string& Name, TPrinterCapabilities Capabilities);

  const std::string& Name() const { return FName; }
  bool HasPrinter() const { return !FName.empty(); }

  std::vector<TPaperInfo> Papers() const;
  std::vector<TBinInfo> Bins() const;

  // The device mode to edit in place, none without a printer; SetDeviceMode hands
  // the edits back.
  TDeviceMode* LockDeviceMode();
  void SetDeviceMode(const TDeviceMode& Mode);
  const TDeviceMode& DeviceMode() const { return FMode; }

  // --- the document ---
  String Title;
  // False (nothing started) without a printer.
  bool BeginDoc();
  void NewPage();
  // Finishes the document and sends it; false when the service did not take it.
  bool EndDoc();
  void Abort();
  bool Printing() const { return FDocument != nullptr; }
  // The current page's graphics object, in device pixels; none when not printing.
  graphics::TGraphics* Canvas();
  int32_t PageNumber() const { return FPageNumber; }
  // The page in device pixels and in millimetres, as the device mode sets it.
  int32_t PageWidth() const;
  int32_t PageHeight() const;
  double PageWidthMM() const;
  double PageHeightMM() const;
  int32_t LogPixels() const { return kResolution; }
  // The media the device mode prints on (a PWG name, custom sizes self-describing).
  std::string MediaName() const;

  // Jobs sent by this printer so far.
  int32_t JobsSent() const { return FJobsSent; }

 private:
  struct TDocument;
  TPrinter() = default;
  void StartPage();
  void FinishPage();
  // Width and length of the paper in tenths of a millimetre, unturned.
  std::pair<int32_t, int32_t> PaperSize() const;

  std::string FName;
  TPrinterCapabilities FCaps;
  TDeviceMode FMode;
  std::unique_ptr<TDocument> FDocument;
  int32_t FPageNumber = 0;
  int32_t FJobsSent = 0;
  bool FChosen = false;
};

}  // namespace platform::print
