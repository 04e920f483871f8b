// The script-facing classes of the common group and of the utility group: the bit sets,
// the lists of strings and of references, and Exception. What each offers scripts is
// described to the reflection registry here; the member sets are listed in this folder's
// README.
#include <exception>
#include <memory>

#include "platform/rtl/Exception.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptEnumerators.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

namespace {

// The platform's custom exception as scripts make it, below Exception.
class TScriptCustomException : public TScriptExceptionObject {
 public:
  using TScriptExceptionObject::TScriptExceptionObject;
};

// Rethrows the held exception so that the catch clauses can sort it by type. The text of a
// platform::Exception is taken as it is, while the what() of another std::exception goes through a
// UTF-8 conversion. No exception leaves the rethrow itself, since the last clause catches whatever
// the first two do not.
String MessageOf(const TScriptExceptionObject& E) {
  // std::rethrow_exception needs a non-null pointer, so an object that holds no exception answers
  // an empty message here.
  if (!E.Exception) return String();
  try {
    std::rethrow_exception(E.Exception);
  } catch (const platform::Exception& X) {
    return X.Message();
  } catch (const std::exception& X) {
    return platform::Utf8ToString(X.what());
  } catch (...) {
  }
  // Reached when the held value is neither a platform::Exception nor a std::exception, such as a
  // thrown int: it has no text to offer.
  return String();
}

// The initializer of the local static runs once in the process, however many parsers register the
// class, and other threads wait until it is through. If it throws, the static stays uninitialized
// and the next call starts over. Both registering functions below call this before they look the
// native class up by its typeid.
void DescribeException() {
  static const bool done = [] {
    HtRegisterClass<TScriptExceptionObject>(u"Exception")
        .Property(u"Message", [](const TScriptExceptionObject& E) { return MessageOf(E); });
    // The second template argument names the parent, so Message is described on the base alone.
    // The base goes first, here and in the native class records that follow.
    HtRegisterClass<TScriptCustomException, TScriptExceptionObject>(u"ECustomException");
    HtRegisterNativeClass<TScriptExceptionObject>(u"Exception", u"SysUtils");
    HtRegisterNativeClass<TScriptCustomException, TScriptExceptionObject>(u"ECustomException", u"SysUtils");
    return true;
  }();
  (void)done;
}

// Runs once per process in the same way as DescribeException. It covers the bit set and the lists,
// while the collection and the component are described by their own registering functions.
void DescribeLists() {
  static const bool done = [] {
    // Size has a second lambda and can therefore be assigned by scripts; Count of the lists below
    // has only a reader and changes through Add, Insert, Delete and the like.
    HtRegisterClass<TBits>(u"TBits")
        .Property(u"Size", [](const TBits& B) { return B.Size(); }, [](TBits& B, int32_t N) { B.SetSize(N); })
        .IndexedProperty(
            u"Bits", [](const TBits& B, int32_t I) { return B.Get(I); },
            [](TBits& B, int32_t I, bool V) { B.Put(I, V); }, true)
        .Method(u"OpenBit", &TBits::OpenBit, u"function OpenBit: Integer");
    HtRegisterNativeClass<TBits>(u"TBits", u"Classes");
    // The name given to Method is the one scripts use and may differ from the C++ member: Add
    // calls AddString here and AddItem for TList. The declaration text has to agree with the
    // member's parameters and result.
    HtRegisterClass<TStrings>(u"TStrings")
        .Property(u"Count", [](const TStrings& L) { return L.Count(); })
        .Property(u"Text", [](const TStrings& L) { return L.Text(); },
                  [](TStrings& L, const String& S) { L.SetText(S); })
        .IndexedProperty(
            u"Strings", [](const TStrings& L, int32_t I) { return L.Get(I); },
            [](TStrings& L, int32_t I, const String& S) { L.Put(I, S); }, true)
        .Method(u"Add", &TStrings::AddString, u"function Add(const S: string): Integer")
        .Method(u"Insert", &TStrings::Insert, u"procedure Insert(Index: Integer; const S: string)")
        .Method(u"Delete", &TStrings::Delete, u"procedure Delete(Index: Integer)")
        .Method(u"Clear", &TStrings::Clear, u"procedure Clear")
        .Method(u"IndexOf", &TStrings::IndexOf, u"function IndexOf(const S: string): Integer");
    // Only Sort is added, since TStrings is named as the parent and carries the rest.
    HtRegisterClass<TStringList, TStrings>(u"TStringList").Method(u"Sort", &TStringList::Sort, u"procedure Sort");
    HtRegisterClass<TList>(u"TList")
        .Property(u"Count", [](const TList& L) { return L.Count(); })
        .IndexedProperty(
            u"Items", [](const TList& L, int32_t I) { return L.Get(I); },
            [](TList& L, int32_t I, TObject* O) { L.Put(I, O); }, true)
        .Method(u"Add", &TList::AddItem, u"function Add(Item: TObject): Integer")
        .Method(u"Insert", &TList::Insert, u"procedure Insert(Index: Integer; Item: TObject)")
        .Method(u"Delete", &TList::Delete, u"procedure Delete(Index: Integer)")
        .Method(u"Remove", &TList::Remove, u"function Remove(Item: TObject): Integer")
        .Method(u"IndexOf", &TList::IndexOf, u"function IndexOf(Item: TObject): Integer")
        .Method(u"Clear", &TList::Clear, u"procedure Clear");
    HtRegisterNativeClass<TStrings>(u"TStrings", u"Classes");
    HtRegisterNativeClass<TStringList, TStrings>(u"TStringList", u"Classes");
    HtRegisterNativeClass<TList>(u"TList", u"Classes");
    return true;
  }();
  (void)done;
}

// An exception a script makes is its parser's object, never raised away from it: a raise
// throws a copy of the exception it holds.
template <class T>
std::shared_ptr<THtNativeRoutine> MadeException() {
  // The constructor routine takes its parser from the running call, not from a capture, so one
  // routine serves whichever parser calls it. Without a calling parser there is nobody to give the
  // object to, hence the error before anything is made.
  return HtNativeRoutineOf([](const String& Message) -> TObject* {
    THtScriptParser* calling = HtCallingParser();
    if (!calling) throw EHtScriptException(u"A built-in routine was called outside a script");
    // make_exception_ptr wraps the message without a raise; MessageOf reads it back later. Both
    // script classes hold a platform::Exception, and only T differs. The unique_ptr keeps the
    // object until release() hands it to CreateObject.
    auto made = std::make_unique<T>(std::make_exception_ptr(platform::Exception(Message)));
    return calling->CreateObject(made.release());
  });
}

}  // namespace

