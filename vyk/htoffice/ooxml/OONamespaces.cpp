#include "vyk/htoffice/ooxml/OONamespaces.h"

#include <vector>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Each namespace as its standard defines it: ECMA-376 Part 1 (transitional) and Part 2
// (packaging), [MS-ODRAWXML] and [MS-DOCX] for the Office extensions, Dublin Core.
constexpr TOONamespacePrefix kPrefixes[] = {
    {u"http://schemas.openxmlformats.org/presentationml/2006/main", u"p"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/main", u"a"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", u"r"},
    {u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", u"w"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", u"wp"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/chart", u"c"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/math", u"m"},
    {u"urn:schemas-microsoft-com:vml", u"v"},
    {u"urn:schemas-microsoft-com:office:office", u"o"},
    {u"urn:schemas-microsoft-com:office:word", u"w10"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/picture", u"pic"},
    {u"http://schemas.openxmlformats.org/markup-compatibility/2006", u"mc"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", u"xdr"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", u"wps"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", u"wpg"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", u"wp14"},
    {u"http://schemas.microsoft.com/office/word/2010/wordml", u"w14"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/diagram", u"dgm"},
    {u"http://schemas.microsoft.com/office/drawing/2008/diagram", u"dsp"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", u"vt"},
    {u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", u"cp"},
    {u"http://purl.org/dc/elements/1.1/", u"dc"},
    {u"http://purl.org/dc/terms/", u"dcterms"},
    {u"http://schemas.microsoft.com/office/2006/activeX", u"ax"},
    {u"http://schemas.openxmlformats.org/package/2006/relationships", u""},
    {u"http://schemas.openxmlformats.org/package/2006/content-types", u""},
    {u"http://schemas.openxmlformats.org/spreadsheetml/2006/main", u""},
};
static_assert(std::size(kPrefixes) == 27);

constexpr std::u16string_view kXmlns = u"xmlns";

// The prefix a declaration attribute declares: "" for "xmlns", p for "xmlns:p"; false
// for an attribute that declares nothing.
bool DeclaredPrefix(std::u16string_view Name, std::u16string_view& Prefix) {
  if (Name == kXmlns) {
    Prefix = {};
    return true;
  }
  if (Name.size() > kXmlns.size() + 1 && Name.starts_with(kXmlns) && Name[kXmlns.size()] == u':') {
    Prefix = Name.substr(kXmlns.size() + 1);
    return true;
  }
  return false;
}

String DeclarationName(std::u16string_view Prefix) {
  return Prefix.empty() ? String(kXmlns) : String(kXmlns) + u":" + String(Prefix);
}

String Prefixed(std::u16string_view Prefix, std::u16string_view Local) {
  return Prefix.empty() ? String(Local) : String(Prefix) + u":" + String(Local);
}

struct TDeclaration {
  String Prefix;
  String Namespace;
};

// The declarations in scope, innermost last.
class TScope {
 public:
  void Push(String Prefix, String Namespace) { FList.push_back({std::move(Prefix), std::move(Namespace)}); }
  void PopTo(size_t Count) { FList.resize(Count); }
  size_t Count() const { return FList.size(); }
  // The namespace of Prefix, or null when it is not declared.
  const String* Resolve(std::u16string_view Prefix) const {
    for (size_t i = FList.size(); i-- > 0;)
      if (FList[i].Prefix == Prefix) return &FList[i].Namespace;
    return nullptr;
  }

 private:
  std::vector<TDeclaration> FList;
};

// The table's prefix for a name's prefix when it differs from the written one.
bool Renamed(const TScope& Scope, std::u16string_view Prefix, std::u16string_view& Standard) {
  const String* ns = Scope.Resolve(Prefix);
  return ns && StandardPrefixOf(*ns, Standard) && Standard != Prefix;
}

// Normalises one element with its declarations already in Scope.
void NormalizeElement(THtXMLNode& Node, const TScope& Scope) {
  std::u16string_view standard;
  const String tag = Node.Tag();
  const size_t colon = tag.find(u':');
  const std::u16string_view prefix = colon == String::npos ? std::u16string_view() : std::u16string_view(tag).substr(0, colon);
  const std::u16string_view local = colon == String::npos ? std::u16string_view(tag) : std::u16string_view(tag).substr(colon + 1);
  if (Renamed(Scope, prefix, standard)) Node.SetTag(Prefixed(standard, local));

  THtAttributes* attributes = Node.Attributes();
  if (!attributes || attributes->Count() == 0) return;
  bool changed = false;
  std::vector<THtAttribute> list;
  std::vector<THtAttribute> added;
  const auto exists = [&](const String& Name) {
    if (attributes->Indexof(Name) >= 0) return true;
    for (const THtAttribute& a : added)
      if (a.Name == Name) return true;
    return false;
  };
  for (int32_t i = 0; i < attributes->Count(); ++i) {
    THtAttribute entry = *attributes->GetItem(i);
    std::u16string_view declared;
    if (DeclaredPrefix(entry.Name, declared)) {
      std::u16string_view wanted;
      if (StandardPrefixOf(entry.Value, wanted) && wanted != declared && !exists(DeclarationName(wanted)))
        added.push_back({DeclarationName(wanted), entry.Value, false});
    } else {
      const size_t c = entry.Name.find(u':');
      if (c != String::npos && c > 0 && Renamed(Scope, std::u16string_view(entry.Name).substr(0, c), standard)) {
        entry.Name = Prefixed(standard, std::u16string_view(entry.Name).substr(c + 1));
        changed = true;
      }
    }
    list.push_back(std::move(entry));
  }
  if (!changed && added.empty()) return;
  for (THtAttribute& a : added) list.push_back(std::move(a));
  attributes->Clear();
  attributes->AssignRead(list, THtRepeatedNames::FirstValueWins);
}

void PushDeclarations(const THtXMLNode& Node, TScope& Scope) {
  const THtAttributes* attributes = Node.Attributes();
  if (!attributes) return;
  for (int32_t i = 0; i < attributes->Count(); ++i) {
    std::u16string_view prefix;
    if (DeclaredPrefix(attributes->GetName(i), prefix)) Scope.Push(String(prefix), attributes->GetValue(i));
  }
}

// Visits every element of the tree depth first, with its declarations in scope, until
// Visit answers true; answers whether it did. With a stack of its own: the walk goes as
// deep as the tree does.
template <typename TNode, typename TVisit>
bool WalkElements(TNode& Root, TVisit Visit) {
  struct TFrame {
    TNode* Node;
    size_t ScopeCount;
    int32_t NextChild;
  };
  TScope scope;
  std::vector<TFrame> stack;
  const auto enter = [&](TNode* Node) {
    const size_t before = scope.Count();
    PushDeclarations(*Node, scope);
    stack.push_back({Node, before, 0});
    return Visit(*Node, static_cast<const TScope&>(scope));
  };
  if (enter(&Root)) return true;
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.NextChild >= top.Node->Count()) {
      scope.PopTo(top.ScopeCount);
      stack.pop_back();
      continue;
    }
    auto* child = static_cast<TNode*>(top.Node->GetNode(top.NextChild++));
    if (child->TagType == htIdent && enter(child)) return true;
  }
  return false;
}

}  // namespace

std::span<const TOONamespacePrefix> OONamespacePrefixes() { return kPrefixes; }

bool StandardPrefixOf(std::u16string_view Namespace, std::u16string_view& Prefix) {
  for (const TOONamespacePrefix& row : kPrefixes)
    if (row.Namespace == Namespace) {
      Prefix = row.Prefix;
      return true;
    }
  return false;
}

bool NeedsPrefixNormalization(const THtXMLNode& Root) {
  TScope scope;
  PushDeclarations(Root, scope);
  std::u16string_view standard;
  return Renamed(scope, Root.Prefix(), standard);
}

bool NamesOtherPrefixes(const THtXMLNode& Root) {
  std::u16string_view standard;
  return WalkElements(Root, [&](const THtXMLNode& Node, const TScope& Scope) {
    return Renamed(Scope, Node.Prefix(), standard);
  });
}

void NormalizeNamespacePrefixes(THtXMLNode& Root) {
  WalkElements(Root, [](THtXMLNode& Node, const TScope& Scope) {
    NormalizeElement(Node, Scope);
    return false;
  });
}

}  // namespace vyk
