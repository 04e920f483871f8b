/*
 * Checks how registered C++ objects and records become XML node trees, and how the registry's
 * member descriptions read and write values. RegisterTypes fills the registry, the fixture calls
 * it before each of its tests, and Written then serialises one object and returns the dump to
 * compare. In the expected text simple members are attributes in name order, not registration
 * order, while arrays, records and member objects become child nodes. The registry test at the end
 * uses no fixture and registers its own classes.
 */
#include <gtest/gtest.h>

#include "tests/vyk/xml/XMLDump.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htxml/ObjectToXML.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {
namespace {

using testing::DumpXML;

enum class TShade { shLight, shDark, shOther };

struct TInner {
  String Text = u"in";
};

struct TOuter {
  int32_t Size = 5;
  TInner Q;
};

struct TManaged {
  int32_t Value = 1;
};

struct TPoint2 {
  int32_t X = 0;
  int32_t Y = 0;
  TShade Shade = TShade::shOther;
  // Its type is registered as managed. The walk over a TBigThing writes it as "M VALUE=1", while
  // the AddRecord call in RecordsAndTargets leaves it out.
  TManaged M;
};

class TPart : public TObject {
 public:
  String Label = u"part";
  TPart* Next = nullptr;
};

class TThing : public TObject {
 public:
  String FName = u"x";
  int32_t FCount = 3;
  bool FVisible = true;
  double FRatio = 2.5;
  std::vector<int32_t> FItems{1, 2};
  TPart* FPart = nullptr;
  TShade FShade = TShade::shDark;
  // Registered as protected, so the value 9 must not turn up in a dump.
  int32_t FSecret = 9;

