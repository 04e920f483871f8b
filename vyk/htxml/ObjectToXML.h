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
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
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
  // Strings, and the text form of variants.
  String Text;
  // Variants.
  platform::Variant Var;
  // Class values, and the object that implements an interface value.
  const TObject* Object = nullptr;
  // Arrays and records: their storage, kept alive by Holder when it was copied.
  const void* Data = nullptr;
  std::shared_ptr<const void> Holder;
  // An array argument of a method: its elements, each already of the element type.
  std::vector<THtValue> Items;
};

struct THtTypeInfo;

// A Currency value: a 64-bit count of ten-thousandths. As a value, Int holds the count
// and Float the amount.
struct THtCurrency {
  int64_t Scaled = 0;
};

// The text a Variant value is written as; empty for one without a text form.
String HtVariantText(const platform::Variant& V);

struct THtMemberInfo {
  String Name;
  THtVisibility Visibility = THtVisibility::Public;
  // The type, or TypeOf to find it when first needed; a field may have neither.
  const THtTypeInfo* Type = nullptr;
  const THtTypeInfo* (*TypeOf)() = nullptr;
  std::function<void(const void* Instance, THtValue& Value)> Read;
  // Members that can be set: fields of a type a value converts to, properties with a
  // setter; none for a read-only one.
  std::function<void(void* Instance, const THtValue& Value)> Write;

  const THtTypeInfo* GetType() const { return Type ? Type : TypeOf ? TypeOf() : nullptr; }
};

// A property read and written with an index (Items[I]); a class has at most one default.
struct THtIndexedPropertyInfo {
  String Name;
  bool IsDefault = false;
  const THtTypeInfo* (*TypeOf)() = nullptr;
  std::function<void(const void* Instance, int32_t Index, THtValue& Value)> Read;
  // None for a read-only property.
  std::function<void(void* Instance, int32_t Index, const THtValue& Value)> Write;
  // The declared methods (of the same type) that read and write it, when it has them.
  String ReadMethod;
  String WriteMethod;
};

enum class THtMethodKind : uint8_t {
  Procedure,
  Function,
  Constructor,
  Destructor,
  ClassProcedure,
  ClassFunction,
  ClassConstructor,
  ClassDestructor,
  OperatorOverload,
  SafeProcedure,
  SafeFunction,
};

// How a parameter is passed (bits).
enum THtParamFlag : uint8_t {
  pfVar = 1,
  pfConst = 2,
  pfArray = 4,
  pfAddress = 8,
  pfReference = 16,
  pfOut = 32,
  pfResult = 64,
};

struct THtParamInfo {
  String Name;
  uint8_t Flags = 0;
  const THtTypeInfo* (*TypeOf)() = nullptr;
  const THtTypeInfo* GetType() const { return TypeOf ? TypeOf() : nullptr; }
};

// A method a script may call by name. Invoke takes one value per parameter (the
// instance apart, none for a static method); what the method leaves in a var or out
// parameter comes back in its value.
struct THtMethodInfo {
  String Name;
  // As a script would declare it: "function Find(const S: string): string".
  String Declaration;
  THtMethodKind Kind = THtMethodKind::Procedure;
  bool IsStatic = false;
  // None for a method without a result.
  const THtTypeInfo* (*ResultTypeOf)() = nullptr;
  std::vector<THtParamInfo> Params;
  std::function<void(TObject* Self, std::vector<THtValue>& Args, THtValue& Result)> Invoke;

  bool IsConstructor() const { return Kind == THtMethodKind::Constructor || Kind == THtMethodKind::ClassConstructor; }
  bool IsClassMethod() const {
    return Kind == THtMethodKind::ClassProcedure || Kind == THtMethodKind::ClassFunction ||
           Kind == THtMethodKind::ClassConstructor || Kind == THtMethodKind::ClassDestructor;
  }
  const THtTypeInfo* ResultType() const { return ResultTypeOf ? ResultTypeOf() : nullptr; }
};

