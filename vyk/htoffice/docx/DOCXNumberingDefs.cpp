// The numbering part of a document: the numbering objects by numId, the stack of open
// HTML lists, and new numbering definitions with a cache of used ids, so that adding
// many lists does not search the whole part for every new id.
#include <string>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXNumbering.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

String Decimal(int32_t N) { return platform::AsciiToString(std::to_string(N)); }

// The w:numFmt of each kind of AddNumberingDefinition.
constexpr std::u16string_view kKindFormats[] = {
    u"bullet",      u"none",        u"bullet",      u"bullet",     u"decimal",    u"lowerLetter",
    u"upperLetter", u"lowerLetter", u"upperLetter", u"lowerRoman", u"upperRoman",
};

// The w:lvlText of each kind: the bullet a disc, circle or square draws, nothing for a
// list without labels, else the number and a full stop.
std::u16string_view LevelText(int32_t Kind) {
  switch (Kind) {
    case lstDisc: return u"\u2022";
    case lstCircle: return u"\u25E6";
    case lstSquare: return u"\u25AA";
    case lstNone: return u"";
    default: return u"%1.";
  }
}

THtXMLNode* LastChild(const THtXMLNode* Root) { return Root->Count() > 0 ? Root->GetNode(Root->Count() - 1) : nullptr; }

}  // namespace