  String Name() const { return FName; }
  int32_t Count() const { return FCount; }
  bool Visible() const { return FVisible; }
  double Ratio() const { return FRatio; }
  const std::vector<int32_t>& Items() const { return FItems; }
  TPart* Part() const { return FPart; }
  TShade Shade() const { return FShade; }
};

class TBigThing : public TThing {
 public:
  int64_t Big = 1234567890123;
  char16_t Letter = u'\u00e9';
  // A single byte E9, which is not valid UTF-8 on its own. It must dump as the same letter as the
  // char16_t member above, so the byte is taken as a character code.
  char Byte = '\xE9';
  // Half a day is added so that both the date part and the time part carry something. The member
  // is registered three times, as When, Day and Hour, with a different type info each time.
  double When = HtEncodeDate(2024, 2, 29) + 0.5;
  // This value and the next are small and large enough to be written with an exponent, as 1E-5 and
  // 1E20. Third shows the cut after 15 significant digits.
  double Tiny = 0.00001;
  double Huge = 1e20;
  double Third = 1.0 / 3;
  std::array<double, 2> Pair{{0.25, -4}};
  std::vector<TPoint2> Points{TPoint2{1, 2, TShade::shOther, {}}};
  std::vector<std::vector<int32_t>> Grid{{7}};
  TOuter P;
  std::string Utf8 = "\xC3\xA9t\xC3\xA9";
};

// The object that implements an interface value.
class TImpl : public TObject {
 public:
  int32_t Id = 42;
};

class TWithInterface : public TObject {
 public:
  TImpl Impl;
  // Points into this object, so the result is valid only as long as the holder lives.
  const TObject* Service() const { return &Impl; }
  int32_t Flags() const { return 3; }
};

void RegisterTypes() {
  // A static local is initialised once per process, so SetUp can call this before each test
  // without registering the types twice.
  static const bool done = [] {
    // Names go to the enumerators by position, so shOther gets the third. Its sharp s tells two
    // upper-casings apart: the object walk keeps the letter, and AddRecord expands it to STRASSE.
    HtRegisterEnum<TShade>(u"TShade", {u"shLight", u"shDark", u"stra\u00dfe"});
    HtRegisterRecord<TInner>(u"TInner").Field(u"Text", &TInner::Text);
    HtRegisterRecord<TOuter>(u"TOuter").Field(u"Size", &TOuter::Size).Field(u"Q", &TOuter::Q);
    HtRegisterRecord<TManaged>(u"TManaged", true).Field(u"Value", &TManaged::Value);
    HtRegisterRecord<TPoint2>(u"TPoint2")
        .Field(u"X", &TPoint2::X)
        .Field(u"y", &TPoint2::Y)
        .Field(u"Shade", &TPoint2::Shade)
        .Field(u"M", &TPoint2::M);
    HtRegisterClass<TPart>(u"TPart").Property(u"Label", [](const TPart& p) { return p.Label; });
    // Visibility decides what is written: the private and protected fields are missing from the
    // expected dumps, while members registered as public or with the default visibility appear.
    // FUntyped is known by name alone, with no member pointer to read, and leaves no output
    // either.
    HtRegisterClass<TThing>(u"TThing")
        .Field(u"FName", &TThing::FName, THtVisibility::Private)
        .Field(u"FSecret", &TThing::FSecret, THtVisibility::Protected)
        .UntypedField(u"FUntyped")
        .Property(u"Name", &TThing::Name)
        .Property(u"Count", &TThing::Count)
        .Property(u"Visible", &TThing::Visible)
        .Property(u"Ratio", &TThing::Ratio)
        .Property(u"Items", &TThing::Items)
        .Property(u"Part", &TThing::Part)
        .Property(u"Shade", &TThing::Shade, THtVisibility::Public);
    // Naming TThing as the base is what brings its properties into the dump of a TBigThing, after
    // the derived class's own.
    HtRegisterClass<TBigThing, TThing>(u"TBigThing")
        .Field(u"Big", &TBigThing::Big)
        .Field(u"Letter", &TBigThing::Letter)
        .Field(u"Byte", &TBigThing::Byte)
        .Field(u"When", &TBigThing::When, THtVisibility::Public, HtTypeDateTime())
        .Field(u"Day", &TBigThing::When, THtVisibility::Public, HtTypeDate())
        .Field(u"Hour", &TBigThing::When, THtVisibility::Public, HtTypeTime())
        .Field(u"Tiny", &TBigThing::Tiny)
        .Field(u"Huge", &TBigThing::Huge)
        .Field(u"Third", &TBigThing::Third)
        .Field(u"Pair", &TBigThing::Pair)
        .Field(u"Points", &TBigThing::Points)
        .Field(u"Grid", &TBigThing::Grid)
        .Field(u"P", &TBigThing::P)
        .Field(u"Utf8", &TBigThing::Utf8);
    HtRegisterClass<TImpl>(u"TImpl").Field(u"Id", &TImpl::Id);
    // The C++ types here are a plain object pointer and an int32_t, so the type infos are given by
    // hand to have the walk treat the values as an interface and a set.
    HtRegisterClass<TWithInterface>(u"TWithInterface")
        .Property(u"Service", &TWithInterface::Service, THtVisibility::Published,
                  HtNewTypeInfo(u"IService", THtTypeKind::Interface))
        .Property(u"Flags", &TWithInterface::Flags, THtVisibility::Published,
                  HtNewTypeInfo(u"TFlags", THtTypeKind::Set));
    return true;
  }();
  (void)done;
}

class ObjectToXml : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTypes(); }
};

std::string Written(const TObject& O, bool ClassProp = false, bool UpperCaseName = true) {
  // With a null target ObjecttoXML makes a new node, which the unique_ptr then owns.
  std::unique_ptr<THtXMLNode> node(ObjecttoXML(&O, ClassProp, nullptr, UpperCaseName));
  return DumpXML(node.get());
}

TEST_F(ObjectToXml, PublicAndPublishedMembers) {
  TThing thing;
  EXPECT_EQ(Written(thing),
            "Object COUNT=3 NAME=x RATIO=2.5 SHADE=SHDARK VISIBLE=TRUE\n  ITEMS\n    INTEGER V=1\n    INTEGER V=2\n");
  // Without upper-casing, member names, enumeration names and "True" keep their case. The array
  // items stay "INTEGER V=..." in both modes, and the string value "x" is never changed.
  EXPECT_EQ(Written(thing, false, false),
            "Object Count=3 Name=x Ratio=2.5 Shade=shDark Visible=True\n  Items\n    INTEGER V=1\n    INTEGER V=2\n");
}

TEST_F(ObjectToXml, MemberObjectsOnlyWithClassProp) {
  TPart part;
  TPart inner;
  inner.Label = u"inner";
  part.Next = &inner;
  TThing thing;
  thing.FPart = &part;
  // FPart is set, yet it is not written unless ClassProp asks for class-typed members.
  EXPECT_EQ(Written(thing).find("PART"), std::string::npos);
  // The member object's own class-typed members are left out, its names upper-cased.
  EXPECT_EQ(Written(thing, true, false),
            "Object Count=3 Name=x Ratio=2.5 Shade=shDark Visible=True\n  Items\n    INTEGER V=1\n    INTEGER V=2\n"
            "  Part LABEL=part\n");
  // A null member object writes no node at all, even with ClassProp.
  thing.FPart = nullptr;
  EXPECT_EQ(Written(thing, true).find("PART"), std::string::npos);
}

