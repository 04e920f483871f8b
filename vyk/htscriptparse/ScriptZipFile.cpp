// TZipFile as scripts make it: a zip archive opened for reading over the platform's
// reader, its entries listed, read and extracted, or opened for writing over the
// platform's writer, entries added from files and texts. The archive and every file are
// resolved against the parser's base folder and refused outside the granted roots; an
// entry is written only inside the folder it is extracted to, and an archive is given no
// entry name that would lead out of one. The member set is listed in this folder's README.
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ZipArchive.h"
#include "platform/rtl/ZipWriter.h"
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

// The name an entry is written under (forward slashes); refused when extracting it
// would lead out of the target folder, as the reader refuses it.
std::string WritableEntryName(const String& Name) {
  std::string name = platform::StringToUtf8(Name);
  for (char& c : name)
    if (c == '\\') c = '/';
  fs::path ignored;
  if (!EntryPath(fs::path("/"), name, ignored))
    throw platform::EZipError(u"Zip entry name '" + Name + u"' is absolute, has a drive or climbs with \"..\"");
  return name;
}

// How Open opens the archive (zmRead, zmReadWrite, zmWrite).
enum TZipOpenMode : int32_t { zmRead = 0, zmReadWrite = 1, zmWrite = 2 };

class TScriptZipFile : public TObject {
 public:
  // An archive being written is finished when the script frees it unclosed; what fails
  // then is lost with it.
  ~TScriptZipFile() override {
    try {
      Close();
    } catch (...) {
    }
  }
  void Open(const String& FileName, int32_t Mode) {
    Close();
    const fs::path path(HtScriptGrantedPath(HtScriptCaller(), FileName));
    if (Mode == zmWrite) {
      auto stream = std::make_unique<platform::TFileStream>(path, platform::FileMode::Create);
      FWriter = std::make_unique<platform::TZipWriter>(*stream);
      FStream = std::move(stream);
      return;
    }
    // Deliberately no updating in place: a damaged archive rewritten would lose entries.
    if (Mode != zmRead) throw platform::EZipError(u"Zip files are opened for reading or for writing, not both");
    auto stream = std::make_unique<platform::TFileStream>(path, platform::FileMode::OpenRead);
    auto archive = std::make_unique<platform::TZipArchive>(*stream);
    FStream = std::move(stream);
    FArchive = std::move(archive);
  }
  // An archive being written gets its central directory first.
  void Close() {
    FArchive.reset();
    std::unique_ptr<platform::TZipWriter> writer = std::move(FWriter);
    std::unique_ptr<platform::TStream> stream = std::move(FStream);
    if (writer) writer->Finish();
  }
  int32_t FileCount() const {
    if (FWriter) return static_cast<int32_t>(FWriter->Count());
    return FArchive ? static_cast<int32_t>(FArchive->Count()) : 0;
  }
  String FileName(int32_t Index) const {
    if (FWriter) return platform::Utf8ToString(FWriter->Name(Checked(Index)));
    return platform::Utf8ToString(Archive().Entry(Checked(Index)).Name);
  }
  int32_t IndexOf(const String& Name) const {
    if (FWriter) {
      const std::string wanted = platform::StringToUtf8(Name);
      for (int64_t i = 0; i < FWriter->Count(); ++i)
        if (FWriter->Name(i) == wanted) return static_cast<int32_t>(i);
      return -1;
    }
    return static_cast<int32_t>(Archive().IndexOf(platform::StringToUtf8(Name)));
  }
  // The file's bytes as entry ArchiveName (the file's own name when empty).
  void Add(const String& FileName, const String& ArchiveName, int32_t Compression) {
    platform::TZipWriter& w = Writer();
    const fs::path path(HtScriptGrantedPath(HtScriptCaller(), FileName));
    const std::string name = WritableEntryName(ArchiveName.empty() ? platform::Utf8ToString(path.filename().string())
                                                                   : ArchiveName);
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) throw platform::EInOutError(platform::Utf8ToString(ec.message()) + u": '" + FileName + u"'", ec.value());
    if (size > kHtScriptMaxExtractBytes)
      throw platform::EZipEntryTooLarge(u"File passes the bytes a script may add to a zip archive: '" + FileName + u"'");
    std::vector<char> data(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size())))
      throw platform::EInOutError(u"Cannot read file '" + FileName + u"'", EIO);
    w.Add(name, data.data(), data.size(), CompressionOf(Compression), std::time(nullptr));
  }
  // Text as entry ArchiveName, in UTF-8.
  void AddText(const String& Text, const String& ArchiveName, int32_t Compression) {
    platform::TZipWriter& w = Writer();
    const std::string name = WritableEntryName(ArchiveName);
    const std::string data = platform::StringToUtf8(Text);
    w.Add(name, data.data(), data.size(), CompressionOf(Compression), std::time(nullptr));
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
    if (FWriter) throw platform::EZipError(u"Zip file is open for writing");
    if (!FArchive) throw platform::EZipError(u"Zip file is not open");
    return *FArchive;
  }
  platform::TZipWriter& Writer() {
    if (FArchive) throw platform::EZipError(u"Zip file is open for reading");
    if (!FWriter) throw platform::EZipError(u"Zip file is not open");
    return *FWriter;
  }
  // 0 stores, 8 (the format's method number for it) deflates.
  static platform::TZipCompression CompressionOf(int32_t Method) {
    if (Method == 0) return platform::TZipCompression::zcStored;
    if (Method == 8) return platform::TZipCompression::zcDeflated;
    throw platform::EZipError(u"Zip compression method " + platform::Utf8ToString(std::to_string(Method)) +
                              u" is not written (0 stored, 8 deflated)");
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

  std::unique_ptr<platform::TStream> FStream;
  std::unique_ptr<platform::TZipArchive> FArchive;
  std::unique_ptr<platform::TZipWriter> FWriter;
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
  c->RegisterMethod(u"Open(const FileName: string; Mode: Integer = 0)",
                    R([](T* Z, const String& F, int32_t M) { Z->Open(F, M); }), false);
  c->RegisterMethod(u"Add(const FileName: string; const ArchiveFileName: string = ''; Compression: Integer = 8)",
                    R([](T* Z, const String& F, const String& A, int32_t M) { Z->Add(F, A, M); }), false);
  c->RegisterMethod(u"AddText(const Text, ArchiveFileName: string; Compression: Integer = 8)",
                    R([](T* Z, const String& S, const String& A, int32_t M) { Z->AddText(S, A, M); }), false);
  c->RegisterMethod(u"Close", R([](T* Z) { Z->Close(); }), false);
  c->RegisterMethod(u"IndexOf(const FileName: string): Integer", R([](T* Z, const String& N) { return Z->IndexOf(N); }),
                    false);
  c->RegisterMethod(u"Read(const FileName: string): string", R([](T* Z, const String& N) { return Z->Read(N); }),
                    false);
  c->RegisterMethod(u"Extract(const FileName, Path: string)",
                    R([](T* Z, const String& N, const String& F) { Z->Extract(N, F); }), false);
  c->RegisterMethod(u"ExtractAll(const Path: string)", R([](T* Z, const String& F) { Z->ExtractAll(F); }), false);
  P.RegisterConst(u"zmRead", Variant(static_cast<int32_t>(zmRead)));
  P.RegisterConst(u"zmReadWrite", Variant(static_cast<int32_t>(zmReadWrite)));
  P.RegisterConst(u"zmWrite", Variant(static_cast<int32_t>(zmWrite)));
}

}  // namespace vyk
