/*
 * Provides the shared service object of the process and controls its lifetime. The constructor
 * registers the object in an atomic pointer, which lookups read without a lock, while creation
 * through HtGlobal and shutdown go through the module lock. Documents reach it for host styles,
 * URL text and images; background loads are passed to a loader made on first demand. Start-up has
 * to come before HtGlobal may create the instance, and destruction stops the loader before the
 * image sources and the style sheet go.
 */
#include "vyk/htmldraw/document/HtGlobal.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/DocLocalFiles.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/ImageLoader.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htutils/TextFiles.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

namespace {

// Guards ModuleStarted and ModuleRef. Instance is atomic because HtGlobalIfExists and the first
// test in HtGlobal read it without this lock.
std::mutex ModuleLock;
bool ModuleStarted = false;
std::atomic<THtGlobal*> Instance{nullptr};
std::unique_ptr<THtGlobal> ModuleRef;

}  // namespace

// --- virtual image sources

bool THtVirtualImageRes::GetImage(const String& Url, THtBytes& ImageData, int32_t) {
  // "logo:10" asks for resource "10/logo", and plain "logo" for "2/logo".
  const size_t colon = Url.find(u':');
  if (colon == String::npos) return ReadResource(Url, u"2", ImageData);
  return ReadResource(Url.substr(0, colon), Url.substr(colon + 1), ImageData);
}

bool THtVirtualImageRes::ReadResource(const String& Name, const String& Type, THtBytes& ImageData) {
  std::span<const uint8_t> bytes;
  if (!platform::FindResource(platform::StringToUtf8(Type + u"/" + Name), bytes)) return false;
  ImageData.assign(bytes.begin(), bytes.end());
  return true;
}

// --- the service

THtGlobal::THtGlobal() {
  THtGlobal* expected = nullptr;
  // The exchange succeeds only from null, so two threads cannot both register. When it throws, the
  // destructor does not run and the living instance stays registered.
  if (!Instance.compare_exchange_strong(expected, this))
    throw platform::Exception(u"Only single instance of THtGlobal is allowed");
  ScriptAdapterClass = [] { return std::make_unique<THtScriptAdapter>(); };
}

THtGlobal::~THtGlobal() {
  StopLoader();
  FImageSources.clear();
  FStyleSheet.reset();
  THtGlobal* self = this;
  Instance.compare_exchange_strong(self, nullptr);
}

void THtGlobal::StopLoader() {
  if (FLoader) FLoader->WaitFor();
  FLoader.reset();
}

TCSSStyleSheet* THtGlobal::StyleSheet() {
  if (!FStyleSheet) {
    FStyleSheet = std::make_unique<TCSSStyleSheet>();
    String all;
    for (size_t i = 0; i < FStyles.size(); ++i) {
      if (i) all += u"\n";
      all += FStyles[i];
    }
    if (!all.empty()) FStyleSheet->Parse(all);
    FLastStyleLine = int32_t(FStyles.size()) - 1;
  }
  // Lines added since: joined as they stand, so a rule may run over several lines.
  String rest;
  // Right after the first parse the index already points at the last line, so this loop adds
  // nothing.
  for (size_t i = size_t(FLastStyleLine + 1); i < FStyles.size(); ++i) rest += FStyles[i];
  if (!rest.empty()) FStyleSheet->Parse(rest);
  FLastStyleLine = int32_t(FStyles.size()) - 1;
  return FStyleSheet.get();
}

String THtGlobal::GetURL(THtDocument* Sender, const String& Url, TElement* Element) {
  if (OnGetUrl) return OnGetUrl(Sender, Url, Element);
  // Only files inside the document's folder (or a folder its caller allowed) are read,
  // links and ".." resolved; nothing is fetched from a network.
  const std::optional<std::filesystem::path> file = HtAllowedLocalFile(Sender, HtUrlDecodeForm(Url));
  if (!file) return {};
  // A file that cannot be loaded answers an empty string, like one that is not allowed.
  try {
    return HtLoadTextFile(platform::Utf8ToString(file->string()));
  } catch (const platform::Exception&) {
    return {};
  }
}

void THtGlobal::LoadImage(THtDocument* Doc, const String& Url, THtImage* Image, bool IsInline) {
  if (!FLoader) FLoader = std::make_unique<THtImageLoader>(this);
  FLoader->LoadImage(Url, Doc, Image, IsInline);
}

void THtGlobal::UnsubscribeLoads(THtDocument* Doc) {
  if (FLoader) FLoader->Unsubscribe(Doc);
}

THtVirtualImageSource* THtGlobal::FindSource(const String& Name) const {
  for (const auto& [name, source] : FImageSources)
    if (name == Name) return source.get();
  return nullptr;
}

// Without a slash, find gives npos and the whole URL is taken as the source name.
bool THtGlobal::IsVirtualImage(const String& Url) {
  const String url = CSSLowerText(Url);
  return FindSource(url.substr(0, url.find(u'/'))) != nullptr;
}

bool THtGlobal::GetImage(THtDocument* Sender, const String& Url, THtBytes& ImageData) {
  const size_t slash = Url.find(u'/');
  THtVirtualImageSource* source = FindSource(CSSLowerText(Url.substr(0, slash)));
  if (!source) return false;
  // "Res/logo:10" finds the source registered as "res" and passes it "logo:10". Without a Sender
  // the resolution is 96 DPI.
  const String rest = slash == String::npos ? String() : Url.substr(slash + 1);
  return source->GetImage(rest, ImageData, Sender ? Sender->DPI : 96);
}

void THtGlobal::RegisterVirtualImageSource(const String& SourceName,
                                           std::unique_ptr<THtVirtualImageSource> ImageSource) {
  FImageSources.emplace_back(CSSLowerText(SourceName), std::move(ImageSource));
}

// --- the process-wide instance

THtGlobal* HtGlobal() {
  if (THtGlobal* g = Instance.load()) return g;
  std::lock_guard<std::mutex> guard(ModuleLock);
  if (!ModuleStarted) throw platform::Exception(u"Assertion failure (htmldraw): HtGlobal before start-up");
  // Tested again under the lock, since another thread may have made the instance after the
  // unlocked look above.
  if (!ModuleRef) ModuleRef = std::make_unique<THtGlobal>();
  return ModuleRef.get();
}

THtGlobal* HtGlobalIfExists() { return Instance.load(); }

void HtGlobalStartup() {
  std::lock_guard<std::mutex> guard(ModuleLock);
  ModuleStarted = true;
}

void HtGlobalShutdown() {
  // The instance is moved out under the lock but destroyed after it is released, so the wait for
  // the loader thread in the destructor does not hold ModuleLock. ModuleStarted is already false
  // by then, so HtGlobal makes no replacement.
  std::unique_ptr<THtGlobal> ref;
  {
    std::lock_guard<std::mutex> guard(ModuleLock);
    ref = std::move(ModuleRef);
    ModuleStarted = false;
  }
  ref.reset();
}

}  // namespace vyk
