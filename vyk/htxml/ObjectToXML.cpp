#include "vyk/htxml/ObjectToXML.h"

#include <unicode/ustring.h>

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/rtl/CodePage.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

struct TTypeRegistry {
  std::mutex Lock;
  std::map<std::type_index, std::unique_ptr<THtTypeInfo>> ByType;
  std::vector<std::unique_ptr<THtTypeInfo>> Unnamed;
};

TTypeRegistry& Registry() {
  static TTypeRegistry registry;
  return registry;
}

THtTypeInfo* NewUnnamedType(const String& Name, THtTypeKind Kind) {
  TTypeRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  auto info = std::make_unique<THtTypeInfo>();
  info->Name = Name;
  info->Kind = Kind;
  registry.Unnamed.push_back(std::move(info));
  return registry.Unnamed.back().get();
}

String AsciiUpper(String S) {
  for (auto& c : S)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return S;
}

// Full Unicode upper-case mapping under the fixed English locale.
String FullUpper(const String& S) {
  if (S.empty()) return S;
  String result(S.size() * 2 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToUpper(result.data(), static_cast<int32_t>(result.size()), S.data(),
                                      static_cast<int32_t>(S.size()), "en", &status);
  if (U_FAILURE(status)) return AsciiUpper(S);
  result.resize(static_cast<size_t>(length));
  return result;
}

String IntText(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

// The general form with up to 15 significant digits: exponent form ("1E20",
// "1E-5") only for very large and very small values.
String GeneralFloatText(double V) {
  if (std::isnan(V)) return u"NAN";
  if (std::isinf(V)) return V > 0 ? u"INF" : u"-INF";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), V, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    size_t digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == '0') ++digits;
    text = mantissa + "E" + (sign == '-' ? "-" : "") + text.substr(digits);
  }
  return platform::AsciiToString(text);
}

bool Visible(const THtMemberInfo& M) {
  return M.Visibility == THtVisibility::Public || M.Visibility == THtVisibility::Published;
}

// One AddObject or AddRecord call.
struct TObjectWalk {
  THtXMLNode* Target;
  bool ClassProp;
  bool UpperCaseName;
  bool RecordOperation;

  String MemberName(const String& Name) const { return RecordOperation || UpperCaseName ? AsciiUpper(Name) : Name; }

  void WriteMembers(const THtTypeInfo* Type, const void* Instance, THtXMLNode* W, bool FilterClassProperties);
  void WriteMember(const String& N, const THtTypeInfo* Type, const THtValue& V, THtXMLNode* W);
  void WriteEnumeration(const String& N, const THtTypeInfo* Type, int64_t Ordinal, THtXMLNode* W);
  void WriteArray(const String& N, const THtTypeInfo* Type, const THtValue& V, THtXMLNode* W);
};

void TObjectWalk::WriteMembers(const THtTypeInfo* Type, const void* Instance, THtXMLNode* W,
                               bool FilterClassProperties) {
  for (const THtMemberInfo& field : Type->Fields) {
    const THtTypeInfo* type = field.GetType();
    if (!type || !Visible(field) || !field.Read) continue;
    THtValue value;
    field.Read(Instance, value);
    WriteMember(MemberName(field.Name), type, value, W);
  }
  for (const THtMemberInfo& property : Type->Properties) {
    const THtTypeInfo* type = property.GetType();
    if (!type || !Visible(property) || !property.Read) continue;
    if (FilterClassProperties && (type->Kind == THtTypeKind::Class || type->Kind == THtTypeKind::Interface)) continue;
    THtValue value;
    property.Read(Instance, value);
    WriteMember(MemberName(property.Name), type, value, W);
  }
}

void TObjectWalk::WriteEnumeration(const String& N, const THtTypeInfo* Type, int64_t Ordinal, THtXMLNode* W) {
  String name;
  if (Type == HtTypeBoolean())
    name = Ordinal ? u"True" : u"False";
  else if (Ordinal >= 0 && Ordinal < static_cast<int64_t>(Type->EnumNames.size()))
    name = Type->EnumNames[static_cast<size_t>(Ordinal)];
  else
    name = IntText(Ordinal);
  if (RecordOperation)
    name = FullUpper(name);
  else if (UpperCaseName)
    name = AsciiUpper(name);
  W->SetAttr(N, name);
}