TEST_F(ObjectToXml, DerivedClassesNumbersDatesArraysAndRecords) {
  TBigThing big;
  // The expected date texts come from the node's own setters. The test thus demands that the walk
  // formats like SetDateTime, SetDate and SetTime without fixing the format itself.
  THtXMLNode dates;
  dates.SetDateTime(u"W", big.When);
  dates.SetDate(u"D", big.When);
  dates.SetTime(u"H", big.When);
  const std::string when = testing::ToUtf8(dates.GetAttribute(u"W"));
  const std::string day = testing::ToUtf8(dates.GetAttribute(u"D"));
  const std::string hour = testing::ToUtf8(dates.GetAttribute(u"H"));
  // The derived class first, then its base; records go to the node the walk
  // started with, also from inside arrays.
  EXPECT_EQ(Written(big), "Object BIG=1234567890123 BYTE=\u00e9 COUNT=3 DAY=" + day + " HOUR=" + hour +
                              " HUGE=1E20 LETTER=\u00e9 NAME=x RATIO=2.5 SHADE=SHDARK THIRD=0.333333333333333 TINY=1E-5"
                              " UTF8=\u00e9t\u00e9 VISIBLE=TRUE WHEN=" +
                              when +
                              "\n"
                              "  PAIR\n    DOUBLE V=0.25\n    DOUBLE V=-4\n"
                              "  POINTS\n    TPOINT2\n"
                              "  V SHADE=STRA\u00dfE X=1 Y=2\n"
                              "  M VALUE=1\n"
                              "  GRID\n    ARRAY\n      V\n        INTEGER V=7\n"
                              "  P SIZE=5\n"
                              "  Q TEXT=in\n"
                              "  ITEMS\n    INTEGER V=1\n    INTEGER V=2\n");
}

TEST_F(ObjectToXml, RecordsAndTargets) {
  TPoint2 point{3, 4, TShade::shOther, {}};
  THtXMLNode root;
  root.SetTag(u"root");
  // AddRecord: names always upper-cased, enumerations with the full mapping, managed
  // record members left out.
  THtXMLNode* target = root.AddRecord(&point, HtTypeInfoOf<TPoint2>(), u"", true, false);
  // The fourth argument was true, so the record went into a new child, tagged "Object" because no
  // name was given. The member registered as "y" comes out as "Y".
  EXPECT_EQ(DumpXML(&root), "root\n  Object SHADE=STRASSE X=3 Y=4\n");
  EXPECT_EQ(target, root.GetNode(0));
  // With false as the fourth argument no child is made: the record is written on root itself,
  // whose tag changes to the given name.
  root.AddRecord(&point, HtTypeInfoOf<TPoint2>(), u"pt", false, false);
  EXPECT_EQ(root.Tag(), u"pt");
  TThing thing;
  THtXMLNode* child = root.AddObject(&thing, u"Thing", true, false, true);
  EXPECT_EQ(child->Tag(), u"Thing");
  // A null object adds nothing, and the call returns the node it was made on.
  EXPECT_EQ(root.AddObject(nullptr, u"", false, false, true), &root);
  EXPECT_EQ(root.Tag(), u"pt");  // a tag is kept when no name is given
  std::unique_ptr<THtXMLNode> fresh(ObjecttoXML(&thing));
  EXPECT_EQ(fresh->Tag(), u"Object");
  THtXMLNode named;
  named.SetTag(u"mine");
  // A target passed in is filled and returned, not replaced, so the caller keeps ownership. Its
  // tag stays because it already has one.
  EXPECT_EQ(ObjecttoXML(&thing, false, &named), &named);
  EXPECT_EQ(named.Tag(), u"mine");
}

TEST_F(ObjectToXml, InterfacesAndKindsWithoutOutput) {
  TWithInterface holder;
  // Interface values follow the same switch as member objects, so Service needs ClassProp. The
  // set-kind Flags is left out in both calls.
  EXPECT_EQ(Written(holder), "Object\n");
  EXPECT_EQ(Written(holder, true), "Object\n  SERVICE ID=42\n");
}

