// A stand-in converter for the tests: it implements IKestrovaX, carries its type
// library and exports DllGetClassObject. Convert copies the source to the
// destination; a missing source gives an error text. Built with PLUGIN_CONVERTS_HTML,
// a source the library has a reader for (by its extension or its first bytes) with a
// .pdf destination is converted through the library's HTML-to-PDF entry instead, and
// with an .html destination through its reader. Parameters steer the tests:
//   "-fail"       Convert fails with error information "The converter failed on purpose"
//   "-failbare"   Convert fails with E_FAIL and no error information
//   "-counting"   every GetLastErrorText answers "error text <n>", n counting the calls
// Build variants (CMakeLists.txt) change the type library, the export, the factory
// or the interfaces the object answers.
#include <atomic>
#include <cctype>
#include <filesystem>

#include "frontend/Kestrova_TLB.h"
#include "platform/com/ComError.h"
#include "platform/com/ComString.h"
#include "platform/com/TypeLib.h"

#ifdef PLUGIN_CONVERTS_HTML
#include "conversion/Units.h"
#include "conversion/xWeb.h"
#include "platform/rtl/Startup.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"
#include "tarnel/Units.h"
#include "tarnel/xVyk.h"
#include "vyk/Units.h"
#include "vyk/htcanvas/DocumentConverter.h"
#endif

#ifndef PLUGIN_CLASS_NAME
#define PLUGIN_CLASS_NAME "KestrovaX"
#endif
// Type-library lines placed before the converter's coclass.
#ifdef PLUGIN_TWO_CLASSES
#define PLUGIN_EARLIER_TYPES "coclass kestrovax {11111111-2222-3333-4444-555555555555}\n"
#else
#define PLUGIN_EARLIER_TYPES ""
#endif

TESSIVO_EMBED_TYPELIB(
    "tessivo-typelib 1\n"
    "library Kestrova {77A873DB-781D-4A7C-B175-4B987D12E16C}\n"
    "dispatch IKestrovaX {713D0E8F-4853-4D50-9AB2-8D8DDD1719B2}\n"
    PLUGIN_EARLIER_TYPES
    "coclass " PLUGIN_CLASS_NAME " {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}\n");

using namespace platform::com;
using frontend::IKestrovaX;
using platform::String;

namespace {

#ifdef PLUGIN_CONVERTS_HTML
bool HasExtension(const std::filesystem::path& File, std::initializer_list<std::string_view> Extensions) {
  std::string ext = File.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view e : Extensions)
    if (ext == e) return true;
  return false;
}

// The library's modules start once, on the first conversion, beside the host's own; the
// module is never unloaded, so they are never finalised.
bool LibraryStarted() {
  static const bool started = [] {
    auto* list = new platform::StartupList();
    list->Add(conversion::StartupUnits());
    list->Add(vyk::StartupUnits());
    list->Add(tarnel::StartupUnits());
    list->Initialize();
    // A document's alternative-format chunks are read with the library's readers.
    vyk::InstallDocxAltChunkConverter();
    return true;
  }();
  return started;
}

// A reader is registered for the source's format.
bool LibraryReads(const String& Source) {
  if (!LibraryStarted()) return false;
  const String format = tarnel::SourceFormat(Source);
  return !format.empty() && vyk::THtDocumentConverter::GetConverter(format) != nullptr;
}

bool ConvertToPdf(const String& Source, const String& Destination) {
  return LibraryStarted() && conversion::HtmlToPdfProc && conversion::HtmlToPdfProc(Source, Destination);
}
#endif

class TKestrovaX final : public IKestrovaX, public ISupportErrorInfo {
 public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (!object) return E_POINTER;
#ifdef PLUGIN_NO_INTERFACE
    const bool kestrova = false;  // an object of some other kind
#else
    const bool kestrova = iid == frontend::IID_IKestrovaX;
#endif
    if (iid == IID_IUnknown || iid == IID_IDispatch || kestrova) {
      *object = static_cast<IKestrovaX*>(this);
    } else if (iid == IID_ISupportErrorInfo) {
      *object = static_cast<ISupportErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++FRefCount; }
  uint32_t Release() override {
    uint32_t count = --FRefCount;
    if (count == 0) delete this;
    return count;
  }
  HRESULT InterfaceSupportsErrorInfo(const GUID& iid) override {
    return iid == frontend::IID_IKestrovaX ? S_OK : S_FALSE;
  }

  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, uint32_t, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, char16_t**, uint32_t, uint32_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT Invoke(int32_t, const GUID&, uint32_t, uint16_t, void*, void*, void*, uint32_t*) override {
    return E_NOTIMPL;
  }