void TObjectWalk::WriteArray(const String& N, const THtTypeInfo* Type, const THtValue& V, THtXMLNode* W) {
  if (!Type->ElementTypeOf || !Type->Length || !Type->Element) throw EHtXML(std::string_view("Unknown array type"));
  const THtTypeInfo* elementType = Type->ElementTypeOf();
  THtXMLNode* array = W->Add(N);
  if (!V.Data) return;
  const int32_t count = Type->Length(V.Data);
  const String itemTag = AsciiUpper(elementType->Name);
  for (int32_t i = 0; i < count; ++i) {
    THtValue element;
    Type->Element(V.Data, i, element);
    WriteMember(u"V", elementType, element, array->Add(itemTag));
  }
}

void TObjectWalk::WriteMember(const String& N, const THtTypeInfo* Type, const THtValue& V, THtXMLNode* W) {
  switch (Type->Kind) {
    case THtTypeKind::Integer:
    case THtTypeKind::Int64:
      W->SetAttr(N, IntText(V.Int));
      return;
    case THtTypeKind::Char:
      W->SetAttr(N, platform::AnsiToString(std::string(1, static_cast<char>(V.Int))));
      return;
    case THtTypeKind::WideChar:
      W->SetAttr(N, String(1, static_cast<char16_t>(V.Int)));
      return;
    case THtTypeKind::ShortString:
    case THtTypeKind::LString:
    case THtTypeKind::WString:
    case THtTypeKind::UString:
    case THtTypeKind::Variant:
      W->SetAttr(N, V.Text);
      return;
    case THtTypeKind::Enumeration:
      WriteEnumeration(N, Type, V.Int, W);
      return;
    case THtTypeKind::Float:
      if (Type->Name == u"TDateTime")
        W->SetDateTime(N, V.Float);
      else if (Type->Name == u"TDate")
        W->SetDate(N, V.Float);
      else if (Type->Name == u"TTime")
        W->SetTime(N, V.Float);
      else
        W->SetAttr(N, GeneralFloatText(V.Float));
      return;
    case THtTypeKind::Class:
      if (ClassProp && V.Object) W->AddObject(V.Object, N, true, false, true);
      return;
    case THtTypeKind::StaticArray:
    case THtTypeKind::DynArray:
      WriteArray(N, Type, V, W);
      return;
    case THtTypeKind::ManagedRecord:
      if (RecordOperation) return;
      [[fallthrough]];
    case THtTypeKind::Record: {
      // Records go to the node the whole operation started with, not into W.
      THtXMLNode* record = Target->Add(N);
      if (V.Data) WriteMembers(Type, V.Data, record, false);
      return;
    }
    case THtTypeKind::Interface: {
      if (!ClassProp || !V.Object) return;
      THtXMLNode* record = Target->Add(N);
      for (const THtTypeInfo* c = HtFindTypeInfo(typeid(*V.Object)); c; c = c->Parent)
        WriteMembers(c, V.Object, record, false);
      return;
    }
    case THtTypeKind::Set:
    case THtTypeKind::Method:
    case THtTypeKind::ClassRef:
    case THtTypeKind::Pointer:
    case THtTypeKind::Procedure:
      return;
  }
}

// The node written into: a new child, or the node itself.
THtXMLNode* TargetNode(THtXMLNode* Node, const String& TagName, bool AsChild) {
  if (AsChild) return Node->Add(TagName.empty() ? String(u"Object") : TagName);
  if (!TagName.empty())
    Node->SetTag(TagName);
  else if (Node->Tag().empty())
    Node->SetTag(u"Object");
  return Node;
}

}  // namespace

