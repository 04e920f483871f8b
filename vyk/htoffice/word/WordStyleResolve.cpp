// A paragraph's properties completed with its style chain and what it takes from the
// Normal style; the document's default font size; the combined classes of list items.
#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

constexpr uint16_t kCHps = 0x4A43;
// A style chain is followed this many styles deep.
constexpr int32_t kMaxStyleChain = 6;
constexpr int32_t kDefaultSizeHps = 20;

}  // namespace

const TWordStyleItem* TWordDocument::DefaultSizeStyle() const {
  for (const TWordStyleItem& s : FStyleSheet.Styles)
    if (s.Sti() == 0 && s.StyleGroup() == 0) return &s;
  return nullptr;
}

bool TWordDocument::DefaultSize10Applies() const {
  if (IsWord95()) return false;
  const TWordStyleItem* normal = DefaultSizeStyle();
  return normal && !normal->Props.Find(kCHps);
}

int32_t TWordDocument::DefaultFontSizeHps() const {
  const TWordStyleItem* normal = DefaultSizeStyle();
  const TWordProperty* size = normal ? normal->Props.Find(kCHps) : nullptr;
  const int32_t hps = size ? size->AsWord() : 0;
  return hps == 0 && DefaultSize10Applies() ? kDefaultSizeHps : hps;
}

void TWordDocument::AppendDefaultSize(TWordPropertyList& List) const {
  const uint16_t hps = static_cast<uint16_t>(DefaultFontSizeHps());
  List.Props.push_back({kCHps, {static_cast<uint8_t>(hps & 0xFF), static_cast<uint8_t>(hps >> 8)}});
}

void TWordDocument::ResolveParaProps(const TWordPropertyList& Own, TWordPropertyList& Target) {
  // Every step prepends: what comes later has the lower precedence.
  Target.Props = Own.Props;
  Target.Istd = Own.Istd;
  int32_t istd = Own.Istd;
  bool reachesNormal = istd == 0;
  if (istd != 0) {
    for (int32_t k = 0; k < kMaxStyleChain && FStyleSheet.ValidIndex(istd) >= 0; ++k) {
      const TWordStyleItem& style = FStyleSheet.Styles[static_cast<size_t>(istd)];
      Target.PrependList(style.Props);
      const int32_t base = style.IstdBase();
      if (base == 0) reachesNormal = true;
      if (base <= 0 || base == istd) break;
      istd = base;
    }
  }
  const TWordStyleItem* normal = FStyleSheet.Styles.empty() ? nullptr : &FStyleSheet.Styles[0];
  const bool size10 = DefaultSize10Applies();
  // A paragraph of Normal, or of a style based on it, takes all of Normal's properties,
  // as Word lays it out: a document whose justification or indents live in Normal keeps
  // them.
  if (reachesNormal && normal) {
    TWordPropertyList base = normal->Props;
    base.Istd = 0;
    if (!normal->Props.Find(kCHps) && size10) AppendDefaultSize(base);
    if (!base.Props.empty()) Target.PrependList(base);
  }
  if (!reachesNormal && size10) {
    TWordPropertyList size;
    AppendDefaultSize(size);
    Target.PrependList(size);
  }
  // The huge PAPX in the Data stream holds all the paragraph's properties.
  if (const TWordProperty* huge = Target.Find(wsprm::kPHugePapx)) {
    const uint32_t offset = huge->AsDWord();
    platform::TMemoryStream& data = DataStream();
    if (static_cast<int64_t>(offset) + 2 > data.Size()) {
      Target.Clear();
      return;
    }
    // Reads no more than the stream holds.
    Target.LoadFromStream(offset, data);
  }
}

void TWordDocument::SetListItemClass(THtNode* Element, const String& Class) {
  if (!Element) return;
  const String old = Element->GetAttribute(u"class");
  const String combined = FStyleIndexer ? FStyleIndexer->Combine(old, Class) : String();
  FLabelPara = Element;
  FLabelSerial = FParaSerial;
  if (!combined.empty()) {
    Element->SetAttr(u"class", combined);
    FParaClass = old;
  } else {
    Element->SetAttr(u"class", old + u" " + Class);
    FParaClass.clear();
  }
}

void TWordDocument::ResetListItemClass(THtNode* Element, const String& Class, const String& NewClass) {
  if (!Element) return;
  Element->SetAttr(u"class", Class);
  FLabelPara = nullptr;
  FParaClass.clear();
  if (!NewClass.empty()) SetListItemClass(Element, NewClass);
}

bool TWordDocument::IsLabelClassStale(const THtNode* Element) const {
  return !FParaClass.empty() && Element && Element == FLabelPara && FParaSerial != FLabelSerial;
}

bool TWordDocument::IsLabelOnlyChild(const THtNode* Element) const {
  return FLabelSpan && Element && Element->Count() == 2 && Element->GetNode(0) == FLabelSpan;
}

}  // namespace vyk
