// The file helper group: the static operations scripts call through the names
// "TDirectory", "TPath" and "TFile". Every path of TDirectory and TFile is resolved
// against the calling parser's base folder and refused outside its granted roots, as the
// file routines are; TPath only takes texts apart. The member sets are listed in this
// folder's README.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

namespace {

namespace fs = std::filesystem;

// These empty types are never instantiated. Each one's typeid gives the type registry a distinct
// key for a helper that has no native class of its own.
struct TDirectoryHelperTag {};
struct TPathHelperTag {};
struct TFileHelperTag {};

// Script texts cross into filesystem paths as UTF-8 here and come back the same way in TextOf, so
// the two must keep to one encoding.
fs::path PathOf(const String& S) { return fs::path(platform::StringToUtf8(S)); }
String TextOf(const fs::path& P) { return platform::Utf8ToString(P.string()); }

// Builds texts such as "Cannot open file: 'a.txt'" and passes Code on as the error's number,
// either an errno constant or the value of an error_code. It never returns, so callers go on
// without a check.
[[noreturn]] void RaiseIO(const String& What, const String& Path, int Code) {
  throw platform::EInOutError(What + u": '" + Path + u"'", Code);
}

// The size is asked for before the file is opened, so a missing file is reported with the system's
// own message and an oversized one is refused before any of it is read. The bytes are decoded as
// UTF-8.
String ReadAllText(const String& Path) {
  const fs::path p(HtScriptGrantedPath(HtScriptCaller(), Path));
  // With an error_code, file_size reports a failure here instead of throwing filesystem_error, so
  // the script sees the same EInOutError as for the other failures.
  std::error_code ec;
  const uintmax_t size = fs::file_size(p, ec);
  if (ec) RaiseIO(platform::Utf8ToString(ec.message()), Path, ec.value());
  // A file of exactly kHtScriptMaxLoadBytes is still read.
  if (size > kHtScriptMaxLoadBytes) RaiseIO(u"File too large", Path, EFBIG);
  std::ifstream in(p, std::ios::binary);
  if (!in) RaiseIO(u"Cannot open file", Path, EIO);
  std::ostringstream bytes;
  // An empty file inserts nothing and sets the failbit of bytes; str() still gives the empty text,
  // so the stream's state is not tested.
  bytes << in.rdbuf();
  return platform::Utf8ToString(bytes.str());
}

// Both modes create a missing file; trunc drops the old contents, app writes behind them. Contents
// goes out as UTF-8 with no line end added.
void WriteText(const String& Path, const String& Contents, bool Append) {
  const fs::path p(HtScriptGrantedPath(HtScriptCaller(), Path));
  std::ofstream out(p, std::ios::binary | (Append ? std::ios::app : std::ios::trunc));
  if (!out) RaiseIO(u"Cannot create file", Path, EIO);
  out << platform::StringToUtf8(Contents);
  // Written text may still sit in the stream's buffer, so a full disk can show up only at the
  // flush. The destructor would flush too, but lose the error.
  if (!out.flush()) RaiseIO(u"Cannot write file", Path, EIO);
}

// The granted path itself is not used: that call is made for its refusal, and HtScriptDeleteFile
// gets the text as the script gave it.
void DeleteFile(const String& Path) {
  THtScriptParser& p = HtScriptCaller();
  HtScriptGrantedPath(p, Path);
  if (!HtScriptDeleteFile(p, Path)) RaiseIO(u"Cannot delete file", Path, ENOENT);
}

// Both paths are resolved before anything is copied, so a refused target leaves no trace.
void CopyFile(const String& Source, const String& Dest) {
  THtScriptParser& p = HtScriptCaller();
  const fs::path from(HtScriptGrantedPath(p, Source));
  const fs::path to(HtScriptGrantedPath(p, Dest));
  std::error_code ec;
  // An existing target is kept: the copy fails instead of overwriting it.
  fs::copy_file(from, to, fs::copy_options::none, ec);
  if (ec) RaiseIO(platform::Utf8ToString(ec.message()), Source, ec.value());
}

// Each entry pairs a callable with the declaration scripts see, and the two must agree in
// parameters and result. The + turns a lambda into a plain function pointer, so it cannot capture;
// the parser is asked for by HtScriptCaller() at each call.
const THtTypeInfo* DirectoryHelperType() {
  THtTypeRegistration<TDirectoryHelperTag> r(
      HtRegisterTypeInfo(typeid(TDirectoryHelperTag), u"TDirectory", THtTypeKind::Record));
  r.ClassMethod(u"Exists", +[](const String& P) { return HtScriptDirectoryExists(HtScriptCaller(), P); },
                u"class function Exists(const Path: string): Boolean");
  r.ClassMethod(u"CreateDirectory", +[](const String& P) { HtScriptForceDirectories(HtScriptCaller(), P); },
                u"class procedure CreateDirectory(const Path: string)");
  r.ClassMethod(u"Delete", +[](const String& P) { HtScriptRmDir(HtScriptCaller(), P); },
                u"class procedure Delete(const Path: string)");
  return r.Info();
}

const THtTypeInfo* PathHelperType() {
  THtTypeRegistration<TPathHelperTag> r(HtRegisterTypeInfo(typeid(TPathHelperTag), u"TPath", THtTypeKind::Record));
  // An absolute second path replaces the first: "a" and "b" give "a/b", but "a" and "/b" give
  // "/b".
  r.ClassMethod(u"Combine", +[](const String& A, const String& B) { return TextOf(PathOf(A) / PathOf(B)); },
                u"class function Combine(const Path1, Path2: string): string");
  r.ClassMethod(u"GetFileName", +[](const String& P) { return TextOf(PathOf(P).filename()); },
                u"class function GetFileName(const FileName: string): string");
  // Only the last extension goes: "a.tar.gz" gives "a.tar". A leading dot starts no extension, so
  // ".profile" stays whole.
  r.ClassMethod(u"GetFileNameWithoutExtension", +[](const String& P) { return TextOf(PathOf(P).stem()); },
                u"class function GetFileNameWithoutExtension(const FileName: string): string");
  // The dot is part of the result: "a.txt" gives ".txt", a name without extension the empty text.
  r.ClassMethod(u"GetExtension", +[](const String& P) { return TextOf(PathOf(P).extension()); },
                u"class function GetExtension(const FileName: string): string");
  r.ClassMethod(u"GetDirectoryName", +[](const String& P) { return TextOf(PathOf(P).parent_path()); },
                u"class function GetDirectoryName(const FileName: string): string");
  // The dot is added when Extension lacks it: "a.txt" with "md" or ".md" gives "a.md". An empty
  // Extension removes the old one and its dot.
  r.ClassMethod(u"ChangeExtension", +[](const String& P, const String& E) {
    return TextOf(PathOf(P).replace_extension(PathOf(E)));
  }, u"class function ChangeExtension(const Path, Extension: string): string");
  return r.Info();
}

const THtTypeInfo* FileHelperType() {
  THtTypeRegistration<TFileHelperTag> r(HtRegisterTypeInfo(typeid(TFileHelperTag), u"TFile", THtTypeKind::Record));
  r.ClassMethod(u"Exists", +[](const String& P) { return HtScriptFileExists(HtScriptCaller(), P); },
                u"class function Exists(const Path: string): Boolean");
  r.ClassMethod(u"ReadAllText", +[](const String& P) { return ReadAllText(P); },
                u"class function ReadAllText(const Path: string): string");
  r.ClassMethod(u"WriteAllText", +[](const String& P, const String& C) { WriteText(P, C, false); },
                u"class procedure WriteAllText(const Path, Contents: string)");
  r.ClassMethod(u"AppendAllText", +[](const String& P, const String& C) { WriteText(P, C, true); },
                u"class procedure AppendAllText(const Path, Contents: string)");
  r.ClassMethod(u"Delete", +[](const String& P) { DeleteFile(P); }, u"class procedure Delete(const Path: string)");
  r.ClassMethod(u"Copy", +[](const String& S, const String& D) { CopyFile(S, D); },
                u"class procedure Copy(const SourceFileName, DestFileName: string)");
  return r.Info();
}

}  // namespace

void THtScriptGlobal::RegisterFileHelpers() {
  // Described once per process; script classes keep pointers to the records.
  static const THtNativeClass* const kHelpers[] = {HtHelperRecord(u"TDirectory", u"IOUtils", DirectoryHelperType()),
                                                   HtHelperRecord(u"TPath", u"IOUtils", PathHelperType()),
                                                   HtHelperRecord(u"TFile", u"IOUtils", FileHelperType())};
  // The static array is filled on the first call only, while this loop runs on each call, so every
  // THtScriptGlobal registers the same records.
  for (const THtNativeClass* h : kHelpers) RegisterHelperClass(h->ClassName, h);
}

}  // namespace vyk