int32_t ParseSmallId(std::u16string_view Text) {
  if (Text.empty() || Text.size() > 9 || (Text.size() > 1 && Text[0] == u'0')) return -1;
  int32_t value = 0;
  for (char16_t c : Text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

String TDOCXDocument::NumberingKey(const THtXMLNode* Node) {
  return Node->GetAttribute(u"w:abstractNumId") + u"/" + Node->GetAttribute(u"w:numId");
}

bool TDOCXDocument::IsNumberingIndexCurrent() const {
  const THtXMLNode* root = FNumberingPart.get();
  if (!root || FNumberingIndexRoot != root || FNumberingIndexCount != root->Count()) return false;
  const THtXMLNode* last = LastChild(root);
  return last == FNumberingIndexLast && (!last || NumberingKey(last) == FNumberingIndexKey);
}

THtXMLNode* TDOCXDocument::FindNumberingElement(std::u16string_view Tag, const String& Id) {
  const THtXMLNode* root = FNumberingPart.get();
  if (!root) return nullptr;
  // The index is built once and again only when the part changed at its end, as
  // AddNumberingDefinition and outside appends change it.
  if (!IsNumberingIndexCurrent()) {
    FNumIndex.clear();
    FAbstractNumIndex.clear();
    DocxFindBelow(root, [this](THtNode* Node) {
      if (Node->Tag() == u"w:num")
        FNumIndex.emplace(Node->GetAttribute(u"w:numId"), static_cast<THtXMLNode*>(Node));
      else if (Node->Tag() == u"w:abstractNum")
        FAbstractNumIndex.emplace(Node->GetAttribute(u"w:abstractNumId"), static_cast<THtXMLNode*>(Node));
      return false;
    });
    FNumberingIndexRoot = root;
    FNumberingIndexCount = root->Count();
    FNumberingIndexLast = LastChild(root);
    FNumberingIndexKey = FNumberingIndexLast ? NumberingKey(FNumberingIndexLast) : String();
  }
  const auto& index = Tag == u"w:num" ? FNumIndex : FAbstractNumIndex;
  const auto hit = index.find(Id);
  return hit == index.end() ? nullptr : hit->second;
}

TDOCXNumbering* TDOCXDocument::NumberingByNumId(const String& NumId) {
  if (!FNumberingsById) FNumberingsById = std::make_unique<TDOCXNumberingList>();
  if (TDOCXNumbering* known = FNumberingsById->Find(NumId)) return known;
  auto numbering = std::make_unique<TDOCXNumbering>(FindNumberingElement(u"w:num", NumId), FNumberingsById.get(), this);
  return FNumberingsById->Add(NumId, std::move(numbering));
}

void TDOCXDocument::PushList(TDOCXNumbering* Numbering, int32_t Level) { FListStack.push_back({Numbering, Level}); }

TDOCXListStackItem TDOCXDocument::PopList() {
  if (FListStack.empty()) throw EListError("Pop from empty DOCX list stack");
  const TDOCXListStackItem top = FListStack.back();
  FListStack.pop_back();
  return top;
}

bool TDOCXDocument::IsNumberingCacheValid() const {
  const THtXMLNode* root = FNumberingPart.get();
  if (FNumberingCacheSize <= 0 || !root || root != FNumberingCacheRoot) return false;
  if (root->Count() != FNumberingChildCount) return false;
  if (FNextAbstractNumId > FNumberingCacheSize || FNextNumId > FNumberingCacheSize) return false;
  if (FNumberingChildCount > 0) {
    const THtXMLNode* last = LastChild(root);
    if (last != FNumberingLastChild || NumberingKey(last) != FNumberingLastKey) return false;
  }
  return true;
}

void TDOCXDocument::RebuildNumberingCache() {
  FNumberingCacheSize = 0;
  FNumberingUsage.clear();
  const THtXMLNode* root = FNumberingPart.get();
  if (!root) return;
  int32_t n = 0;
  DocxFindBelow(root, [&n](THtNode* Node) {
    if (Node->Tag() == u"w:abstractNum" || Node->Tag() == u"w:num") ++n;
    return false;
  });
  FNumberingCacheSize = 2 * n + 16;
  FNumberingUsage.assign(size_t(FNumberingCacheSize) + 1, 0);
  DocxFindBelow(root, [this](THtNode* Node) {
    const bool abstract = Node->Tag() == u"w:abstractNum";
    if (!abstract && Node->Tag() != u"w:num") return false;
    const int32_t id = ParseSmallId(Node->GetAttribute(abstract ? u"w:abstractNumId" : u"w:numId"));
    if (id >= 0 && id <= FNumberingCacheSize) FNumberingUsage[size_t(id)] |= abstract ? 1 : 2;
    return false;
  });
  FNextAbstractNumId = 0;
  while (FNextAbstractNumId <= FNumberingCacheSize && (FNumberingUsage[size_t(FNextAbstractNumId)] & 1))
    ++FNextAbstractNumId;
  FNextNumId = 1;
  while (FNextNumId <= FNumberingCacheSize && (FNumberingUsage[size_t(FNextNumId)] & 2)) ++FNextNumId;
  FNumberingCacheRoot = root;
  FNumberingChildCount = root->Count();
  FNumberingLastChild = LastChild(root);
  FNumberingLastKey = FNumberingLastChild ? NumberingKey(FNumberingLastChild) : String();
}

THtXMLNode* TDOCXDocument::AddNumberingDefinition(int32_t Kind) {
  if (!FNumberingPart) FNumberingPart = THtXMLNode::Create(u"<dummy/>");
  if (!IsNumberingCacheValid()) RebuildNumberingCache();
  THtXMLNode* root = FNumberingPart.get();
  // The lookup index, when it describes the part as it is, takes the new elements in.
  const bool indexCurrent = IsNumberingIndexCurrent();
  // Marks Id in the bitmap with Bit and moves Next over the marked values.
  const auto mark = [this](int32_t Id, uint8_t Bit, int32_t& Next) {
    if (Id < 0 || Id > FNumberingCacheSize) return;
    FNumberingUsage[size_t(Id)] |= Bit;
    while (Next <= FNumberingCacheSize && (FNumberingUsage[size_t(Next)] & Bit)) ++Next;
  };
  // Beyond the cache, the smallest id from First up that no element of Tag has.
  const auto searchFree = [root](std::u16string_view Tag, std::u16string_view Attr, int32_t First) {
    for (int32_t id = First;; ++id) {
      const String text = Decimal(id);
      if (!DocxFindBelow(root, [&](THtNode* Node) { return Node->Tag() == Tag && Node->GetAttribute(Attr) == text; }))
        return id;
    }
  };
  const int32_t abstractId = FNextAbstractNumId <= FNumberingCacheSize
                                 ? FNextAbstractNumId
                                 : searchFree(u"w:abstractNum", u"w:abstractNumId", 0);
  THtXMLNode* abstract = root->Add(u"w:abstractNum");
  // The schema puts every abstract definition before the first w:num.
  for (int32_t i = 0; i + 1 < root->Count(); ++i)
    if (root->GetNode(i)->Tag() == u"w:num") {
      root->Extract(abstract);
      root->InsertNode(i, abstract);
      break;
    }
  abstract->SetAttr(u"w:abstractNumId", Decimal(abstractId));
  mark(abstractId, 1, FNextAbstractNumId);
  abstract->Add(u"w:multiLevelType")->SetAttr(u"w:val", u"multilevel");
  THtXMLNode* lvl = abstract->Add(u"w:lvl");
  lvl->SetAttr(u"w:ilvl", u"0");
  lvl->Add(u"w:start")->SetAttr(u"w:val", u"1");
  // In the level's schema order: the format comes before the text.
  if (Kind >= 0 && Kind <= 10) lvl->Add(u"w:numFmt")->SetAttr(u"w:val", kKindFormats[Kind]);
  lvl->Add(u"w:lvlText")->SetAttr(u"w:val", LevelText(Kind));
  THtXMLNode* props = lvl->Add(u"w:pPr");
  THtXMLNode* tab = props->Add(u"w:tabs/w:tab");
  tab->SetAttr(u"w:val", u"num");
  tab->SetAttr(u"w:pos", u"720");
  THtXMLNode* ind = props->Add(u"w:ind");
  ind->SetAttr(u"w:hanging", u"360");
  ind->SetAttr(u"w:left", u"720");

  const int32_t numId = FNextNumId <= FNumberingCacheSize ? FNextNumId : searchFree(u"w:num", u"w:numId", 1);
  THtXMLNode* num = root->Add(u"w:num");
  num->SetAttr(u"w:numId", Decimal(numId));
  num->Add(u"w:abstractNumId")->SetAttr(u"w:val", Decimal(abstractId));
  mark(numId, 2, FNextNumId);
  if (indexCurrent) {
    FAbstractNumIndex.emplace(abstract->GetAttribute(u"w:abstractNumId"), abstract);
    FNumIndex.emplace(num->GetAttribute(u"w:numId"), num);
    FNumberingIndexCount = root->Count();
    FNumberingIndexLast = num;
    FNumberingIndexKey = NumberingKey(num);
  }
  FNumberingChildCount = root->Count();
  FNumberingLastChild = num;
  FNumberingLastKey = NumberingKey(num);
  return num;
}

}  // namespace vyk
