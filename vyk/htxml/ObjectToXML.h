// Writing objects and records into THtXMLNode trees (THtXMLNode::AddObject and
// AddRecord, ObjecttoXML) over a small reflection of our own: C++ keeps no list of a
// type's members at run time, so a type that is to be written registers its fields
// and properties here, each with a name, a visibility, a type and a reader.
//
//   HtRegisterEnum<TColorKind>(u"TColorKind", {u"ckNone", u"ckRGB"});
//   HtRegisterClass<TShape, TObject>(u"TShape")
//       .Field(u"FKind", &TShape::FKind, THtVisibility::Private)
//       .Property(u"Name", &TShape::Name)
//       .Property(u"Created", &TShape::Created, THtVisibility::Published, HtTypeDateTime());
//
// Registration is meant for start-up; the walks only read what was registered.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtXMLNode;

// The kinds of type the walk tells apart.
enum class THtTypeKind : uint8_t {
  Integer,
  Int64,
  Char,
  WideChar,
  ShortString,
  LString,
  WString,
  UString,
  Variant,
  Enumeration,
  Float,
  Class,
  StaticArray,
  DynArray,
  Record,
  // A record with its own initialisation and finalisation.
  ManagedRecord,
  Interface,
  Set,
  Method,
  ClassRef,
  Pointer,
  Procedure,
};

enum class THtVisibility : uint8_t { Private, Protected, Public, Published };

// One value read from an instance.
struct THtValue {
  // Integers, characters (their code), enumerations (their ordinal), Booleans.
  int64_t Int = 0;
  double Float = 0;
  // Strings and variants.
  String Text;
  // Class values, and the object that implements an interface value.
  const TObject* Object = nullptr;
  // Arrays and records: their storage, kept alive by Holder when it was copied.
  const void* Data = nullptr;
  std::shared_ptr<const void> Holder;
};

struct THtTypeInfo;

struct THtMemberInfo {
  String Name;
  THtVisibility Visibility = THtVisibility::Public;
  // The type, or TypeOf to find it when first needed; a field may have neither.
  const THtTypeInfo* Type = nullptr;
  const THtTypeInfo* (*TypeOf)() = nullptr;
  std::function<void(const void* Instance, THtValue& Value)> Read;

  const THtTypeInfo* GetType() const { return Type ? Type : TypeOf ? TypeOf() : nullptr; }
};

struct THtTypeInfo {
  String Name;
  THtTypeKind Kind = THtTypeKind::Record;
  // Enumerations: the identifiers by ordinal.
  std::vector<String> EnumNames;
  // Arrays: the element type and access to the elements.
  const THtTypeInfo* (*ElementTypeOf)() = nullptr;
  int32_t (*Length)(const void* Array) = nullptr;
  void (*Element)(const void* Array, int32_t Index, THtValue& Value) = nullptr;
  // Classes: the base class (none for the root class).
  const THtTypeInfo* Parent = nullptr;
  // Classes and records: the members each declares.
  std::vector<THtMemberInfo> Fields;
  std::vector<THtMemberInfo> Properties;
};

// --- the registry ---

// The type registered for a C++ type; none when it was not registered.
const THtTypeInfo* HtFindTypeInfo(std::type_index Type);
// As HtFindTypeInfo, but raises when the type was not registered.
const THtTypeInfo* HtRequireTypeInfo(std::type_index Type);
// Registers (or empties for registering again) the type for a C++ type.
THtTypeInfo* HtRegisterTypeInfo(std::type_index Type, const String& Name, THtTypeKind Kind);
// A type without a C++ counterpart (interfaces, sets, method pointers ...), kept by
// the registry.
const THtTypeInfo* HtNewTypeInfo(const String& Name, THtTypeKind Kind);

