// The standard namespace prefixes of the OOXML vocabularies, and the normalisation that
// renames a part written with other prefixes (x:p bound to WordprocessingML, say) to
// them, so that readers can look elements and attributes up by their usual names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vyk {

class THtXMLNode;

struct TOONamespacePrefix {
  std::u16string_view Namespace;
  // Empty for a vocabulary that is written without a prefix.
  std::u16string_view Prefix;
};

// The 27 rows, in their order.
std::span<const TOONamespacePrefix> OONamespacePrefixes();

// The table's prefix of a namespace (URIs compared exactly as written); false when the
// namespace is not in the table.
bool StandardPrefixOf(std::u16string_view Namespace, std::u16string_view& Prefix);

// The root's own prefix (or, without one, its default namespace) is declared on it for
// a namespace of the table whose prefix is another.
bool NeedsPrefixNormalization(const THtXMLNode& Root);

// Some element of the tree (the root or one below it) is named with a prefix bound to a
// namespace of the table whose prefix is another (ve: for markup compatibility, say).
bool NamesOtherPrefixes(const THtXMLNode& Root);

// Renames every element and prefixed attribute of the tree whose prefix resolves to a
// namespace of the table to the table's prefix, and adds a declaration of that prefix
// beside each declaration of such a namespace under another prefix. Only elements are
// walked; declarations are scoped as in Namespaces in XML 1.0.
void NormalizeNamespacePrefixes(THtXMLNode& Root);

}  // namespace vyk