String HtVariantText(const platform::Variant& V) {
  if (V.IsEmpty() || V.IsNull() || V.IsArray()) return String();
  try {
    return platform::VarToString(V);
  } catch (const platform::Exception&) {
    return String();
  }
}

const THtMemberInfo* THtTypeInfo::FindField(const String& AName) const {
  for (const THtMemberInfo& f : Fields)
    if (platform::SameText(f.Name, AName)) return &f;
  return nullptr;
}

const THtMemberInfo* THtTypeInfo::FindProperty(const String& AName) const {
  for (const THtMemberInfo& p : Properties)
    if (platform::SameText(p.Name, AName)) return &p;
  return nullptr;
}

const THtIndexedPropertyInfo* THtTypeInfo::FindIndexedProperty(const String& AName) const {
  for (const THtIndexedPropertyInfo& p : IndexedProperties)
    if (platform::SameText(p.Name, AName)) return &p;
  return nullptr;
}

const THtIndexedPropertyInfo* THtTypeInfo::DefaultProperty() const {
  for (const THtTypeInfo* t = this; t; t = t->Parent)
    for (const THtIndexedPropertyInfo& p : t->IndexedProperties)
      if (p.IsDefault) return &p;
  return nullptr;
}

const THtMethodInfo* THtTypeInfo::FindMethod(const String& AName) const {
  for (const THtMethodInfo& m : Methods)
    if (platform::SameText(m.Name, AName)) return &m;
  return nullptr;
}

void HtApplyDeclaredParams(THtMethodInfo& Method) {
  // Views into the declaration: it is read once per registered method, making no text
  // until a name is stored.
  const std::u16string_view d = Method.Declaration;
  const size_t open = d.find(u'(');
  const size_t close = open == std::u16string_view::npos ? std::u16string_view::npos : d.find(u')', open);
  if (close == std::u16string_view::npos) return;
  auto trim = [](std::u16string_view S) {
    const size_t b = S.find_first_not_of(u" \t\r\n");
    if (b == std::u16string_view::npos) return std::u16string_view();
    return S.substr(b, S.find_last_not_of(u" \t\r\n") - b + 1);
  };
  struct TDeclared {
    std::u16string_view Name;
    bool Out;
  };
  std::vector<TDeclared> declared;
  declared.reserve(Method.Params.size());
  const std::u16string_view list = d.substr(open + 1, close - open - 1);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string_view::npos) end = list.size();
    std::u16string_view group = trim(list.substr(start, end - start));
    start = end + 1;
    if (group.empty()) continue;
    group = trim(group.substr(0, group.find(u':')));
    bool out = false;
    for (const std::u16string_view modifier : {u"out ", u"var ", u"const ", u"constref "})
      if (group.size() > modifier.size() && platform::SameText(group.substr(0, modifier.size()), modifier)) {
        out = modifier == u"out ";
        group = trim(group.substr(modifier.size()));
        break;
      }
    size_t at = 0;
    while (at <= group.size()) {
      size_t comma = group.find(u',', at);
      if (comma == std::u16string_view::npos) comma = group.size();
      declared.push_back({trim(group.substr(at, comma - at)), out});
      at = comma + 1;
    }
  }
  // A declaration that does not list the C++ parameters one for one names none.
  if (declared.size() != Method.Params.size()) return;
  for (size_t i = 0; i < declared.size(); ++i) {
    THtParamInfo& p = Method.Params[i];
    p.Name.assign(declared[i].Name);
    if (declared[i].Out && (p.Flags & pfVar) != 0) p.Flags = static_cast<uint8_t>((p.Flags & ~pfVar) | pfOut);
  }
}

// --- the registry ---

const THtTypeInfo* HtFindTypeInfo(std::type_index Type) {
  TTypeRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  const auto found = registry.ByType.find(Type);
  return found == registry.ByType.end() ? nullptr : found->second.get();
}

const THtTypeInfo* HtRequireTypeInfo(std::type_index Type) {
  if (const THtTypeInfo* info = HtFindTypeInfo(Type)) return info;
  throw platform::Exception(u"No type information registered for " + platform::Utf8ToString(Type.name()));
}

