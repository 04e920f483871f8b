/*
 * Checks the client side of the converter from the bottom up: virtual table slots, ProgID and GUID
 * texts, type libraries, object creation, and the whole conversion call. Tests that need a
 * converter put a plugin into a temporary ProgramFolder and pass its text to the code under test,
 * which looks for the library there. The registration tests use RegisterServer instead, and rely
 * on a new ProgramFolder starting with an empty registration file. Failures are read back as error
 * codes, exceptions or the exact text a user would see.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/Kestrova_TLB.h"
#include "frontend/uTessivo.h"
#include "frontend/xTypeLib.h"
#include "platform/com/ComError.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComString.h"
#include "platform/com/TypeLib.h"
#include "tests/frontend/FrontendTestSupport.h"

using namespace frontend;
using namespace platform::com;
using platform::String;

namespace {

// Takes the path's bytes as UTF-8 and gives the UTF-16 text that the frontend functions expect.
String U(const std::filesystem::path& path) { return platform::Utf8ToString(path.string()); }

// Slot of a virtual operation: the Itanium C++ ABI stores 1 + the byte offset in
// the virtual table in a pointer to a virtual member function.
template <class F>
ptrdiff_t SlotOf(F function) {
  // A member function pointer is wider than one word, so only its first word is copied, and memcpy
  // does it because no cast to an integer exists. With 8-byte pointers slot 7 lies at byte 56 and
  // is stored as 57: (57 - 1) / 8 = 7.
  ptrdiff_t raw;
  std::memcpy(&raw, &function, sizeof raw);
  return (raw - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

// RTLD_NOLOAD makes dlopen answer only for a library already in the process, so asking loads
// nothing. A successful answer still adds a reference, which dlclose gives back; afterwards the
// handle is only compared with null.
bool IsLoaded(const std::filesystem::path& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// The text form of CLASS_KestrovaX, in upper case with braces. The Guid test ties the two
// together, so the message tests can append it.
const String kClassId = u"{07D6CA34-07F9-4C4A-A55D-D832E3DCF861}";

}  // namespace

// Callers reach these operations by position, so adding or moving a virtual function shifts all
// that follow. IUnknown takes slots 0 to 2 and IDispatch 3 to 6, which puts the interface's own
// first operation, Convert, at 7 and its seventeenth at 7 + 16 = 23.
TEST(KestrovaInterface, OperationsSitAtTheirSlots) {
  EXPECT_EQ(SlotOf(&IKestrovaX::QueryInterface), 0);
  EXPECT_EQ(SlotOf(&IKestrovaX::Invoke), 6);
  EXPECT_EQ(SlotOf(&IKestrovaX::Convert), 7);
  EXPECT_EQ(SlotOf(&IKestrovaX::GetLastErrorText), 11);
  EXPECT_EQ(SlotOf(&IKestrovaX::Operation17), 23);
}

// The part before the first dot gets "64.dll" appended and the rest, further dots included, is the
// class: "A.B.C" gives "A64.dll" and "B.C". A leading dot leaves an empty stem; with no dot both
// results are empty.
TEST(ProgIDToDllName, SplitsAtTheFirstDot) {
  struct Case {
    String progId, dll, cls;
  } cases[] = {
      {u"Kestrova.KestrovaX", u"Kestrova64.dll", u"KestrovaX"},
      {u"A.B.C", u"A64.dll", u"B.C"},
      {u".X", u"64.dll", u"X"},
      {u"NoDot", u"", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    // Both start with old text, so the cases without a dot show that the outputs are cleared and
    // not merely left alone.
    String dll = u"stale", cls = u"stale";
    ProgIDToDllName(c.progId, dll, cls);
    EXPECT_EQ(dll, c.dll);
    EXPECT_EQ(cls, c.cls);
  }
}

// Formatting writes upper case, while parsing accepts lower case as well.
TEST(Guid, TextFormRoundTrips) {
  EXPECT_EQ(GUIDToString(CLASS_KestrovaX), kClassId);
  auto parsed = StringToGUID(u"{07d6ca34-07f9-4c4a-a55d-d832e3dcf861}");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, CLASS_KestrovaX);
  // In turn: empty, no braces, a digit that is not hexadecimal, and a missing dash made up by an
  // extra digit, so that the length is right and only the position of the dashes is wrong.
  for (const char16_t* bad : {u"", u"07D6CA34-07F9-4C4A-A55D-D832E3DCF861", u"{07D6CA34-07F9-4C4A-A55D-D832E3DCF86G}",
                              u"{07D6CA3407F9-4C4A-A55D-D832E3DCF8611}"})
    EXPECT_FALSE(StringToGUID(bad)) << platform::StringToUtf8(bad);
}

// Indexes follow the order of the type lines. The comment, the heading, the library line and the
// blank line take none, so IFoo is 0, Foo is 1 and 2 is already out of range.
TEST(TypeLib, TextFormListsTypesInOrder) {
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(LoadTypeLibFromText("# comment\ntessivo-typelib 1\nlibrary L {77A873DB-781D-4A7C-B175-4B987D12E16C}\n"
                                "dispatch IFoo {713D0E8F-4853-4D50-9AB2-8D8DDD1719B2}\n\n"
                                "coclass Foo {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}\n",
                                lib.OutArg()),
            S_OK);
  ASSERT_EQ(lib->GetTypeInfoCount(), 2u);
  WideString name;
  ASSERT_EQ(lib->GetDocumentation(1, name.OutArg(), nullptr), S_OK);
  EXPECT_EQ(name.Value(), u"Foo");
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(lib->GetTypeInfo(0, info.OutArg()), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attr->guid, IID_IKestrovaX);
  // The attributes go back through the object that gave them, before info is used again for the
  // next call.
  info->ReleaseTypeAttr(attr);
  EXPECT_EQ(lib->GetTypeInfo(2, info.OutArg()), TYPE_E_ELEMENTNOTFOUND);
}

TEST(TypeLib, RejectsMalformedText) {
  // One fault per case: no heading, a wrong heading word, another format number, an unreadable id,
  // an unknown kind of entry, and a coclass without a name.
  const char* cases[] = {
      "",
      "other-typelib 1\n",
      "tessivo-typelib 2\n",
      "tessivo-typelib 1\ncoclass Foo {nonsense}\n",
      "tessivo-typelib 1\nwidget Foo {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}\n",
      "tessivo-typelib 1\ncoclass {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}\n",
  };
  for (const char* text : cases) {
    ComPtr<ITypeLib> lib;
    EXPECT_EQ(LoadTypeLibFromText(text, lib.OutArg()), TYPE_E_CANTLOADLIBRARY) << text;
    // A failed load must leave the pointer empty, so that no half-read library reaches the caller.
    EXPECT_FALSE(lib);
  }
}

TEST(LoadCoClassList, ReadsTheLibraryEmbeddedInTheFile) {
  // A copy no other test of the process has loaded, so that "not loaded" means the reading
  // did not load it, whatever order the tests run in.
  const tests::TempDir dir;
  const std::filesystem::path copy = dir / "KestrovaCopy.so";
  std::filesystem::copy_file(tests::PluginPath("kestrova_plugin"), copy);
  TCoClassList list;
  ASSERT_TRUE(LoadCoClassList(U(copy), list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, u"KestrovaX");
  EXPECT_EQ(*list[0].Record, CLASS_KestrovaX);
  // Reading the file does not load it.
  EXPECT_FALSE(IsLoaded(copy));
  // Entries already in the list count towards the answer.
  EXPECT_TRUE(LoadCoClassList(U(tests::PluginPath("missing")), list) == false);
  ClearCoClassList(list);
  EXPECT_TRUE(list.empty());
}

TEST(LoadCoClassList, FailsForFilesWithoutTypeLibrary) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "plain.txt", "hello");
  TCoClassList list;
  EXPECT_FALSE(LoadCoClassList(U(dir / "plain.txt"), list));
  EXPECT_FALSE(LoadCoClassList(U(dir / "absent.so"), list));
  // A library with only non-coclass entries gives an empty list: false.
  tests::WriteFileText(dir / "types.tlb", "tessivo-typelib 1\ninterface I {713D0E8F-4853-4D50-9AB2-8D8DDD1719B2}\n");
  EXPECT_FALSE(LoadCoClassList(U(dir / "types.tlb"), list));
  // The same file that gave false just above now gives true, because one entry is already there.
  // After a readable file the answer says whether the list holds anything, not whether this file
  // added to it.
  list.push_back({u"Earlier", std::make_unique<GUID>(GUID_NULL)});
  EXPECT_TRUE(LoadCoClassList(U(dir / "types.tlb"), list));
}

TEST(CreateComObjectFromDll, CreatesFromTheLibraryBesideTheProgram) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin");
  // Old text shows that a successful creation clears the error.
  String error = u"stale";
  auto object = CreateComObjectFromDll(folder.Text(), kKestrovaProgID, error, kConverterDllName);
  ASSERT_TRUE(object);
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(AsKestrovaX(object));
}

TEST(CreateComObjectFromDll, TheConverterSharesOnlyTheComRuntimeWithTheProgram) {
  // The program exports what it links; a converter that exported the same libraries
  // would have their globals defined twice in one process, one copy standing in for
  // the other. Its own entry and the COM runtime (the errors it sets reach the
  // program through it) are all it may export.
  void* handle = dlopen(tests::PluginPath("kestrova_plugin").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, "DllGetClassObject"), nullptr);
  // These are mangled names, which spell out the namespaces and parameter types; a change to the
  // signature of SetErrorInfo changes the string to look up.
  EXPECT_NE(dlsym(handle, "_ZN8platform3com12SetErrorInfoEjPNS0_10IErrorInfoE"), nullptr);
  // The string must follow a rename of base::VerboseLog, since a name that exists nowhere gives
  // null too.
  EXPECT_EQ(dlsym(handle, "_ZN4base10VerboseLogE"), nullptr);  // base::VerboseLog
  dlclose(handle);
}

TEST(CreateComObjectFromDll, MatchesTheClassNameWhateverItsCase) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin_case");
  EXPECT_TRUE(CreateComObjectFromDll(folder.Text(), kKestrovaProgID, kConverterDllName));
}

TEST(CreateComObjectFromDll, NoExportGivesNoObjectAndNoErrorText) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin_noexport");
  // A library that loads but yields no object is not a loader error, so the text must end empty.
  // RunConversion then supplies a message of its own, as LibraryThatGivesNoObjectIsReported
  // checks.
  String error = u"stale";
  EXPECT_FALSE(CreateComObjectFromDll(folder.Text(), kKestrovaProgID, error, kConverterDllName));
  EXPECT_TRUE(error.empty());
}

TEST(CreateComObjectFromDll, ProgIDWithoutDotLoadsNothing) {
  tests::ProgramFolder folder;
  // The file carries the name that adding "64.dll" to the whole ProgID would give, so a missing
  // file cannot be the reason for getting no object.
  folder.PlaceConverter("kestrova_plugin", "NoDot64.dll");
  String error;
  EXPECT_FALSE(CreateComObjectFromDll(folder.Text(), u"NoDot", error, u""));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(IsLoaded(folder.Path() / "NoDot64.dll"));
}

TEST(CreateComObjectFromDll, GivenDllNameReplacesTheDerivedOne) {
  // The order matters: Kestrova64.dll must still be absent at the first call. The same call with
  // an empty name then succeeds once that file is placed.
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin", "Other.so");
  EXPECT_FALSE(CreateComObjectFromDll(folder.Text(), kKestrovaProgID, u""));  // Kestrova64.dll is absent
  EXPECT_TRUE(CreateComObjectFromDll(folder.Text(), kKestrovaProgID, u"Other.so"));
  // The derived name is used when none is given.
  folder.PlaceConverter("kestrova_plugin", "Kestrova64.dll");
  EXPECT_TRUE(CreateComObjectFromDll(folder.Text(), kKestrovaProgID, u""));
}

TEST(CreateComObjectFromDll, UnloadableLibraryGivesTheSystemText) {
  // The fixed name kConverterDllName has a dot, Kestrova.64.dll, which the derived Kestrova64.dll
  // lacks; the file written here must match the fixed one.
  tests::ProgramFolder folder;
  // A type library the loader can read, in a file that is no shared object.
  tests::WriteFileText(folder.Path() / "Kestrova.64.dll",
                       "tessivo-typelib 1\ncoclass KestrovaX {07D6CA34-07F9-4C4A-A55D-D832E3DCF861}\n");
  String error;
  EXPECT_FALSE(CreateComObjectFromDll(folder.Text(), kKestrovaProgID, error, kConverterDllName));
  // The loader's own words, naming the file.
  EXPECT_NE(error.find(u"Kestrova.64.dll"), String::npos) << platform::StringToUtf8(error);
}

TEST(CoKestrovaX, UnregisteredClassRaisesTheCreationMessage) {
  tests::ProgramFolder folder;  // empty registration file
  try {
    CoKestrovaX::Create();
    // Without this a Create that returned normally would pass the test.
    FAIL() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message(), u"Class not registered, ClassID: " + kClassId);
    EXPECT_EQ(e.ErrorCode, REGDB_E_CLASSNOTREG);
  }
}

TEST(CoKestrovaX, RegisteredClassIsCreated) {
  tests::ProgramFolder folder;
  RegisterServer(CLASS_KestrovaX, kKestrovaProgID, tests::PluginPath("kestrova_plugin"));
  EXPECT_TRUE(CoKestrovaX::Create());
  // The local machine's name is accepted as a remote host and goes through the same registration;
  // the other name throws although the class is registered.
  EXPECT_TRUE(CoKestrovaX::CreateRemote(u"localhost"));
  EXPECT_THROW(CoKestrovaX::CreateRemote(u"faraway"), EOleSysError);
  UnregisterServer(CLASS_KestrovaX, kKestrovaProgID);
  // Creation has succeeded before in this process, so the exception shows that the registration is
  // consulted anew.
  EXPECT_THROW(CoKestrovaX::Create(), EOleSysError);
}

TEST(CoKestrovaX, RelativeRegisteredPathIsRefused) {
  tests::ProgramFolder folder;
  // A bare file name would leave dlopen to search its own directories, so a registered path that
  // is not absolute is refused with CO_E_DLLNOTFOUND.
  RegisterServer(CLASS_KestrovaX, kKestrovaProgID, "kestrova_plugin.so");
  try {
    CoKestrovaX::Create();
    FAIL() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode, CO_E_DLLNOTFOUND);
  }
}

TEST(RunConversion, ConvertsThroughTheLibraryEvenWhenNothingIsRegistered) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin");
  tests::WriteFileText(folder.Path() / "in.pdf", "source bytes");
  // The plugin copies these bytes as they are, so equal contents show that both paths arrived in
  // the right order.
  String result = RunConversion(folder.Text(), U(folder.Path() / "in.pdf"), U(folder.Path() / "out.jpg"), u"-cjpg");
  EXPECT_EQ(result, u"Convert complete!");
  EXPECT_EQ(tests::ReadFileText(folder.Path() / "out.jpg"), "source bytes");
}

TEST(RunConversion, UsesTheRegistrationWithoutTheLibrary) {
  tests::ProgramFolder folder;
  tests::WriteFileText(folder.Path() / "in.pdf", "x");
  const String src = U(folder.Path() / "in.pdf"), dst = U(folder.Path() / "out.jpg");
  // With no library in the folder the class is created through the registration. The failure comes
  // back as text here, where CoKestrovaX::Create throws it.
  EXPECT_EQ(RunConversion(folder.Text(), src, dst, u"-cjpg"), u"Class not registered, ClassID: " + kClassId);
  RegisterServer(CLASS_KestrovaX, kKestrovaProgID, tests::PluginPath("kestrova_plugin"));
  EXPECT_EQ(RunConversion(folder.Text(), src, dst, u"-cjpg"), u"Convert complete!");
}

TEST(RunConversion, ShowsTheConverterTextsUnchanged) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin");
  const String missing = U(folder.Path() / "missing.pdf");
  // The /dev/null destination keeps these calls from leaving an output file.
  EXPECT_EQ(RunConversion(folder.Text(), missing, u"/dev/null", u"-cjpg"), u"Source file not found: " + missing);
  // The second call's text is the one shown.
  EXPECT_EQ(RunConversion(folder.Text(), missing, u"/dev/null", u"-counting"), u"error text 2");
  // A failing status skips the error text: the object's description, else the system's text.
  EXPECT_EQ(RunConversion(folder.Text(), missing, u"/dev/null", u"-fail"), u"The converter failed on purpose");
  EXPECT_EQ(RunConversion(folder.Text(), missing, u"/dev/null", u"-failbare"), u"Unspecified error");
}

TEST(RunConversion, LibraryThatGivesNoObjectIsReported) {
  tests::ProgramFolder folder;
  folder.PlaceConverter("kestrova_plugin_noexport");
  String result = RunConversion(folder.Text(), u"a", u"b", u"-cjpg");
  // The message puts the folder text and the file name together with nothing between them.
  EXPECT_EQ(result, u"Could not create the converter object from \"" + folder.Text() + u"Kestrova.64.dll\".");
}

TEST(RunConversion, SymbolicLinkToTheLibraryCounts) {
  tests::ProgramFolder folder;
  std::filesystem::create_symlink(tests::PluginPath("kestrova_plugin"), folder.Path() / "Kestrova.64.dll");
  tests::WriteFileText(folder.Path() / "in.pdf", "x");
  EXPECT_EQ(RunConversion(folder.Text(), U(folder.Path() / "in.pdf"), U(folder.Path() / "o"), u""),
            u"Convert complete!");
  // A dangling link is no library: the registration road is taken.
  std::filesystem::remove(folder.Path() / "Kestrova.64.dll");
  // The target is never created, so the link exists but leads nowhere. The old link had to go
  // first, because create_symlink fails on a name already taken.
  std::filesystem::create_symlink(folder.Path() / "nowhere.so", folder.Path() / "Kestrova.64.dll");
  EXPECT_EQ(RunConversion(folder.Text(), u"a", u"b", u""), u"Class not registered, ClassID: " + kClassId);
}
