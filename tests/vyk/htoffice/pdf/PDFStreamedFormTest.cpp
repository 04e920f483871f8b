// A large Flate form is drawn as it inflates, through a window of its content: the
// page must be what the form's bytes decoded whole give, with operators, long strings
// and names cut by the window's ends; forms it cannot stream that way (inline images,
// damaged data, small ones) are decoded whole as before.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFPageRun.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFilters.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFHtmlWriter.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::string Deflate(const std::string& Data) {
  uLongf size = compressBound(static_cast<uLong>(Data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
                      static_cast<uLong>(Data.size()), 6),
            Z_OK);
  out.resize(size);
  return out;
}

// About 800 kB of operators: filled boxes under q/Q, text with TJ arrays, names with #
// escapes, and now and then a literal string longer than a window step.
std::string LargeContent() {
  std::string c;
  for (int i = 0; c.size() < 800000; ++i) {
    c += "q 1 0 0 1 " + std::to_string(i % 500) + " " + std::to_string(i % 700) + " cm ";
    c += std::to_string((i % 7) / 7.0).substr(0, 4) + " 0 1 rg 0 0 " + std::to_string(3 + i % 11) + " 4 re f Q\n";
    c += "BT /F#31 9 Tf 10 " + std::to_string(i % 780) + " Td [(w" + std::to_string(i) + ") -120 (x)] TJ ET\n";
    if (i % 997 == 0) c += "BT /F1 5 Tf 0 0 Td (" + std::string(70000 + i % 13, 'L') + ") Tj ET\n";
  }
  return c;
}

// A page that draws form 5 twice, its content given with its dictionary entries.
std::string FormFile(const std::string& FormEntries, const std::string& FormData) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << /Fm 5 0 "
           "R >> /Font << /F1 6 0 R >> >> >>");
  b.Stream(4, "", "/Fm Do 1 0 0 1 5 5 cm /Fm Do");
  b.Stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + FormEntries, FormData);
  b.Obj(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return b.Finish();
}

