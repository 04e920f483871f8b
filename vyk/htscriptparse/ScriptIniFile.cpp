// TIniFile as scripts make it: an ini file over the platform's, its name resolved when it
// is made against the parser's base folder and refused outside the granted roots. Every
// write goes to the file at once. The member set is listed in this folder's README.
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace {

// Reads are answered from FIni, while each method that changes it calls UpdateFile before
// returning. Integer and Boolean writes have no method here: their routines, registered below,
// format the value and go through WriteString, so they share its flush.
class TScriptIniFile : public TObject {
 public:
  // FName keeps the name as the script gave it, for the FileName property; only FIni gets the
  // resolved path.
  TScriptIniFile(const String& Name, const std::filesystem::path& Path) : FName(Name), FIni(Path) {}

  String ReadString(const String& Section, const String& Ident, const String& Default) const {
    return FIni.ReadString(Section, Ident, Default);
  }
  void WriteString(const String& Section, const String& Ident, const String& Value) {
    FIni.WriteString(Section, Ident, Value);
    FIni.UpdateFile();
  }
  int32_t ReadInteger(const String& Section, const String& Ident, int32_t Default) const {
    // Find, unlike ReadString, tells a missing key from a present one without needing a default
    // text.
    const std::optional<String> v = FIni.Find(Section, Ident);
    if (!v) return Default;
    try {
      // Text that does not parse, such as "abc", raises here and ends as Default, so a script sees
      // no exception for a malformed number.
      return HtScriptStrToInt(*v);
    } catch (const platform::Exception&) {
      return Default;
    }
  }
  bool ReadBool(const String& Section, const String& Ident, bool Default) const {
    const std::optional<String> v = FIni.Find(Section, Ident);
    // An empty value counts as missing here. Beyond that only the exact text "0" is false: "1" and
    // "-1" both read as true.
    if (!v || v->empty()) return Default;
    return *v != u"0";
  }
  void DeleteKey(const String& Section, const String& Ident) {
    FIni.DeleteKey(Section, Ident);
    FIni.UpdateFile();
  }
  void EraseSection(const String& Section) {
    FIni.EraseSection(Section);
    FIni.UpdateFile();
  }
  bool SectionExists(const String& Section) const {
    // Names are compared with SameTextAscii and not with ==, in a scan over the sections that
    // stops at the first match.
    for (const String& s : FIni.Sections())
      if (platform::SameTextAscii(s, Section)) return true;
    return false;
  }
  // Asks whether Find gives a value at all, not what it holds, so a key found with empty text
  // exists although ReadBool would return its default for it.
  bool ValueExists(const String& Section, const String& Ident) const { return FIni.Find(Section, Ident).has_value(); }
  void ReadSections(TStrings* Strings) const {
    // Clearing first makes the result replace the list's old content; with no sections the caller
    // gets an empty list.
    Strings->Clear();
    for (const String& s : FIni.Sections()) Strings->Add(s);
  }
  void ReadSection(const String& Section, TStrings* Strings) const {
    Strings->Clear();
    for (const String& k : FIni.Keys(Section)) Strings->Add(k);
  }
  void UpdateFile() const { FIni.UpdateFile(); }
  const String& FileName() const { return FName; }

 private:
  String FName;
  platform::IniFile FIni;
};

TObject* MakeIniFile(const String& FileName) {
  // The path check comes first, so a refused name raises before the file's existence or size is
  // looked at.
  const std::filesystem::path path(HtScriptGrantedPath(HtScriptCaller(), FileName));
  std::error_code ec;
  // A path that is not a regular file skips the limit, so a script can name a file that does not
  // exist yet. A size equal to the limit passes. If the size cannot be read, the error_code form
  // of file_size returns the largest uintmax_t value, and the file is refused as too large.
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > kHtScriptMaxLoadBytes)
    throw platform::EInOutError(u"File too large: '" + FileName + u"'", EFBIG);
  return new TScriptIniFile(FileName, path);
}