// The built-in types.
const THtTypeInfo* HtTypeBoolean();
const THtTypeInfo* HtTypeInteger();
const THtTypeInfo* HtTypeInt64();
const THtTypeInfo* HtTypeChar();
const THtTypeInfo* HtTypeWideChar();
const THtTypeInfo* HtTypeAnsiString();
const THtTypeInfo* HtTypeUnicodeString();
const THtTypeInfo* HtTypeVariant();
const THtTypeInfo* HtTypeDouble();
const THtTypeInfo* HtTypeSingle();
// Doubles that hold a date, a time or both (days since 1899-12-30).
const THtTypeInfo* HtTypeDateTime();
const THtTypeInfo* HtTypeDate();
const THtTypeInfo* HtTypeTime();
// The root class, which declares nothing.
const THtTypeInfo* HtTypeObject();

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};

template <class T>
constexpr bool IsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

template <class M>
void ToValue(const M& V, THtValue& Out, std::shared_ptr<const void> Holder) {
  if constexpr (std::is_same_v<M, String>) {
    Out.Text = V;
  } else if constexpr (std::is_same_v<M, std::string>) {
    Out.Text = platform::Utf8ToString(V);
  } else if constexpr (std::is_enum_v<M>) {
    Out.Int = static_cast<int64_t>(V);
  } else if constexpr (std::is_integral_v<M>) {
    Out.Int = static_cast<int64_t>(V);
  } else if constexpr (std::is_floating_point_v<M>) {
    Out.Float = static_cast<double>(V);
  } else if constexpr (IsObjectPointer<M>) {
    Out.Object = V;
  } else {
    Out.Data = &V;
    Out.Holder = std::move(Holder);
  }
}

template <class V>
THtTypeInfo MakeArrayInfo(THtTypeKind Kind);

}  // namespace detail

template <class T>
const THtTypeInfo* HtTypeInfoOf();

// Dynamic arrays (std::vector) and static arrays (std::array).
template <class V>
const THtTypeInfo* HtArrayTypeInfo() {
  static const THtTypeInfo info =
      detail::MakeArrayInfo<V>(detail::IsVector<V>::value ? THtTypeKind::DynArray : THtTypeKind::StaticArray);
  return &info;
}

// The type of a C++ type: built-in for numbers, characters and strings, arrays of
// any of these, registered for enumerations, records and classes (a pointer to a
// TObject class is a class value).
template <class T>
const THtTypeInfo* HtTypeInfoOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>)
    return HtTypeBoolean();
  else if constexpr (std::is_same_v<U, char>)
    return HtTypeChar();
  else if constexpr (std::is_same_v<U, char16_t>)
    return HtTypeWideChar();
  else if constexpr (std::is_enum_v<U>)
    return HtRequireTypeInfo(typeid(U));
  else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4)
    return HtTypeInteger();
  else if constexpr (std::is_integral_v<U>)
    return HtTypeInt64();
  else if constexpr (std::is_same_v<U, float>)
    return HtTypeSingle();
  else if constexpr (std::is_floating_point_v<U>)
    return HtTypeDouble();
  else if constexpr (std::is_same_v<U, String>)
    return HtTypeUnicodeString();
  else if constexpr (std::is_same_v<U, std::string>)
    return HtTypeAnsiString();
  else if constexpr (detail::IsVector<U>::value || detail::IsStdArray<U>::value)
    return HtArrayTypeInfo<U>();
  else if constexpr (detail::IsObjectPointer<U>) {
    const THtTypeInfo* info = HtFindTypeInfo(typeid(std::remove_cv_t<std::remove_pointer_t<U>>));
    return info ? info : HtTypeObject();
  } else
    return HtRequireTypeInfo(typeid(U));
}

template <class V>
THtTypeInfo detail::MakeArrayInfo(THtTypeKind Kind) {
  using E = typename V::value_type;
  THtTypeInfo info;
  info.Name = u"array";
  info.Kind = Kind;
  info.ElementTypeOf = &HtTypeInfoOf<E>;
  info.Length = [](const void* Array) { return static_cast<int32_t>(static_cast<const V*>(Array)->size()); };
  info.Element = [](const void* Array, int32_t Index, THtValue& Value) {
    ToValue<E>((*static_cast<const V*>(Array))[static_cast<size_t>(Index)], Value, nullptr);
  };
  return info;
}

// Adds the members of T to its registered type.
template <class T>
class THtTypeRegistration {
 public:
  explicit THtTypeRegistration(THtTypeInfo* AInfo) : FInfo(AInfo) {}