TEST_F(ObjectToXml, UnknownArrayTypeAndUnregisteredTypes) {
  struct TBroken : public TObject {
    int32_t Value = 1;
  };
  HtRegisterClass<TBroken>(u"TBroken")
      .Field(u"Value", &TBroken::Value, THtVisibility::Public, HtNewTypeInfo(u"TBrokenArray", THtTypeKind::DynArray));
  // The type info calls an int32_t member a dynamic array, and the walk must stop there with an
  // exception instead of reading the integer as one.
  TBroken broken;
  try {
    Written(broken);
    FAIL() << "no exception";
  } catch (const EHtXML& e) {
    EXPECT_STREQ(e.what(), "Unknown array type");
  }
  // An unregistered class is not an error and gives a bare node, whereas asking for the type info
  // of an unregistered record throws.
  struct TUnregistered : public TObject {};
  TUnregistered plain;
  EXPECT_EQ(Written(plain), "Object\n");
  struct TNoRecord {};
  EXPECT_ANY_THROW(HtTypeInfoOf<TNoRecord>());
}

class TTable : public TObject {
 public:
  String Title = u"t";
  std::vector<int32_t> Cells = {1, 2, 3};
  const String& GetTitle() const { return Title; }
  void SetTitle(const String& V) { Title = V; }
  // Uses at(), so a bad index throws std::out_of_range instead of reading past the vector. SetCell
  // does the same.
  int32_t Cell(int32_t I) const { return Cells.at(static_cast<size_t>(I)); }
  void SetCell(int32_t I, int32_t V) { Cells.at(static_cast<size_t>(I)) = V; }
  String Name(int32_t I) const { return I == 0 ? String(u"zero") : String(u"other"); }
};
class TSubTable : public TTable {};
class TLoose : public TObject {};

TEST(ObjectRegistry, PropertyWritersAndIndexedProperties) {
  // A getter alone makes a property read-only, and a setter after it makes it writable. The last
  // argument of the Cells line marks it as the default property.
  const THtTypeInfo* table = HtRegisterClass<TTable>(u"TTable")
                                 .Property(u"Title", &TTable::GetTitle, &TTable::SetTitle)
                                 .IndexedProperty(u"Cells", &TTable::Cell, &TTable::SetCell, true)
                                 .IndexedProperty(u"Names", &TTable::Name)
                                 .Info();
  const THtTypeInfo* sub = HtRegisterClass<TSubTable, TTable>(u"TSubTable").Info();
  TTable t;
  // Names are matched without regard to case: "title" finds Title here, and "NAMES" finds Names
  // below.
  const THtMemberInfo* title = table->FindProperty(u"title");
  ASSERT_NE(title, nullptr);
  // The writer is a callable that may be empty, so it has to be tested before it is called.
  ASSERT_TRUE(title->Write);
  THtValue v;
  // A THtValue carries strings in Text and integers in Int, so the caller fills the field that
  // fits the property's type.
  v.Text = u"new";
  title->Write(&t, v);
  EXPECT_EQ(t.Title, u"new");
  THtValue read;
  title->Read(&t, read);
  EXPECT_EQ(read.Text, u"new");
  // The default property is found from a derived class too.
  const THtIndexedPropertyInfo* cells = sub->DefaultProperty();
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->Name, u"Cells");
  EXPECT_EQ(cells->TypeOf(), HtTypeInteger());
  THtValue seven;
  seven.Int = 7;
  // Cells starts as 1, 2, 3, so this replaces the 2 at index 1 with 7, and the read below must
  // return the new value.
  cells->Write(&t, 1, seven);
  THtValue cell;
  cells->Read(&t, 1, cell);
  EXPECT_EQ(cell.Int, 7);
  const THtIndexedPropertyInfo* names = table->FindIndexedProperty(u"NAMES");
  ASSERT_NE(names, nullptr);
  EXPECT_FALSE(names->IsDefault);
  EXPECT_FALSE(names->Write);
  THtValue name;
  names->Read(&t, 0, name);
  EXPECT_EQ(name.Text, u"zero");
  // A read-only property has no writer; a class without indexed properties no default.
  const THtTypeInfo* loose =
      HtRegisterClass<TLoose>(u"TLoose").Property(u"P", [](const TLoose&) { return 1; }).Info();
  EXPECT_FALSE(loose->FindProperty(u"P")->Write);
  EXPECT_EQ(loose->DefaultProperty(), nullptr);
}

}  // namespace
}  // namespace vyk