THtTypeInfo* HtRegisterTypeInfo(std::type_index Type, const String& Name, THtTypeKind Kind) {
  TTypeRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  std::unique_ptr<THtTypeInfo>& slot = registry.ByType[Type];
  if (!slot) slot = std::make_unique<THtTypeInfo>();
  // Registering again starts afresh; the record itself stays where it is.
  *slot = THtTypeInfo();
  slot->Name = Name;
  slot->Kind = Kind;
  return slot.get();
}

const THtTypeInfo* HtNewTypeInfo(const String& Name, THtTypeKind Kind) { return NewUnnamedType(Name, Kind); }

const THtTypeInfo* HtTypeBoolean() {
  static const THtTypeInfo* info = [] {
    THtTypeInfo* t = NewUnnamedType(u"Boolean", THtTypeKind::Enumeration);
    t->EnumNames = {u"False", u"True"};
    return t;
  }();
  return info;
}

#define HT_BUILTIN_TYPE(Function, Name, Kind)                                 \
  const THtTypeInfo* Function() {                                             \
    static const THtTypeInfo* info = NewUnnamedType(Name, THtTypeKind::Kind); \
    return info;                                                              \
  }

HT_BUILTIN_TYPE(HtTypeInteger, u"Integer", Integer)
HT_BUILTIN_TYPE(HtTypeInt64, u"Int64", Int64)
HT_BUILTIN_TYPE(HtTypeChar, u"AnsiChar", Char)
HT_BUILTIN_TYPE(HtTypeWideChar, u"Char", WideChar)
HT_BUILTIN_TYPE(HtTypeAnsiString, u"AnsiString", LString)
HT_BUILTIN_TYPE(HtTypeUnicodeString, u"string", UString)
HT_BUILTIN_TYPE(HtTypeVariant, u"Variant", Variant)
HT_BUILTIN_TYPE(HtTypeDouble, u"Double", Float)
HT_BUILTIN_TYPE(HtTypeSingle, u"Single", Float)
HT_BUILTIN_TYPE(HtTypeCurrency, u"Currency", Float)
HT_BUILTIN_TYPE(HtTypeDateTime, u"TDateTime", Float)
HT_BUILTIN_TYPE(HtTypeDate, u"TDate", Float)
HT_BUILTIN_TYPE(HtTypeTime, u"TTime", Float)
HT_BUILTIN_TYPE(HtTypeObject, u"TObject", Class)

#undef HT_BUILTIN_TYPE

// --- the walks ---

THtXMLNode* THtXMLNode::AddObject(const TObject* O, const String& TagName, bool AsChild, bool ClassProp,
                                  bool UpperCaseName) {
  THtXMLNode* target = TargetNode(this, TagName, AsChild);
  if (!O) return target;
  TObjectWalk walk{target, ClassProp, UpperCaseName, false};
  // The most derived class first, then each base class up to the root.
  for (const THtTypeInfo* c = HtFindTypeInfo(typeid(*O)); c; c = c->Parent) walk.WriteMembers(c, O, target, !ClassProp);
  return target;
}

THtXMLNode* THtXMLNode::AddRecord(const void* R, const THtTypeInfo* RecTypeInfo, const String& TagName, bool AsChild,
                                  bool ClassProp) {
  THtXMLNode* target = TargetNode(this, TagName, AsChild);
  if (!R || !RecTypeInfo) return target;
  TObjectWalk walk{target, ClassProp, true, true};
  walk.WriteMembers(RecTypeInfo, R, target, false);
  return target;
}

THtXMLNode* ObjecttoXML(const TObject* O, bool ClassProp, THtXMLNode* Node, bool UpperCaseName) {
  std::unique_ptr<THtXMLNode> created;
  if (!Node) {
    created = std::make_unique<THtXMLNode>();
    Node = created.get();
  }
  Node->AddObject(O, Node->Tag(), false, ClassProp, UpperCaseName);
  (void)created.release();
  return Node;
}

}  // namespace vyk
