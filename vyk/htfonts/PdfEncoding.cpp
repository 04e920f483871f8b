#include "vyk/htfonts/PdfEncoding.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/PdfEncodingTables.h"

namespace vyk {

namespace {

std::unique_ptr<THtCMap> gStandard, gWinAnsi, gMacRoman, gPDFDoc, gSymbol;
// Set once the five maps are complete; the lock orders building and freeing.
std::atomic<bool> gBuilt{false};

std::mutex& EncodingsLock() {
  static std::mutex lock;
  return lock;
}

void BuildMaps();

// The maps, built on first need.
void EnsureBuilt() {
  if (gBuilt.load(std::memory_order_acquire)) return;
  std::lock_guard lock(EncodingsLock());
  if (gBuilt.load(std::memory_order_relaxed)) return;
  BuildMaps();
  gBuilt.store(true, std::memory_order_release);
}

// Map, once the five are built.
THtCMap* Built(const std::unique_ptr<THtCMap>& Map) {
  EnsureBuilt();
  return Map.get();
}

}  // namespace

THtCMap* TPDFEncoding::StandardEncoding() { return Built(gStandard); }
THtCMap* TPDFEncoding::WinAnsiEncoding() { return Built(gWinAnsi); }
THtCMap* TPDFEncoding::MacRomanEncoding() { return Built(gMacRoman); }
THtCMap* TPDFEncoding::PDFDocEncoding() { return Built(gPDFDoc); }
THtCMap* TPDFEncoding::SymbolEncoding() { return Built(gSymbol); }

void BuildPdfEncodings() { EnsureBuilt(); }

namespace {

// ISO 32000-1, Annex D.2 (Latin character set and encodings) and D.5 (Symbol).
void BuildMaps() {
  gStandard = std::make_unique<THtCMap>();
  gWinAnsi = std::make_unique<THtCMap>();
  gMacRoman = std::make_unique<THtCMap>();
  gPDFDoc = std::make_unique<THtCMap>();
  gSymbol = std::make_unique<THtCMap>();
  for (const TPdfLatinGlyph& g : kPdfLatinGlyphs) {
    const String name = platform::AsciiToString(g.Name);
    auto add = [&](THtCMap& map, uint8_t code) {
      if (code) map.AddRec(code, code, g.Unicode, {}, name);
    };
    add(*gStandard, g.Std);
    add(*gWinAnsi, g.Win);
    add(*gMacRoman, g.Mac);
    add(*gPDFDoc, g.Pdf);
  }
  // Unlike filling every gap from 127 to 160 with bullets, codes 160 and 173 keep the
  // space and hyphen the standard gives them in WinAnsiEncoding (Annex D.2, notes 5
  // and 6); the remaining unused codes show as bullets.
  gWinAnsi->AddRec(160, 160, 0x0020, {}, u"space");
  gWinAnsi->AddRec(173, 173, 0x002D, {}, u"hyphen");
  gStandard->Sort();
  gMacRoman->Sort();
  gPDFDoc->Sort();
  gWinAnsi->Sort();
  // Codes are unique in each map, so the bullets can be added together and sorted once.
  std::vector<uint32_t> unused;
  for (uint32_t code = 127; code <= 160; ++code)
    if (!gWinAnsi->Find(code)) unused.push_back(code);
  for (uint32_t code : unused) gWinAnsi->AddRec(code, code, 0x2022, {}, u"bullet");
  gWinAnsi->Sort();
  for (const TPdfSymbolGlyph& g : kPdfSymbolGlyphs)
    gSymbol->AddRec(g.Code, g.Code, g.Unicode, {}, platform::AsciiToString(g.Name));
  gSymbol->Sort();
}

}  // namespace

void FreePdfEncodings() {
  std::lock_guard lock(EncodingsLock());
  gBuilt.store(false, std::memory_order_release);
  gStandard.reset();
  gWinAnsi.reset();
  gMacRoman.reset();
  gPDFDoc.reset();
  gSymbol.reset();
}

}  // namespace vyk
