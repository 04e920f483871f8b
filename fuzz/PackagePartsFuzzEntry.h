// The fuzz entry of package parts, shared by the libFuzzer target and the test that
// replays its corpus. Answers the first broken invariant, empty when none: whatever the
// bytes, the package opens or raises the zip layer's or the reader's input error (a compound
// file that is no package, damaged or encrypted); every entry loads as a tree
// or raises an input error (the zip limits, a damaged entry); a normalised tree reads
// the same when normalised again; theme colours and relationship targets of every part
// come out without any other error.
//
// Input: a zip package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OONamespaces.h"
#include "vyk/htoffice/ooxml/OORelations.h"

namespace fuzz {

inline constexpr size_t kPackagePartsFuzzMaxLength = 256 * 1024;
inline constexpr int64_t kPackagePartsFuzzMaxEntries = 64;

// Colours of every element of the tree taken as a theme; bad numbers raise the
// platform's conversion error, which counts as an answer.
inline void ColorsOf(vyk::TOODocument& Doc, const vyk::THtXMLNode& Root) {
  for (int32_t i = -1; i < 14; ++i) Doc.ThemeColor(i);
  for (const char16_t* name : {u"accent1", u"tx1", u"tx2", u"bg1", u"dk2", u"hlink"}) Doc.SchemeColor(name);
  std::vector<const vyk::THtXMLNode*> stack{&Root};
  for (size_t visited = 0; !stack.empty() && visited < 4096; ++visited) {
    const vyk::THtXMLNode* n = stack.back();
    stack.pop_back();
    try {
      Doc.NodeColor(n);
    } catch (const platform::EConvertError&) {
    }
    for (int32_t i = 0; i < n->Count(); ++i) stack.push_back(static_cast<const vyk::THtXMLNode*>(n->GetNode(i)));
  }
}

inline std::string PackagePartsForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kPackagePartsFuzzMaxLength);
  vyk::TOODocument doc;
  doc.SetTextMode(true);
  try {
    doc.LoadFromBytes(std::vector<uint8_t>(Data, Data + size));
  } catch (const platform::EZipError&) {
    return {};
  } catch (const platform::EInOutError&) {
    return {};  // the reader's refusal of a damaged or encrypted container
  } catch (const std::exception& e) {
    return std::string("open raised: ") + e.what();
  }
  if (!doc.Package) return "opened without a package";
  const int64_t count = std::min(doc.Package->Count(), kPackagePartsFuzzMaxEntries);
  for (int64_t i = 0; i < count; ++i) {
    std::unique_ptr<vyk::THtXMLNode> part;
    try {
      part = doc.ParseXmlPart(i, &vyk::TOORelations::ClassInfo);
    } catch (const platform::EInOutError&) {
      continue;
    } catch (const vyk::EHtXML&) {
      continue;  // text that is no XML: LoadXMLPart's "<dummy/>" case
    } catch (const vyk::EHtmlParserException&) {
      continue;
    } catch (const std::exception& e) {
      return "entry " + std::to_string(i) + " raised: " + e.what();
    }
    try {
      if (vyk::NeedsPrefixNormalization(*part)) return "entry " + std::to_string(i) + " still needs normalising";
      const platform::String once = part->Code();
      vyk::NormalizeNamespacePrefixes(*part);
      if (part->Code() != once) return "entry " + std::to_string(i) + " changed when normalised again";
      auto& rels = static_cast<vyk::TOORelations&>(*part);
      rels.Folder = u"word/";
      for (int32_t c = 0; c < rels.Count() && c < 256; ++c) {
        const platform::String id = rels.GetNode(c)->GetAttribute(u"Id");
        rels.GetFileName(id);
        rels.AbsolutetoRelative(rels.Target(id));
      }
      const platform::String id = rels.GenRelID();
      if (!rels.Target(id).empty()) return "generated id " + platform::StringToUtf8(id) + " is in use";
      doc.ThemeXml = std::move(part);
      ColorsOf(doc, *doc.ThemeXml);
      doc.ThemeXml.reset();
    } catch (const std::exception& e) {
      return "entry " + std::to_string(i) + " raised: " + e.what();
    }
  }
  return {};
}

}  // namespace fuzz
