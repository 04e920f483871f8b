// A small document for the tests of what pages paint: a page of 100 x 100 points with
// the resources and content given, and the streams given as objects 10 and on; its
// content streams run into SVG under the page's own y flip.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {

// A document whose objects 10 and on are the given streams; page 3 paints them.
struct TImageDoc {
  explicit TImageDoc(std::initializer_list<std::pair<std::string, std::string>> Streams, std::string Content = {},
                     std::string Resources = {}) {
    TPdfFileBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << " + Resources +
                 " >> /Contents 4 0 R >>");
    b.Stream(4, "", Content);
    int n = 10;
    for (const auto& [dict, data] : Streams) b.Stream(n++, dict, data);
    Doc = OpenPdf(b.Finish());
  }
  vyk::TPDFStreamObject& Stream(uint32_t Number) {
    auto* indirect = vyk::PdfCast<vyk::TPDFIndirectObject>(Doc->GetObjectByNumber(Number));
    auto* stream = indirect ? vyk::PdfCast<vyk::TPDFStreamObject>(indirect->Content()) : nullptr;
    EXPECT_NE(stream, nullptr);
    return *stream;
  }
  // The SVG the content writes; the output stays for a look at its items.
  std::string Svg(std::string_view Content) {
    vyk::THtBytes data(Content.begin(), Content.end());
    vyk::TPDFOutput output(Doc.get(), Doc->Pages(0));
    output.HTMLMode = true;
    {
      vyk::TPDFProcessor processor(data, Doc->Pages(0), Doc->Pages(0)->GetResources(), &output);
      vyk::THtMatrixData page;
      page.Init(1, 0, 0, -1, 0, 100);
      processor.Execute(page);
    }
    output.Finish();
    return platform::StringToUtf8(output.SVGBuffer.AsString());
  }
  std::unique_ptr<vyk::TPDFDocument> Doc;
};

// The picture of the first image element's data URL.
inline vyk::THtBytes FirstPicture(const std::string& Svg) {
  const std::string mark = "data:image/bitmap;base64,";
  const size_t at = Svg.find(mark);
  if (at == std::string::npos) return {};
  const size_t end = Svg.find('"', at);
  const std::string text = Svg.substr(at + mark.size(), end - at - mark.size());
  return vyk::HtBase64Decode(platform::Utf8ToString(text));
}

}  // namespace tests::pdf