std::string PageHtml(const std::string& File) {
  const auto doc = OpenPdf(File);
  platform::TMemoryStream stream;
  doc->SaveStyledHTML(stream);
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// Whether the file's form is one drawn as it inflates; the form is left as it was.
bool Streams(const std::string& File) {
  const auto doc = OpenPdf(File);
  auto* indirect = PdfCast<TPDFIndirectObject>(doc->GetObjectByNumber(5));
  auto* form = indirect ? PdfCast<TPDFStreamObject>(indirect->Content()) : nullptr;
  EXPECT_NE(form, nullptr);
  if (!form) return false;
  const THtBytes raw = form->FData;
  const bool active = TPDFStreamedForm(*form, true).Active();
  // An active one took the raw bytes, which the stream reads again when it decodes.
  EXPECT_FALSE(form->Decoded());
  EXPECT_TRUE(form->FData == raw || (active && form->FData.empty()));
  // Not in the text mode, nor once decoded.
  EXPECT_FALSE(TPDFStreamedForm(*form, false).Active());
  form->EnsureDecoded();
  if (active) {
    EXPECT_GE(form->FData.size(), kPdfStreamFormFrom);
  }
  EXPECT_FALSE(TPDFStreamedForm(*form, true).Active());
  return active;
}

int64_t FixedClock() { return 3'000'000'000; }

class PDFStreamedForm : public ::testing::Test {
 protected:
  void SetUp() override { TOTFFontHeaderTable::SetClock(FixedClock); }
  void TearDown() override { TOTFFontHeaderTable::SetClock(nullptr); }
};

// A no-op predictor keeps a form from being streamed: the same data then decode whole.
const char* const kWhole = "/Filter /FlateDecode /DecodeParms << /Predictor 1 >>";

TEST_F(PDFStreamedForm, ALargeFlateFormDrawsAsItsWholeBytesDraw) {
  const std::string content = LargeContent();
  const std::string deflated = Deflate(content);
  std::string damaged = deflated;
  for (size_t at = damaged.size() * 3 / 4; at < damaged.size() * 3 / 4 + 8; ++at) damaged[at] ^= 0x5A;
  struct TCase {
    const char* Name;
    std::string Data;
  };
  const TCase cases[] = {
      {"Whole", deflated},
      // Data cut short keep what decoded.
      {"CutShort", deflated.substr(0, deflated.size() * 2 / 3)},
      // Damaged data fail as they fail decoded whole (the page then lacks the form).
      {"Damaged", damaged},
      // A form of the smallest size that streams.
      {"Smallest", Deflate(content.substr(0, kPdfStreamFormFrom))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = FormFile("/Filter /FlateDecode", c.Data);
    const std::string whole = PageHtml(FormFile(kWhole, c.Data));
    const std::string streamed = PageHtml(file);
    EXPECT_EQ(whole.size(), streamed.size());
    EXPECT_TRUE(whole == streamed);
    // Damaged data are measured first and decoded whole, to fail as they always did.
    EXPECT_EQ(Streams(file), std::string(c.Name) != "Damaged");
    EXPECT_FALSE(Streams(FormFile(kWhole, c.Data)));
    if (std::string(c.Name) != "Damaged") {
      EXPECT_NE(streamed.find(">w0x"), std::string::npos);
    }
  }
  // And the whole decoding of the plain content draws the same page.
  EXPECT_TRUE(PageHtml(FormFile("", content)) == PageHtml(FormFile("/Filter /FlateDecode", deflated)));
}

TEST_F(PDFStreamedForm, FormsItCannotStreamAreDecodedWholeAsBefore) {
  const std::string content = LargeContent();
  struct TCase {
    const char* Name;
    std::string Entries;
    std::string Data;
  };
  const TCase cases[] = {
      // An inline image's data are read past the tokens.
      {"InlineImage", "/Filter /FlateDecode",
       Deflate(content + "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80\nEI\n" + content.substr(0, 1000))},
      // Just under the size forms stream from.
      {"Small", "/Filter /FlateDecode", Deflate(content.substr(0, kPdfStreamFormFrom - 1))},
      {"TwoFilters", "/Filter [/FlateDecode /FlateDecode]", Deflate(Deflate(content))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = FormFile(c.Entries, c.Data);
    EXPECT_FALSE(Streams(file));
    EXPECT_NE(PageHtml(file).find(">w0x"), std::string::npos);
  }
}

// Inflating from a reader a block at a time gives what inflating the whole input gives,
// also for input cut short and damaged, and asks for small blocks only.
TEST_F(PDFStreamedForm, AnInflaterOverAReaderGivesTheWholeInputsBytes) {
  const std::string content = LargeContent().substr(0, 300000);
  const std::string deflated = Deflate(content);
  std::string damaged = deflated;
  for (size_t at = damaged.size() / 2; at < damaged.size() / 2 + 8; ++at) damaged[at] ^= 0x5A;
  const auto drain = [](TPDFInflater& Inflater) {
    std::string out;
    uint8_t room[5000];
    while (!Inflater.Ended()) out.append(reinterpret_cast<const char*>(room), Inflater.Read(room, sizeof room));
    return out;
  };
  for (const std::string& input : {deflated, deflated.substr(0, deflated.size() / 3), damaged}) {
    TPDFInflater whole(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
    const std::string expected = drain(whole);
    size_t largest = 0;
    // The reader's input ends 100 bytes before the length asked for, as a file cut short does.
    const size_t claimed = input.size() + 100;
    TPDFInflater blocks(
        [&](uint64_t Offset, size_t Length, std::vector<uint8_t>& Bytes) {
          largest = std::max(largest, Length);
          Bytes.clear();
          if (Offset >= input.size()) return;
          const size_t n = std::min<size_t>(Length, input.size() - Offset);
          Bytes.assign(input.begin() + static_cast<std::ptrdiff_t>(Offset),
                       input.begin() + static_cast<std::ptrdiff_t>(Offset + n));
        },
        claimed);
    EXPECT_TRUE(drain(blocks) == expected);
    EXPECT_EQ(blocks.Failed(), whole.Failed());
    EXPECT_LE(largest, 16384u);
  }
  EXPECT_EQ(drain(*std::make_unique<TPDFInflater>(TPDFInflater::TReader(), 100)), "");
}

// The processor on its own, content streamed through its window: every window end
// falls somewhere else for each shift, inside keywords, numbers, names and strings
// alike, and the SVG stays what the whole content gives.
TEST_F(PDFStreamedForm, WindowEndsInsideAnyTokenChangeNothing) {
  TImageDoc doc({}, "", "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
  std::string body;
  for (int i = 0; body.size() < 150000; ++i)
    body += "q 1 0 0 1 " + std::to_string(i % 90) + " 2 cm 0 0 1 rg 0 0 3 4 re f Q BT /F#31 9 Tf 1 " +
            std::to_string(i % 80) + " Td (s" + std::to_string(i) + ") Tj ET ";
  for (int shift = 0; shift < 24; ++shift) {
    SCOPED_TRACE(shift);
    const std::string content = std::string(static_cast<size_t>(shift), ' ') + body;
    const std::string whole = doc.Svg(content);
    const std::string packed = Deflate(content);
    TPDFInflater inflater(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()));
    TPDFOutput output(doc.Doc.get(), doc.Doc->Pages(0));
    output.HTMLMode = true;
    {
      TPDFProcessor processor({}, doc.Doc->Pages(0), doc.Doc->Pages(0)->GetResources(), &output);
      processor.StreamFrom(inflater, content.size());
      THtMatrixData page;
      page.Init(1, 0, 0, -1, 0, 100);
      processor.Execute(page);
    }
    output.Finish();
    const std::string streamed = platform::StringToUtf8(output.SVGBuffer.AsString());
    ASSERT_EQ(whole.size(), streamed.size());
    ASSERT_TRUE(whole == streamed);
  }
}

}  // namespace
}  // namespace tests::pdf
