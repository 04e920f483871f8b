// The fuzz entry of the DOCX reader's HTML import, shared by the libFuzzer target and the
// test that replays its corpus. Answers the first broken invariant, empty when none:
// whatever the bytes, read as an HTML document laid out at 794 by 1123 pixels and
// imported into an empty package's body (ImportElement), the import raises nothing,
// leaves no link id and no open level behind, every table it leaves has a grid and rows
// whose cells end with a paragraph, no paragraph stands directly in a table or row, and
// the body writes itself back as HTML (AsHTML) without an error.
//
// Input: the document's text (UTF-8, or UTF-16LE after a byte-order mark), cut to the
// length the document targets read.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "tests/support/ZipWriter.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

// An empty package: a main part with an empty body.
inline std::vector<uint8_t> EmptyDocxPackage() {
  const std::string main =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body/></w:document>";
  const std::string types =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
  const std::string zip = tests::ZipArchiveBytes({{"word/document.xml", main}, {"[Content_Types].xml", types}});
  return std::vector<uint8_t>(zip.begin(), zip.end());
}

// The first fault of the imported body's shape, empty when none.
inline std::string DocxImportShapeFault(const vyk::THtNode* Root) {
  std::string fault;
  vyk::DocxFindBelow(Root, [&](vyk::THtNode* N) {
    const std::u16string_view tag = N->Tag();
    if (tag == u"w:tbl") {
      if (!N->NodebyName(u"w:tblGrid")) fault = "a table without a grid";
      else if (!N->NodebyName(u"w:tr")) fault = "a table without rows";
    }
    if ((tag == u"w:tbl" || tag == u"w:tr") && N->NodebyName(u"w:p")) fault = "a paragraph directly in a table";
    if (tag == u"w:tc" && (N->Count() == 0 || N->GetNode(N->Count() - 1)->Tag() != u"w:p"))
      fault = "a cell that does not end with a paragraph";
    return !fault.empty();
  });
  return fault;
}

inline std::string DocxImportForFuzzing(const uint8_t* Data, size_t Size, std::string* Html = nullptr) {
  const platform::String text = FuzzDocumentText(Data, Size);
  vyk::THtDocument html;
  vyk::TDOCXDocument doc;
  try {
    html.Parse(text);
    html.CalcSize(794, 1123);
    doc.LoadFromBytes(EmptyDocxPackage());
  } catch (const std::exception&) {
    // The layout's own refusals are not this target's concern.
    return {};
  }
  vyk::THtXMLNode* body = doc.BodyNode();
  if (!body) return "the empty package has no body";
  try {
    doc.ImportElement(&html);
  } catch (const std::exception& e) {
    return std::string("the import raised: ") + e.what();
  }
  if (!doc.FImportLinkId.empty()) return "a link id is left open";
  if (doc.FImportDepth != 0) return "an import level is left open";
  if (std::string fault = DocxImportShapeFault(body); !fault.empty()) return fault;
  try {
    vyk::TFastString out;
    static_cast<vyk::TDOCXNode*>(body)->AsHTML(out);
    if (Html) *Html = platform::StringToUtf8(out.AsString());
  } catch (const std::exception& e) {
    return std::string("the body's HTML raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
