// Native classes the member access and assignment tests reach from scripts: each is
// registered with the reflection registry and as a native class, and the script
// classes that add registered members live in the global parser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ScriptEvents.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htutils/Object.h"

namespace vyk::tests {

using platform::String;

// Lines with a default indexed property.
class TMemberLines : public TObject {
 public:
  std::vector<String> Items{u"l0", u"l1", u"l2"};
};

class TMemberBar : public TObject {
 public:
  int32_t Count = 7;
  int32_t Other = -1;
  int32_t Tag = 0;
  uint32_t Style = 0;
  double Ratio = 0;
  String Caption = u"bar";
  std::vector<String> Values{u"v0", u"v1", u"v2"};
  std::unique_ptr<TMemberLines> Lines = std::make_unique<TMemberLines>();
  // The lines objects Swap replaced, kept for the tests to look at.
  std::vector<std::unique_ptr<TMemberLines>> Retired;
  TNotifyEvent OnClick;
  std::function<void(TObject*, uint16_t&)> OnKey;
  platform::Variant Data;
  String GetValue(int32_t I) const { return Values.at(static_cast<size_t>(I)); }
  platform::Variant Echo(const platform::Variant& V) const { return V; }
  int32_t Twice(int32_t A) const { return 2 * A; }
  // Gives the bar a fresh lines object.
  void Swap() {
    Retired.push_back(std::move(Lines));
    Lines = std::make_unique<TMemberLines>();
  }
};

class TMemberBaz : public TObject {
 public:
  int32_t Count = 70;
};

// Served by its script class's generic handler: Magic reads 42 and stores into Stored;
// TMemberGeneric.Sum(a, b) adds; every other name falls through to the usual lookup.
class TMemberGeneric : public TObject {
 public:
  platform::Variant Stored;
};

// Holds a lines object in a field (written through the field's default property) and
// one without a default property.
class TMemberHolder : public TObject {
 public:
  TMemberLines* Lines = nullptr;
  TMemberGeneric* Plain = nullptr;
};

// Made by its script constructor.
class TMemberFoo : public TObject {
 public:
  explicit TMemberFoo(int32_t A) : Value(A) {}
  int32_t Value;
};

// Registers the classes once; answers the recorder of the registered setters' calls.
struct TMemberSetterCalls {
  String Caption;
  int32_t Index = -1;
  String Item;
  int32_t Destroyed = 0;
};
TMemberSetterCalls& RegisterMemberClasses();

// The set literal of the built-in library, for parsers of the tests.
void AddSetConstructor(THtScriptParser& Parser);

// A parser over Text with the member classes and the set literal; the objects handed
// to it as globals are forgotten when it goes.
struct TMemberRun {
  explicit TMemberRun(const String& Text);
  ~TMemberRun();
  TMemberRun& Obj(const String& Name, TObject* O);
  void Run();
  // The message of what running raises; "(no exception)" when nothing does.
  std::string Failure();
  platform::Variant Get(const String& Name) { return P.GetVar(Name); }

  // The classes are in the global parser before the parser is made.
  bool FRegistered;
  THtScriptParser P;
  std::vector<TObject*> Forget;
};

}  // namespace vyk::tests
