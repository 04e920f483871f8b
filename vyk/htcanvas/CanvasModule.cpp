#include "vyk/htcanvas/CanvasModule.h"

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FamilySelection.h"
#include "vyk/htcanvas/FontService.h"
#include "vyk/htcanvas/Hyphenation.h"
#include "vyk/htcanvas/KernGap.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {

namespace {

// Written only by start-up and shut-down, while no other thread runs.
int32_t Starts = 0;
std::recursive_mutex* ModuleLock = nullptr;

}  // namespace

THtCanvasLock::THtCanvasLock() : FMutex(ModuleLock) {
  if (FMutex) FMutex->lock();
}

THtCanvasLock::~THtCanvasLock() {
  if (FMutex) FMutex->unlock();
}

void InitializeCanvas() {
  if (Starts++ > 0) return;
  ModuleLock = new std::recursive_mutex();
  ResetDefaultTextStyle();
  InitializeFamilySelection();
}

void FinalizeCanvas() {
  if (Starts <= 0 || --Starts > 0) return;
  THtLanguage::FreeLanguages();
  THtCanvas::RegisterFontService(nullptr);
  // Deliberately before the lock: emptying the cache takes the lock.
  FreeKernGapCache();
  FreePagedExporters();
  delete ModuleLock;
  ModuleLock = nullptr;
  FinalizeDefaultTextStyle();
  FinalizeFamilySelection();
}

}  // namespace vyk
