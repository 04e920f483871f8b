// TZipFile as scripts make it: a zip archive opened for reading over the platform's
// reader, its entries listed, read and extracted. The archive and every target are
// resolved against the parser's base folder and refused outside the granted roots; an
// entry is written only inside the folder it is extracted to. The member set is listed
// in this folder's README.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace {

namespace fs = std::filesystem;

// The path below Folder an entry name gives; none for a name that leaves it (absolute,
// a drive, "..", or empty).
bool EntryPath(const fs::path& Folder, const std::string& Name, fs::path& Result) {
  std::string name = Name;
  for (char& c : name)
    if (c == '\\') c = '/';
  const fs::path relative = fs::path(name).lexically_normal();
  if (name.empty() || relative.is_absolute() || relative.has_root_name() || relative.empty()) return false;
  for (const fs::path& part : relative)
    if (part == ".." || part.string().find(':') != std::string::npos) return false;
  Result = Folder / relative;
  return true;
}

class TScriptZipFile : public TObject {
 public:
  void Open(const String& FileName) {
    Close();
    auto stream = std::make_unique<platform::TFileStream>(fs::path(HtScriptGrantedPath(HtScriptCaller(), FileName)),
                                                         platform::FileMode::OpenRead);
    auto archive = std::make_unique<platform::TZipArchive>(*stream);
    FStream = std::move(stream);
    FArchive = std::move(archive);
  }
  void Close() {
    FArchive.reset();
    FStream.reset();
  }
  int32_t FileCount() const { return FArchive ? static_cast<int32_t>(FArchive->Count()) : 0; }
  String FileName(int32_t Index) const { return platform::Utf8ToString(Archive().Entry(Checked(Index)).Name); }
  int32_t IndexOf(const String& Name) const {
    return static_cast<int32_t>(Archive().IndexOf(platform::StringToUtf8(Name)));
  }
  // The entry's data as UTF-8 text.
  String Read(const String& Name) const {
    const std::vector<uint8_t> data = Archive().Read(Found(Name), kHtScriptMaxLoadBytes);
    return platform::Utf8ToString(std::string(data.begin(), data.end()));
  }
  void Extract(const String& Name, const String& Folder) const {
    uint64_t total = 0;
    ExtractEntry(Found(Name), Folder, total);
  }
  void ExtractAll(const String& Folder) const {
    uint64_t total = 0;
    for (int64_t i = 0; i < Archive().Count(); ++i) ExtractEntry(i, Folder, total);
  }

 private:
  const platform::TZipArchive& Archive() const {
    if (!FArchive) throw platform::EZipError(u"Zip file is not open");
    return *FArchive;
  }
  int64_t Checked(int32_t Index) const {
    if (Index < 0 || Index >= FileCount())
      throw platform::EZipError(platform::Utf8ToString("Zip entry index out of bounds (" + std::to_string(Index) + ")"));
    return Index;
  }
  int64_t Found(const String& Name) const {
    const int64_t at = Archive().IndexOf(platform::StringToUtf8(Name));
    if (at < 0) throw platform::EZipError(u"Zip entry '" + Name + u"' not found");
    return at;
  }
  void ExtractEntry(int64_t Index, const String& Folder, uint64_t& Total) const {
    THtScriptParser& p = HtScriptCaller();
    const fs::path folder(HtScriptGrantedPath(p, Folder));
    const platform::TZipEntryInfo info = Archive().Entry(Index);
    const String name = platform::Utf8ToString(info.Name);
    fs::path target;
    if (!EntryPath(folder, info.Name, target))
      throw platform::EZipError(u"Zip entry '" + name + u"' lies outside its target folder");
    // A link inside the folder leading out of the granted roots is refused there.
    const fs::path resolved(HtScriptGrantedPath(p, platform::Utf8ToString(target.string())));
    const bool isFolder = !info.Name.empty() && (info.Name.back() == '/' || info.Name.back() == '\\');
    std::error_code ec;
    fs::create_directories(isFolder ? resolved : resolved.parent_path(), ec);
    if (ec) throw platform::EInOutError(platform::Utf8ToString(ec.message()) + u": '" + name + u"'", ec.value());
    if (isFolder) return;
    if (Total + info.Size > kHtScriptMaxExtractBytes)
      throw platform::EZipEntryTooLarge(u"Zip entries pass the bytes a script may extract: '" + name + u"'");
    const std::vector<uint8_t> data = Archive().Read(Index, kHtScriptMaxExtractBytes - Total);
    Total += data.size();
    std::ofstream out(resolved, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) throw platform::EInOutError(u"Cannot write file '" + name + u"'", EIO);
  }

  std::unique_ptr<platform::TFileStream> FStream;
  std::unique_ptr<platform::TZipArchive> FArchive;
};

template <class F>
std::shared_ptr<THtNativeRoutine> R(F&& Routine) {
  return HtNativeRoutineOf(std::forward<F>(Routine));
}

}  // namespace

void HtRegisterZipFileClass(THtScriptParser& P) {
  static const THtNativeClass* const native = HtRegisterNativeClass<TScriptZipFile>(u"TZipFile", u"Zip");
  using T = TScriptZipFile;
  TScriptClass* c = P.RegisterClass(u"Create()", R([]() -> TObject* { return new T; }), native);
  c->RegisterProperty(u"FileCount", u"Integer", R([](T* Z) { return Z->FileCount(); }), nullptr, String(), false);
  c->RegisterProperty(u"FileNames", u"string", R([](T* Z, int32_t I) { return Z->FileName(I); }), nullptr, u"Integer",
                      false);
  c->RegisterMethod(u"Open(const FileName: string)", R([](T* Z, const String& F) { Z->Open(F); }), false);
  c->RegisterMethod(u"Close", R([](T* Z) { Z->Close(); }), false);
  c->RegisterMethod(u"IndexOf(const FileName: string): Integer", R([](T* Z, const String& N) { return Z->IndexOf(N); }),
                    false);
  c->RegisterMethod(u"Read(const FileName: string): string", R([](T* Z, const String& N) { return Z->Read(N); }),
                    false);
  c->RegisterMethod(u"Extract(const FileName, Path: string)",
                    R([](T* Z, const String& N, const String& F) { Z->Extract(N, F); }), false);
  c->RegisterMethod(u"ExtractAll(const Path: string)", R([](T* Z, const String& F) { Z->ExtractAll(F); }), false);
}

}  // namespace vyk
