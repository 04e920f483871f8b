// Helpers of the HTML import tests: markup laid out at 794 by 1123 pixels, imported
// into an empty package's body, and the body written as a short readable dump.
#pragma once

#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {

inline const std::string kImportTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";

// The element tree as a dump: "w:" dropped, property containers and the section left
// out, text quoted; a cell shows "^" when it starts a vertical merge, "~" when it
// continues one and "*N" for a span; a link shows its id; a drawing shows its picture's
// name.
inline std::string ImportDump(const vyk::THtXMLNode* N) {
  const std::string tag = platform::StringToUtf8(N->Tag());
  if (tag == "w:t") return "'" + platform::StringToUtf8(N->GetValue()) + "'";
  if (tag == "w:pPr" || tag == "w:rPr" || tag == "w:tcPr" || tag == "w:tblPr" || tag == "w:tblGrid" ||
      tag == "w:sectPr")
    return "";
  std::string name = tag.rfind("w:", 0) == 0 ? tag.substr(2) : tag;
  if (tag == "w:tc") {
    if (const vyk::THtXMLNode* merge = N->NodebyName(u"w:tcPr/w:vMerge"))
      name += merge->GetAttribute(u"w:val") == u"restart" ? "^" : "~";
    if (const vyk::THtXMLNode* span = N->NodebyName(u"w:tcPr/w:gridSpan"))
      name += "*" + platform::StringToUtf8(span->GetAttribute(u"w:val"));
  }
  if (tag == "w:hyperlink") name += "@" + platform::StringToUtf8(N->GetAttribute(u"r:id"));
  if (tag == "w:drawing") {
    const vyk::THtXMLNode* anchor = N->NodebyName(u"wp:anchor");
    const vyk::THtXMLNode* box = anchor ? anchor : N->NodebyName(u"wp:inline");
    const vyk::THtXMLNode* docPr = box ? box->NodebyName(u"wp:docPr") : nullptr;
    return std::string(anchor ? "anchor" : "inline") + "[" +
           (docPr ? platform::StringToUtf8(docPr->GetAttribute(u"name")) : std::string()) + "]";
  }
  std::string inner;
  for (int32_t i = 0; i < N->Count(); ++i) {
    const std::string part = ImportDump(N->GetNode(i));
    if (part.empty()) continue;
    if (!inner.empty()) inner += " ";
    inner += part;
  }
  return inner.empty() ? name : name + "(" + inner + ")";
}

// Html laid out and imported into an empty document.
struct TImported {
  explicit TImported(const std::string& Html)
      : Layout(platform::Utf8ToString(Html), [](vyk::THtDocument& D) { D.CanvasClass = &vyk::THtCanvasGDI::ClassInfo; }) {
    Layout.Doc->CalcSize(794, 1123);
    Docx = LoadDocx(DocxBytes(DocumentPart(""), {{"[Content_Types].xml", kImportTypes}}), false);
    Docx->ImportElement(Layout.Doc.get());
  }
  vyk::THtXMLNode* Body() const { return Docx->BodyNode(); }
  // The body's content as a dump.
  std::string Dump() const {
    std::string out = ImportDump(Body());
    if (out.rfind("body(", 0) == 0) return out.substr(5, out.size() - 6);
    return out == "body" ? "" : out;
  }
  std::string Xml() const { return platform::StringToUtf8(Body()->Code()); }
  std::string Rels() const { return platform::StringToUtf8(Docx->DocumentRels->Code()); }
  vyk::tests::TTestDocument Layout;
  std::unique_ptr<vyk::TDOCXDocument> Docx;
};

// A grey PNG of Width by Height pixels.
inline std::vector<uint8_t> GreyPng(uint32_t Width, uint32_t Height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto be32 = [](std::vector<uint8_t>& V, uint32_t X) {
    for (int s = 24; s >= 0; s -= 8) V.push_back(uint8_t(X >> s));
  };
  const auto chunk = [&](const char* Type, const std::vector<uint8_t>& Data) {
    be32(out, uint32_t(Data.size()));
    std::vector<uint8_t> body(Type, Type + 4);
    body.insert(body.end(), Data.begin(), Data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
  };
  std::vector<uint8_t> header;
  be32(header, Width);
  be32(header, Height);
  header.insert(header.end(), {8, 0, 0, 0, 0});
  chunk("IHDR", header);
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < Height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), Width, 0x80);
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

inline std::string PngDataUrl(uint32_t Width, uint32_t Height) {
  const std::vector<uint8_t> png = GreyPng(Width, Height);
  return "data:image/png;base64," + platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(png.begin(), png.end())));
}

}  // namespace tests::office
