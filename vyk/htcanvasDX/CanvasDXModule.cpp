#include "vyk/htcanvasDX/CanvasDXModule.h"

#include <memory>
#include <mutex>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXCustomFonts.h"
#include "vyk/htcanvasDX/FontDX.h"
#include "vyk/htcanvasDX/TextDX.h"
#include "vyk/htdictionary.h"
#include "vyk/htdirect2d.h"

namespace vyk {

bool HtMakeDirectXCanvasDefault = false;

namespace {

constexpr int64_t kInstalledFamiliesCapacity = 31;

struct TUnit {
  std::mutex Lock;
  std::once_flag Enabled;
  bool Usable = false;
  std::unique_ptr<THtStringList> Families;
  std::unique_ptr<THtDXFontCollection> Shared;

  static TUnit& Get() {
    static TUnit instance;
    return instance;
  }
};

}  // namespace

bool SetUpDirectXCanvas(bool MakeDefault) {
  TUnit& unit = TUnit::Get();
  unit.Usable = false;
  try {
    // The helper raises when the device or a factory cannot be made.
    D2DHelper();
    DWriteFactory();
    InitTypographies();
    unit.Usable = vyk::IsDirectXSupported();
    if (unit.Usable && MakeDefault) HtDefaultCanvasClass = &THtCanvasDX::ClassInfo;
  } catch (...) {
    unit.Usable = false;
  }
  return unit.Usable;
}

void EnableDirectXCanvas() {
  std::call_once(TUnit::Get().Enabled, [] { SetUpDirectXCanvas(HtMakeDirectXCanvasDefault); });
}

bool DirectXCanvasUsable() {
  EnableDirectXCanvas();
  return TUnit::Get().Usable;
}

THtStringList* HtDXInstalledFamiliesIfMade() {
  TUnit& unit = TUnit::Get();
  std::lock_guard guard(unit.Lock);
  return unit.Families.get();
}

THtStringList* HtDXInstalledFamilies() {
  TUnit& unit = TUnit::Get();
  std::lock_guard guard(unit.Lock);
  if (!unit.Families) unit.Families = std::make_unique<THtStringList>(kInstalledFamiliesCapacity, false);
  return unit.Families.get();
}

THtDXFontCollection* HtDXSharedFontCollection(THtCanvasClass Class) {
  TUnit& unit = TUnit::Get();
  std::lock_guard guard(unit.Lock);
  if (!unit.Shared) unit.Shared = std::make_unique<THtDXFontCollection>(Class, true);
  return unit.Shared.get();
}

THtDXFontCollection* HtDXSharedFontCollectionIfMade() {
  TUnit& unit = TUnit::Get();
  std::lock_guard guard(unit.Lock);
  return unit.Shared.get();
}

void InitializeCanvasDX() {
  // The set-up makes the drawing helper, the text factory and the typographies (a
  // device surface and the installed fonts' collection): only a start that makes the
  // family the default needs them now. Otherwise the first question whether the family
  // is usable sets it up, and its pieces are each made on first use anyway.
  if (HtMakeDirectXCanvasDefault) EnableDirectXCanvas();
  HtDXInstalledFamilies();
}

void FinalizeCanvasDX() {
  TUnit& unit = TUnit::Get();
  {
    std::lock_guard guard(unit.Lock);
    unit.Shared.reset();
    unit.Families.reset();
  }
  HtDXClearWidthCache();
  FreeScriptFallbacks();
  FreeDXText();
  FreeDWriteFactory();
  if (HtDefaultCanvasClass == &THtCanvasDX::ClassInfo) HtDefaultCanvasClass = nullptr;
}

}  // namespace vyk