// The description comes first, because the class record is looked up by typeid in the same call
// that registers the constructor.
void HtRegisterExceptionClass(THtScriptParser& P) {
  DescribeException();
  P.RegisterClass(u"Create(Message: string)", MadeException<TScriptExceptionObject>(),
                  HtFindNativeClass(typeid(TScriptExceptionObject)));
}

void HtRegisterCustomExceptionClass(THtScriptParser& P) {
  DescribeException();
  P.RegisterClass(u"Create(Message: string)", MadeException<TScriptCustomException>(),
                  HtFindNativeClass(typeid(TScriptCustomException)));
}

// Registers the classes with one parser; the descriptions are shared by the process, but the
// script classes and their enumerator settings are set for each parser P. DescribeLists must stay
// first, as the typeid lookups below depend on its records.
void HtRegisterListClasses(THtScriptParser& P) {
  DescribeLists();
  P.RegisterClass(u"Create()", HtNativeRoutineOf([]() -> TObject* { return new TBits; }),
                  HtFindNativeClass(typeid(TBits)));
  HtRegisterCollectionClass(P);
  // TStrings itself is abstract: what its constructor makes is a string list.
  TScriptClass* strings = P.RegisterClass(
      u"Create()", HtNativeRoutineOf([]() -> TObject* { return new TStringList; }), HtFindNativeClass(typeid(TStrings)));
  // The enumerator class is what a for-in loop uses to walk the object. It is set on the script
  // class that RegisterClass answers, so it can only follow the registration.
  strings->EnumeratorClass = TStringListEnumerator::Create;
  P.RegisterClass(u"Create()", HtNativeRoutineOf([]() -> TObject* { return new TStringList; }),
                  HtFindNativeClass(typeid(TStringList)));
  TScriptClass* list = P.RegisterClass(u"Create()", HtNativeRoutineOf([]() -> TObject* { return new TList; }),
                                       HtFindNativeClass(typeid(TList)));
  list->EnumeratorClass = TListEnumerator::Create;
  HtRegisterComponentClass(P);
}

}  // namespace vyk
