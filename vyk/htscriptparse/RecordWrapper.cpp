#include "vyk/htscriptparse/RecordWrapper.h"

#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

using platform::Variant;

THtRecordWrapper* THtRecordWrapper::Wrap(const THtTypeInfo* AType, const THtValue& V) {
  auto* w = new THtRecordWrapper;
  w->TypeInfo = AType;
  w->Data = V.Data;
  w->Holder = V.Holder;
  return w;
}

Variant HtValueToVariant(const THtTypeInfo* Type, const THtValue& V) {
  if (!Type) return Variant();
  switch (Type->Kind) {
    case THtTypeKind::Integer: return Variant(static_cast<int32_t>(V.Int));
    case THtTypeKind::Int64: return Variant(V.Int);
    case THtTypeKind::Enumeration:
      if (Type == HtTypeBoolean()) return Variant(V.Int != 0);
      return Variant(V.Int);
    case THtTypeKind::Char:
    case THtTypeKind::WideChar: return Variant(String(1, static_cast<char16_t>(V.Int)));
    case THtTypeKind::Float:
      if (Type == HtTypeDateTime() || Type == HtTypeDate()) return Variant::FromDate(V.Float);
      if (Type == HtTypeCurrency()) return Variant::FromCurrency(V.Int);
      return Variant(V.Float);
    case THtTypeKind::ShortString:
    case THtTypeKind::LString:
    case THtTypeKind::WString:
    case THtTypeKind::UString: return Variant(V.Text);
    case THtTypeKind::Class: return HtVarFromObject(const_cast<TObject*>(V.Object));
    case THtTypeKind::Variant: return V.Var;
    case THtTypeKind::Record:
    case THtTypeKind::ManagedRecord:
      // Only a record whose data the value keeps alive can outlive the call.
      if (!V.Holder) return Variant();
      return HtVarFromObject(THtRecordWrapper::Wrap(Type, V));
    default: return Variant();
  }
}

bool GetRecordField(const THtRecordWrapper* W, const String& Name, Variant& Value) {
  if (!W || !W->TypeInfo || !W->Data) return false;
  const THtMemberInfo* field = W->TypeInfo->FindField(Name);
  if (!field || !field->Read) return false;
  THtValue v;
  field->Read(W->Data, v);
  const THtTypeInfo* type = field->GetType();
  // A nested record lives inside this one's data: its wrapper keeps that alive.
  if (!v.Holder) v.Holder = W->Holder;
  Value = HtValueToVariant(type, v);
  return true;
}

}  // namespace vyk