// Names Method's parameters after its declaration text and marks the reference
// parameters it declares out; a declaration that does not list them one for one
// changes nothing.
void HtApplyDeclaredParams(THtMethodInfo& Method);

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
  // Classes: the methods and the indexed properties each declares.
  std::vector<THtMethodInfo> Methods;
  std::vector<THtIndexedPropertyInfo> IndexedProperties;

  // The first field or method of the name (compared without case) this type declares.
  const THtMemberInfo* FindField(const String& AName) const;
  const THtMethodInfo* FindMethod(const String& AName) const;
  const THtMemberInfo* FindProperty(const String& AName) const;
  const THtIndexedPropertyInfo* FindIndexedProperty(const String& AName) const;
  // The default indexed property this type or the nearest ancestor declares.
  const THtIndexedPropertyInfo* DefaultProperty() const;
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
const THtTypeInfo* HtTypeCurrency();
// Doubles that hold a date, a time or both (days since 1899-12-30).
const THtTypeInfo* HtTypeDateTime();
const THtTypeInfo* HtTypeDate();
const THtTypeInfo* HtTypeTime();
// The root class, which declares nothing.
const THtTypeInfo* HtTypeObject();

template <class T>
const THtTypeInfo* HtTypeInfoOf();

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
  } else if constexpr (std::is_same_v<M, platform::Variant>) {
    Out.Var = V;
    Out.Text = HtVariantText(V);
  } else if constexpr (std::is_enum_v<M>) {
    Out.Int = static_cast<int64_t>(V);
  } else if constexpr (std::is_integral_v<M>) {
    Out.Int = static_cast<int64_t>(V);
  } else if constexpr (std::is_floating_point_v<M>) {
    Out.Float = static_cast<double>(V);
  } else if constexpr (IsObjectPointer<M>) {
    Out.Object = V;
  } else if constexpr (std::is_same_v<M, THtCurrency>) {
    Out.Int = V.Scaled;
    Out.Float = static_cast<double>(V.Scaled) / 10000;
  } else {
    Out.Data = &V;
    Out.Holder = std::move(Holder);
  }
}

template <class V>
THtTypeInfo MakeArrayInfo(THtTypeKind Kind);

// A method's argument of C++ type M from its value; objects of another class are refused.
template <class M>
M FromValue(const THtValue& V) {
  if constexpr (std::is_same_v<M, String>) {
    return V.Text;
  } else if constexpr (std::is_same_v<M, platform::Variant>) {
    return V.Var;
  } else if constexpr (std::is_same_v<M, bool>) {
    return V.Int != 0;
  } else if constexpr (std::is_enum_v<M> || std::is_integral_v<M>) {
    return static_cast<M>(V.Int);
  } else if constexpr (std::is_floating_point_v<M>) {
    return static_cast<M>(V.Float);
  } else if constexpr (IsObjectPointer<M>) {
    if (!V.Object) return nullptr;
    auto* o = dynamic_cast<M>(const_cast<TObject*>(V.Object));
    if (!o) throw platform::Exception(u"Object of the wrong class for a method");
    return o;
  } else if constexpr (std::is_same_v<M, THtCurrency>) {
    return THtCurrency{V.Int};
  } else if constexpr (IsVector<M>::value) {
    M items;
    items.reserve(V.Items.size());
    for (const THtValue& item : V.Items) items.push_back(FromValue<typename M::value_type>(item));
    return items;
  } else {
    static_assert(std::is_same_v<M, String>, "a method parameter of this type cannot be called");
  }
}

// Whether FromValue makes an M (what a field write needs).
template <class M>
constexpr bool IsWritableValue = std::is_same_v<M, String> || std::is_same_v<M, platform::Variant> ||
                                 std::is_enum_v<M> || std::is_integral_v<M> ||
                                 std::is_floating_point_v<M> || IsObjectPointer<M> ||
                                 std::is_same_v<M, THtCurrency>;

template <class A>
constexpr uint8_t ParamFlags() {
  // A dynamic array parameter is an open array: a script passes any array value.
  if constexpr (IsVector<std::remove_cv_t<std::remove_reference_t<A>>>::value)
    return pfArray | (std::is_lvalue_reference_v<A> && std::is_const_v<std::remove_reference_t<A>> ? pfConst : 0);
  else if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
    return pfVar;
  else if constexpr (std::is_lvalue_reference_v<A>)
    return pfConst;
  else
    return 0;
}

