// THtPagedExporter: turns recorded pages into a document file, one page at a time.
// Exporter classes register process-wide under a format name (the last registration
// under a name wins); a recording canvas feeds an exporter its pages with ExportTo.
// An export may run under a time budget, which RenderPage enforces.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

// The exporter family's class reference: the virtual constructor and the format name.
class THtPagedExporterClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtPagedExporter* Create() const = 0;
  virtual String FileFormat() const = 0;
};
using THtPagedExporterClass = const THtPagedExporterClassInfo*;

template <class T>
class THtPagedExporterClassOf final : public THtPagedExporterClassInfo {
 public:
  using THtPagedExporterClassInfo::THtPagedExporterClassInfo;

  THtPagedExporter* Create() const override { return new T(); }
  String FileFormat() const override { return T::FileFormat(); }
};

// In an exporter class derived from THtPagedExporter (it must offer a constructor
// without arguments and a static FileFormat()):
#define HT_PAGED_EXPORTER_CLASS(TName)                          \
 public:                                                        \
  static const ::vyk::THtPagedExporterClassOf<TName> ClassInfo; \
  ::vyk::THtPagedExporterClass ClassType() const override { return &ClassInfo; }

#define HT_PAGED_EXPORTER_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtPagedExporterClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

// The operations marked abstract raise EAbstractError: every exporter provides them.
class THtPagedExporter : public TObject {
 public:
  static const THtPagedExporterClassOf<THtPagedExporter> ClassInfo;
  virtual THtPagedExporterClass ClassType() const { return &ClassInfo; }

  // Page -1: nothing rendered yet.
  THtPagedExporter() = default;

  // Abstract: the format name the exporter writes.
  static String FileFormat();

  // --- virtual operations, in slot order ---
  virtual void BeginDocument();  // abstract
  virtual void EndDocument();    // abstract
  // False: no anchors are collected for it.
  virtual bool WantsLinkAnchors() { return false; }
  // The anchor names some link of the export points at, sorted, each once.
  virtual void SetLinkAnchors(const std::vector<String>&) {}
  // False when the time budget is spent (nothing changes then); otherwise counts the
  // page and takes its size. Derived exporters call it first; false stops the export.
  virtual bool RenderPage(THtMetaList* AMeta, int32_t APageWidthPixels, int32_t APageHeightPixels);
  // Abstract: writes the finished document.
  virtual void SavetoStream(platform::TStream& AStream);
  // Creates (or empties) the file and writes the document into it.
  virtual void SavetoFile(const String& AFileName);

  // --- registry ---
  static void RegisterExporter(const String& AFormat, THtPagedExporterClass AExporterClass);
  // None for a name never registered; names compare exactly, letter case included.
  static THtPagedExporterClass FindExporter(const String& AFormat);

  // --- properties ---
  // The page being rendered: -1 before the first, 0 for the first.
  int32_t Page() const { return fPage; }
  float PageWidthPixels() const { return FPageWidthPixels; }
  float PageHeightPixels() const { return FPageHeightPixels; }
  // RenderPage refused a page because the time budget was spent.
  bool OutOfTime() const { return FOutOfTime; }

 protected:
  int32_t fPage = -1;
  float FPageWidthPixels = 0;
  float FPageHeightPixels = 0;

 private:
  bool FOutOfTime = false;
};

// The export time budget, set by the driver that exports under a time limit: the tick
// (HtExportTickCount) when the export began, and the milliseconds it may take; 0 means
// no budget. One budgeted export at a time.
extern uint32_t PagedExportStartTick;
extern uint32_t PagedExportBudgetMS;

// A monotonic millisecond tick, as 32 bits that wrap.
uint32_t HtExportTickCount();
// The budget is set and more than it has passed between the start tick and Now, counted
// in 32-bit arithmetic so that a wrap of the tick between them does not matter.
bool HtExportBudgetSpent(uint32_t Now);

// Canvas module shut-down: frees the registry.
void FreePagedExporters();

}  // namespace vyk
