#include "vyk/htcanvas/PagedExporter.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htdictionary.h"

namespace vyk {

namespace {

// One registration.
class THtExporterContainer : public TObject {
 public:
  THtExporterContainer(const String& AFormat, THtPagedExporterClass AExporterClass)
      : Format(AFormat), ExporterClass(AExporterClass) {}

  String Format;
  THtPagedExporterClass ExporterClass;
};

std::u16string_view ContainerFormat(const TObject* Obj) { return static_cast<const THtExporterContainer*>(Obj)->Format; }

// The registrations by format name; owns its containers.
class THtExporterList : public THtObjectDictionary {
 public:
  THtExporterList() : THtObjectDictionary(4, true, ContainerFormat) {}
};

// Written at start-up (first registration) and shut-down, read in between.
std::unique_ptr<THtExporterList>& Registry() {
  static std::unique_ptr<THtExporterList> registry;
  return registry;
}

}  // namespace

constinit const THtPagedExporterClassOf<THtPagedExporter> THtPagedExporter::ClassInfo{"THtPagedExporter", nullptr};

constinit uint32_t PagedExportStartTick = 0;
constinit uint32_t PagedExportBudgetMS = 0;

uint32_t HtExportTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool HtExportBudgetSpent(uint32_t Now) {
  return PagedExportBudgetMS != 0 && Now - PagedExportStartTick > PagedExportBudgetMS;
}

String THtPagedExporter::FileFormat() { throw EAbstractError(); }

void THtPagedExporter::BeginDocument() { throw EAbstractError(); }

void THtPagedExporter::EndDocument() { throw EAbstractError(); }

bool THtPagedExporter::RenderPage(THtMetaList*, int32_t APageWidthPixels, int32_t APageHeightPixels) {
  if (HtExportBudgetSpent(HtExportTickCount())) {
    FOutOfTime = true;
    return false;
  }
  ++fPage;
  FPageWidthPixels = static_cast<float>(APageWidthPixels);
  FPageHeightPixels = static_cast<float>(APageHeightPixels);
  return true;
}

void THtPagedExporter::SavetoStream(platform::TStream&) { throw EAbstractError(); }

void THtPagedExporter::SavetoFile(const String& AFileName) {
  platform::TFileStream stream(std::filesystem::path(platform::StringToUtf8(AFileName)), platform::FileMode::Create);
  SavetoStream(stream);
}

void THtPagedExporter::RegisterExporter(const String& AFormat, THtPagedExporterClass AExporterClass) {
  auto& registry = Registry();
  if (!registry) registry = std::make_unique<THtExporterList>();
  TObject* found = nullptr;
  if (registry->TryGetValue(AFormat, found))
    static_cast<THtExporterContainer*>(found)->ExporterClass = AExporterClass;
  else
    registry->AddObject(new THtExporterContainer(AFormat, AExporterClass));
}

THtPagedExporterClass THtPagedExporter::FindExporter(const String& AFormat) {
  const auto& registry = Registry();
  TObject* found = nullptr;
  if (!registry || !registry->TryGetValue(AFormat, found)) return nullptr;
  return static_cast<THtExporterContainer*>(found)->ExporterClass;
}

void FreePagedExporters() { Registry().reset(); }

}  // namespace vyk