template <class T>
using TRemoveCR = std::remove_cv_t<std::remove_reference_t<T>>;

// The invoker of Call (the instance as a T*, when there is one, then the arguments).
template <class T, class R, class... A, class C, size_t... I>
void MakeInvoker(THtMethodInfo& Method, C Call, std::index_sequence<I...>) {
  (Method.Params.push_back(THtParamInfo{String(), ParamFlags<A>(), &HtTypeInfoOf<TRemoveCR<A>>}), ...);
  if constexpr (!std::is_void_v<R>) Method.ResultTypeOf = &HtTypeInfoOf<TRemoveCR<R>>;
  Method.Invoke = [Call](TObject* Self, std::vector<THtValue>& Args, THtValue& Result) {
    if (Args.size() != sizeof...(A)) throw platform::Exception(u"Parameter count mismatch");
    std::tuple<TRemoveCR<A>...> locals{FromValue<TRemoveCR<A>>(Args[I])...};
    auto call = [&] {
      if constexpr (std::is_void_v<T>) {
        return Call(std::get<I>(locals)...);
      } else {
        T* self = dynamic_cast<T*>(Self);
        if (!self) throw platform::Exception(u"Object instance expected");
        return Call(self, std::get<I>(locals)...);
      }
    };
    if constexpr (std::is_void_v<R>) {
      call();
    } else if constexpr (std::is_class_v<TRemoveCR<R>> && !std::is_same_v<TRemoveCR<R>, String>) {
      auto holder = std::make_shared<const TRemoveCR<R>>(call());
      ToValue<TRemoveCR<R>>(*holder, Result, holder);
    } else {
      ToValue<TRemoveCR<R>>(call(), Result, nullptr);
    }
    (
        [&] {
          if constexpr (ParamFlags<A>() == pfVar) {
            Args[I] = THtValue();
            ToValue<TRemoveCR<A>>(std::get<I>(locals), Args[I], nullptr);
          }
        }(),
        ...);
  };
}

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
  else if constexpr (std::is_same_v<U, platform::Variant>)
    return HtTypeVariant();
  else if constexpr (std::is_same_v<U, THtCurrency>)
    return HtTypeCurrency();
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
    if constexpr (detail::IsWritableValue<M>)
      member.Write = [Member](void* Instance, const THtValue& Value) {
        static_cast<T*>(Instance)->*Member = detail::FromValue<M>(Value);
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

  // An instance method (a member function), described for scripts by Declaration.
  // ResultType overrides the deduced result type (for dates and times, which are doubles).
  template <class R, class C, class... A>
  THtTypeRegistration& Method(const String& Name, R (C::*Member)(A...), const String& Declaration,
                              const THtTypeInfo* (*ResultType)() = nullptr) {
    return AddMethod<T, R, A...>(Name, Declaration, R_IS_VOID<R>(THtMethodKind::Procedure, THtMethodKind::Function),
                                 false, ResultType,
                                 [Member](T* Self, A... Args) -> R { return (Self->*Member)(Args...); });
  }
  template <class R, class C, class... A>
  THtTypeRegistration& Method(const String& Name, R (C::*Member)(A...) const, const String& Declaration,
                              const THtTypeInfo* (*ResultType)() = nullptr) {
    return AddMethod<T, R, A...>(Name, Declaration, R_IS_VOID<R>(THtMethodKind::Procedure, THtMethodKind::Function),
                                 false, ResultType,
                                 [Member](T* Self, A... Args) -> R { return (Self->*Member)(Args...); });
  }
  // A class method (called on the class, no instance) or a static one.
  template <class R, class... A>
  THtTypeRegistration& ClassMethod(const String& Name, R (*Function)(A...), const String& Declaration,
                                   bool IsStatic = false) {
    return AddMethod<void, R, A...>(
        Name, Declaration, R_IS_VOID<R>(THtMethodKind::ClassProcedure, THtMethodKind::ClassFunction), IsStatic,
        nullptr, [Function](A... Args) -> R { return Function(Args...); });
  }

  // A constructor: Function makes the new object from the arguments.
  template <class R, class... A>
  THtTypeRegistration& Constructor(const String& Name, R (*Function)(A...), const String& Declaration) {
    static_assert(detail::IsObjectPointer<R>);
    return AddMethod<void, R, A...>(Name, Declaration, THtMethodKind::Constructor, false, nullptr,
                                    [Function](A... Args) -> R { return Function(Args...); });
  }
  // Gives parameter Index of the last method registered the type Type (a set, which C++
  // holds as an unsigned number of its members' bits).
  THtTypeRegistration& ParamType(size_t Index, const THtTypeInfo* (*Type)()) {
    FInfo->Methods.back().Params.at(Index).TypeOf = Type;
    return *this;
  }
  // A property whose reader and writer the caller makes (event properties and the like).
  THtTypeRegistration& Member(THtMemberInfo Property) {
    FInfo->Properties.push_back(std::move(Property));
    return *this;
  }
  // A method described as the caller made it.
  THtTypeRegistration& Member(THtMethodInfo Method) {
    FInfo->Methods.push_back(std::move(Method));
    return *this;
  }
  THtTypeInfo* MutableInfo() const { return FInfo; }

  // A property read through Getter and set through Setter (a member function or a
  // callable taking the instance and the value).
  template <class G, class S, std::enable_if_t<!std::is_same_v<S, THtVisibility>, int> = 0>
  THtTypeRegistration& Property(const String& Name, G Getter, S Setter,
                                THtVisibility Visibility = THtVisibility::Published,
                                const THtTypeInfo* Type = nullptr) {
    using M = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    Property(Name, Getter, Visibility, Type);
    FInfo->Properties.back().Write = [Setter](void* Instance, const THtValue& Value) {
      std::invoke(Setter, *static_cast<T*>(Instance), detail::FromValue<M>(Value));
    };
    return *this;
  }
  // An indexed property: Getter(const T&, int32_t) and Setter(T&, int32_t, value), the
  // setter none (nullptr) for a read-only one.
  template <class G, class S = std::nullptr_t>
  THtTypeRegistration& IndexedProperty(const String& Name, G Getter, S Setter = nullptr, bool IsDefault = false) {
    using M = std::remove_cvref_t<std::invoke_result_t<G, const T&, int32_t>>;
    THtIndexedPropertyInfo p;
    p.Name = Name;
    p.IsDefault = IsDefault;
    p.TypeOf = &HtTypeInfoOf<M>;
    p.Read = [Getter](const void* Instance, int32_t Index, THtValue& Value) {
      detail::ToValue<M>(std::invoke(Getter, *static_cast<const T*>(Instance), Index), Value, nullptr);
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      p.Write = [Setter](void* Instance, int32_t Index, const THtValue& Value) {
        std::invoke(Setter, *static_cast<T*>(Instance), Index, detail::FromValue<M>(Value));
      };
    FInfo->IndexedProperties.push_back(std::move(p));
    return *this;
  }

  // Names the declared methods that read and write the last indexed property.
  THtTypeRegistration& AccessMethods(const String& ReadMethod, const String& WriteMethod) {
    FInfo->IndexedProperties.back().ReadMethod = ReadMethod;
    FInfo->IndexedProperties.back().WriteMethod = WriteMethod;
    return *this;
  }

  const THtTypeInfo* Info() const { return FInfo; }

 private:
  template <class R>
  static constexpr THtMethodKind R_IS_VOID(THtMethodKind IfVoid, THtMethodKind Otherwise) {
    return std::is_void_v<R> ? IfVoid : Otherwise;
  }
  template <class S, class R, class... A, class C>
  THtTypeRegistration& AddMethod(const String& Name, const String& Declaration, THtMethodKind Kind, bool IsStatic,
                                 const THtTypeInfo* (*ResultType)(), C Call) {
    THtMethodInfo m;
    m.Name = Name;
    m.Declaration = Declaration;
    m.Kind = Kind;
    m.IsStatic = IsStatic;
    detail::MakeInvoker<S, R, A...>(m, std::move(Call), std::index_sequence_for<A...>{});
    if (ResultType) m.ResultTypeOf = ResultType;
    HtApplyDeclaredParams(m);
    FInfo->Methods.push_back(std::move(m));
    return *this;
  }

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
