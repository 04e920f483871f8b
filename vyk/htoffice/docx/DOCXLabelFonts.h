// Widths of short list labels in the installed fonts (or their stand-ins), in pixels at
// 96 per inch, for the label code that decides whether a label fits its indent. Up to
// eight faces stay open in a process-wide cache behind one lock, which the office
// module's start-up creates; without the lock every measurement opens its face anew.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace platform::text {
class TDeviceFont;
class TTextDevice;
}  // namespace platform::text

namespace vyk {

using platform::String;

// Faces the label cache keeps open.
constexpr size_t kDocxLabelFontSlots = 8;

// One open face of the cache: its key ("face|bi", lower-case face, bold and italic as
// 1 or 0), a device with the face selected at a 1000-pixel em, and what the device
// held before. No device: empty, or a face that is not installed (the key stays).
struct DocxLabelFontEntry {
  String Key;
  std::unique_ptr<platform::text::TTextDevice> Device;
  std::shared_ptr<platform::text::TDeviceFont> Font;
  std::shared_ptr<platform::text::TDeviceFont> Previous;

  DocxLabelFontEntry();
  ~DocxLabelFontEntry();
  DocxLabelFontEntry(const DocxLabelFontEntry&) = delete;
  DocxLabelFontEntry& operator=(const DocxLabelFontEntry&) = delete;

  // Opens Face; released again when the face is not installed (nor drawn by a
  // stand-in) or answers to another name.
  void Open(std::u16string_view Face, bool Bold, bool Italic);
  void Release();
};

// Text in Face at SizePt points; 0 for an empty face or text, a size not above 0, or a
// face that is neither installed nor drawn by a stand-in.
double DocxLabelTextWidth(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text);
// The width in the first family of a font-family list (quoted names allowed, commas
// between) that measures above 0; 0 when none does.
double DocxLabelTextWidthInFamilies(std::u16string_view Families, double SizePt, bool Bold, bool Italic,
                                    std::u16string_view Text);

// The office module's start-up and shut-down: the cache's lock, made once; the cache
// emptied (no conversion may run); the lock freed after it.
void CreateDocxLabelFontLock();
void ClearDocxLabelFontCache();
void FreeDocxLabelFontLock();
// The keys of the used entries in slot order (for tests and dumps).
std::vector<String> DocxLabelFontCacheKeys();

}  // namespace vyk