  // A field read straight from the instance; Type overrides the deduced type (for
  // dates and times, which are doubles).
  template <class M>
  THtTypeRegistration& Field(const String& Name, M T::*Member, THtVisibility Visibility = THtVisibility::Public,
                             const THtTypeInfo* Type = nullptr) {
    THtMemberInfo member = NewMember<M>(Name, Visibility, Type);
    member.Read = [Member](const void* Instance, THtValue& Value) {
      detail::ToValue<M>(static_cast<const T*>(Instance)->*Member, Value, nullptr);
    };
    FInfo->Fields.push_back(std::move(member));
    return *this;
  }
  // A field whose type is not known; the walk passes over it.
  THtTypeRegistration& UntypedField(const String& Name, THtVisibility Visibility = THtVisibility::Public) {
    THtMemberInfo member;
    member.Name = Name;
    member.Visibility = Visibility;
    FInfo->Fields.push_back(std::move(member));
    return *this;
  }
  // A property read through Getter (a const member function or a callable taking
  // the instance).
  template <class G>
  THtTypeRegistration& Property(const String& Name, G Getter, THtVisibility Visibility = THtVisibility::Published,
                                const THtTypeInfo* Type = nullptr) {
    using M = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    THtMemberInfo member = NewMember<M>(Name, Visibility, Type);
    member.Read = [Getter](const void* Instance, THtValue& Value) {
      if constexpr (std::is_class_v<M> && !std::is_same_v<M, String> && !std::is_same_v<M, std::string>) {
        auto holder = std::make_shared<const M>(std::invoke(Getter, *static_cast<const T*>(Instance)));
        detail::ToValue<M>(*holder, Value, holder);
      } else {
        detail::ToValue<M>(std::invoke(Getter, *static_cast<const T*>(Instance)), Value, nullptr);
      }
    };
    FInfo->Properties.push_back(std::move(member));
    return *this;
  }

  const THtTypeInfo* Info() const { return FInfo; }

 private:
  template <class M>
  static THtMemberInfo NewMember(const String& Name, THtVisibility Visibility, const THtTypeInfo* Type) {
    THtMemberInfo member;
    member.Name = Name;
    member.Visibility = Visibility;
    member.Type = Type;
    if (!Type) member.TypeOf = &HtTypeInfoOf<M>;
    return member;
  }

  THtTypeInfo* FInfo;
};

template <class E>
const THtTypeInfo* HtRegisterEnum(const String& Name, std::initializer_list<String> Identifiers) {
  static_assert(std::is_enum_v<E>);
  THtTypeInfo* info = HtRegisterTypeInfo(typeid(E), Name, THtTypeKind::Enumeration);
  info->EnumNames.assign(Identifiers.begin(), Identifiers.end());
  return info;
}

// A class derived from TObject, below its registered base (TObject for the root).
template <class T, class TBase = TObject>
THtTypeRegistration<T> HtRegisterClass(const String& Name) {
  static_assert(std::is_base_of_v<TObject, T> && std::is_base_of_v<TBase, T>);
  THtTypeInfo* info = HtRegisterTypeInfo(typeid(T), Name, THtTypeKind::Class);
  if constexpr (std::is_same_v<TBase, TObject>)
    info->Parent = HtTypeObject();
  else
    info->Parent = HtRequireTypeInfo(typeid(TBase));
  return THtTypeRegistration<T>(info);
}

// A record (a plain struct); Managed for records with their own set-up and clean-up.
template <class R>
THtTypeRegistration<R> HtRegisterRecord(const String& Name, bool Managed = false) {
  return THtTypeRegistration<R>(
      HtRegisterTypeInfo(typeid(R), Name, Managed ? THtTypeKind::ManagedRecord : THtTypeKind::Record));
}

// The function offered to scripts: O written into Node (a new node, which the caller
// then owns, when Node is none); answers Node.
THtXMLNode* ObjecttoXML(const TObject* O, bool ClassProp = false, THtXMLNode* Node = nullptr,
                        bool UpperCaseName = true);

}  // namespace vyk