TStrings* StringsOf(TObject* O) {
  // The cast gives null both for a null object and for one of another class, so both raise the
  // same script exception.
  auto* s = dynamic_cast<TStrings*>(O);
  if (!s) throw EHtScriptException(u"Invalid class typecast");
  return s;
}

template <class F>
std::shared_ptr<THtNativeRoutine> R(F&& Routine) {
  return HtNativeRoutineOf(std::forward<F>(Routine));
}

}  // namespace

void HtRegisterIniFileClass(THtScriptParser& P) {
  // A static local, so the native class is registered on the first call only and shared by later
  // ones, while the script class below is registered anew with each parser passed in.
  static const THtNativeClass* const native = HtRegisterNativeClass<TScriptIniFile>(u"TIniFile", u"IniFiles");
  using T = TScriptIniFile;
  TScriptClass* c = P.RegisterClass(u"Create(const FileName: string)", R([](const String& FileName) { return MakeIniFile(FileName); }), native);
  // No setter routine is given, as the file is fixed when the object is made.
  c->RegisterProperty(u"FileName", u"string", R([](T* I) { return I->FileName(); }), nullptr, String(), false);
  c->RegisterMethod(u"ReadString(const Section, Ident, Default: string): string",
                    R([](T* I, const String& S, const String& K, const String& D) { return I->ReadString(S, K, D); }),
                    false);
  c->RegisterMethod(u"WriteString(const Section, Ident, Value: string)",
                    R([](T* I, const String& S, const String& K, const String& V) { I->WriteString(S, K, V); }), false);
  c->RegisterMethod(u"ReadInteger(const Section, Ident: string; Default: Integer): Integer",
                    R([](T* I, const String& S, const String& K, int32_t D) { return I->ReadInteger(S, K, D); }), false);
  c->RegisterMethod(u"WriteInteger(const Section, Ident: string; Value: Integer)",
                    R([](T* I, const String& S, const String& K, int32_t V) {
                      // Decimal digits with a leading minus where needed: -5 is stored as "-5".
                      I->WriteString(S, K, platform::Utf8ToString(std::to_string(V)));
                    }),
                    false);
  c->RegisterMethod(u"ReadBool(const Section, Ident: string; Default: Boolean): Boolean",
                    R([](T* I, const String& S, const String& K, bool D) { return I->ReadBool(S, K, D); }), false);
  // Writes the two texts ReadBool tells apart, so a stored Boolean reads back unchanged.
  c->RegisterMethod(u"WriteBool(const Section, Ident: string; Value: Boolean)",
                    R([](T* I, const String& S, const String& K, bool V) { I->WriteString(S, K, V ? u"1" : u"0"); }),
                    false);
  c->RegisterMethod(u"DeleteKey(const Section, Ident: string)",
                    R([](T* I, const String& S, const String& K) { I->DeleteKey(S, K); }), false);
  c->RegisterMethod(u"EraseSection(const Section: string)", R([](T* I, const String& S) { I->EraseSection(S); }),
                    false);
  c->RegisterMethod(u"SectionExists(const Section: string): Boolean",
                    R([](T* I, const String& S) { return I->SectionExists(S); }), false);
  c->RegisterMethod(u"ValueExists(const Section, Ident: string): Boolean",
                    R([](T* I, const String& S, const String& K) { return I->ValueExists(S, K); }), false);
  // StringsOf runs while the argument is evaluated, before ReadSections clears anything, so a
  // wrong object raises with no list touched.
  c->RegisterMethod(u"ReadSections(Strings: TStrings)", R([](T* I, TObject* L) { I->ReadSections(StringsOf(L)); }),
                    false);
  c->RegisterMethod(u"ReadSection(const Section: string; Strings: TStrings)",
                    R([](T* I, const String& S, TObject* L) { I->ReadSection(S, StringsOf(L)); }), false);
  c->RegisterMethod(u"UpdateFile", R([](T* I) { I->UpdateFile(); }), false);
}

}  // namespace vyk