  HRESULT Convert(BSTR source, BSTR destination, BSTR parameters) override {
    const String params = BstrToString(parameters);
    FCounting = params == u"-counting";
    if (params == u"-fail") {
      SetErrorInfo(0, CreateErrorInfo(u"The converter failed on purpose", u"KestrovaX").Get());
      return E_FAIL;
    }
    if (params == u"-failbare") return E_FAIL;
    const std::filesystem::path src = platform::StringToUtf8(BstrToString(source));
    const std::filesystem::path dst = platform::StringToUtf8(BstrToString(destination));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(src, ec)) {
      FLastError = u"Source file not found: " + BstrToString(source);
      return S_OK;
    }
#ifdef PLUGIN_CONVERTS_HTML
    if (HasExtension(dst, {".pdf", ".html"}) && LibraryReads(BstrToString(source))) {
      const bool converted = HasExtension(dst, {".pdf"})
                                 ? ConvertToPdf(BstrToString(source), BstrToString(destination))
                                 : tarnel::ConvertDocumentToHTML(BstrToString(source), BstrToString(destination));
      FLastError = converted ? String() : u"Cannot convert " + BstrToString(source);
      return S_OK;
    }
#endif
    std::filesystem::copy_file(src, dst, std::filesystem::copy_options::overwrite_existing, ec);
    FLastError = ec ? u"Cannot write " + BstrToString(destination) : String();
    return S_OK;
  }

  HRESULT GetLastErrorText(BSTR* text) override {
    if (!text) return E_POINTER;
    if (FCounting) {
      *text = SysAllocString(u"error text " + platform::AsciiToString(std::to_string(++FErrorCalls)));
      return S_OK;
    }
    *text = SysAllocString(FLastError);
    return S_OK;
  }

  HRESULT Operation2() override { return E_NOTIMPL; }
  HRESULT Operation3() override { return E_NOTIMPL; }
  HRESULT Operation4() override { return E_NOTIMPL; }
  HRESULT Operation6() override { return E_NOTIMPL; }
  HRESULT Operation7() override { return E_NOTIMPL; }
  HRESULT Operation8() override { return E_NOTIMPL; }
  HRESULT Operation9() override { return E_NOTIMPL; }
  HRESULT Operation10() override { return E_NOTIMPL; }
  HRESULT Operation11() override { return E_NOTIMPL; }
  HRESULT Operation12() override { return E_NOTIMPL; }
  HRESULT Operation13() override { return E_NOTIMPL; }
  HRESULT Operation14() override { return E_NOTIMPL; }
  HRESULT Operation15() override { return E_NOTIMPL; }
  HRESULT Operation16() override { return E_NOTIMPL; }
  HRESULT Operation17() override { return E_NOTIMPL; }

 private:
  ~TKestrovaX() = default;
  std::atomic<uint32_t> FRefCount{0};
  String FLastError;
  bool FCounting = false;
  int FErrorCalls = 0;
};

class TFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++FRefCount; }
  uint32_t Release() override {
    uint32_t count = --FRefCount;
    if (count == 0) delete this;
    return count;
  }
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
#ifdef PLUGIN_REFUSE_INSTANCE
    return E_OUTOFMEMORY;
#endif
    auto* converter = new TKestrovaX;
    converter->AddRef();
    HRESULT hr = converter->QueryInterface(iid, object);
    converter->Release();
    return hr;
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  ~TFactory() = default;
  std::atomic<uint32_t> FRefCount{0};
};

}  // namespace

#ifndef PLUGIN_NO_EXPORT
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != frontend::CLASS_KestrovaX) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new TFactory;
  factory->AddRef();
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}
#endif
