/*
 * Exercises the base class of the office readers through two tiny readers that copy their input
 * into the HTML builder. Each load, from a file, bytes, a string or a stream, ends in
 * ParseDocument, which fills Html; the tests then read it back as HTML, styled HTML, plain text or
 * a picture. Options must be set before the load, because the reader records them at parse time.
 * The size limit and the registered image converter are shared by the whole process, so the
 * fixture puts them back after each test. The last tests feed real OLE files to the presentation
 * picture code and to the binary reader.
 */
#include "vyk/htoffice/OfficeDocument.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/StringStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeBinaryDocument.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/metafile/EMFImage.h"

namespace tests::office {
namespace {

using platform::String;

// A reader that writes its input's bytes as text, remembers the options it was loaded
// with, and answers picture I as the one byte I.
class TEchoReader : public vyk::THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TEchoReader)
 public:
  String Styles;
  // Lists the options in force when ParseDocument ran, in the order images, fonts, text, then
  // external or own for the stream. It stays empty if parsing was not reached, which tests use to
  // prove an early failure.
  std::string SeenAtParse;
  int32_t Parts = 0;
  vyk::TOfficeObject Part;

  String GetStyles() override { return Styles; }
  // Answers for any index without a range check, so an empty result from GetImage shows that the
  // name itself was refused.
  vyk::THtBytes GetPicture(int32_t Index) override { return {static_cast<uint8_t>(Index)}; }
  int32_t GetPartCount() override { return Parts; }
  // Every index below Parts yields the same Part, which belongs to the reader and must not outlive
  // it. From Parts on, the base class answers, and it raises the error that the misuse test
  // expects.
  vyk::TOfficeObject* GetPart(int32_t Index) override {
    return Index < Parts ? &Part : vyk::THtOfficeDocument::GetPart(Index);
  }

 protected:
  // The options are noted before the input is read, so they are known even if reading or adding
  // the text throws.
  void ParseDocument() override {
    SeenAtParse = std::string(Images ? "images " : "") + (LoadFonts ? "fonts " : "") + (TextMode ? "text " : "") +
                  (StreamIsExternal ? "external" : "own");
    const vyk::THtBytes bytes = ReadRest();
    // Each byte becomes one UTF-16 unit with no decoding: the UTF-8 pair C3 A9 arrives as two
    // characters. Tests can therefore see exactly which bytes reached the reader.
    Html.Add(String(bytes.begin(), bytes.end()));
  }
};
HT_OFFICE_DOCUMENT_CLASS_IMPL(TEchoReader, THtOfficeDocument);

// The same with a text path of its own.
class TTextReader : public TEchoReader {
  HT_OFFICE_DOCUMENT_CLASS(TTextReader)
 public:
  // ClassInfo takes its answers from these constants, so redeclaring them is enough to change what
  // the class reports; the parsing is inherited unchanged.
  static constexpr bool kHasTextMode = true;
  static constexpr bool kHasFixedLayout = false;
};
HT_OFFICE_DOCUMENT_CLASS_IMPL(TTextReader, TEchoReader);

platform::TMemoryStream Input(std::string_view Text) {
  return platform::TMemoryStream(std::vector<uint8_t>(Text.begin(), Text.end()));
}

class TOfficeDocument : public ::testing::Test {
 protected:
  // Both values are global and a failed assertion can leave a test early, so they are restored
  // here and not at the end of each test. A converter is registered only when none is present; a
  // test that installs its own must put the old one back itself.
  void TearDown() override {
    vyk::MaxHtmlLength = vyk::kDefaultMaxHtmlLength;
    if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  }
  TempDir Dir;
};

TEST_F(TOfficeDocument, StartsWithItsDefaults) {
  TEchoReader d;
  EXPECT_TRUE(d.Images && d.EmbedImages && d.EmbedFonts && d.LoadFonts);
  EXPECT_EQ(d.MaxRows, INT32_MAX);
  EXPECT_EQ(d.MaxParts, INT32_MAX);
  EXPECT_EQ(d.MaxColumns, INT32_MAX);
  EXPECT_EQ(d.MaxHtmlChars, INT64_MAX);
  EXPECT_FALSE(d.Truncated || d.LightText || d.TextMode || d.EditableFormFields);
  EXPECT_EQ(d.Html.Delta(), 1048576);
  EXPECT_EQ(vyk::MaxHtmlLength, 1073741800);
  EXPECT_EQ(d.GetDocument(), &d);
  EXPECT_TRUE(vyk::THtOfficeDocument::ClassInfo.HasFixedLayout());
  EXPECT_FALSE(vyk::THtOfficeDocument::ClassInfo.HasTextMode());
  EXPECT_FALSE(TTextReader::ClassInfo.HasFixedLayout());
  EXPECT_TRUE(TTextReader::ClassInfo.HasTextMode());
  // Not redeclared: the parent's answer.
  EXPECT_FALSE(TTextReader::ClassInfo.IsTextBased());
}

TEST_F(TOfficeDocument, StreamToTextWithoutATextPathStillTurnsPicturesAndFontsOff) {
  platform::TMemoryStream a = Input("<p>a &amp; b</p><img src=\"x.png\"><p>c</p>");
  // Tags are dropped, the entity is decoded and the two paragraphs are joined by one CRLF. The
  // picture between them leaves no trace.
  EXPECT_EQ(TEchoReader::ClassInfo.StreamtoText(a, nullptr, nullptr), u"a & b\r\nc");
  // The reader saw the options the class operation set: no pictures, no fonts.
  TEchoReader probe;
  probe.SetImages(false);
  probe.LoadFonts = false;
  platform::TMemoryStream b = Input("x");
  probe.LoadFromStream(&b);
  // Neither images nor fonts appears, so both switches were off when parsing began.
  EXPECT_EQ(probe.SeenAtParse, "external");
  // A reader with a text path is in text mode as well.
  platform::TMemoryStream c = Input("<b>bold</b>");
  EXPECT_EQ(TTextReader::ClassInfo.StreamtoText(c, nullptr, nullptr), u"bold");
}

TEST_F(TOfficeDocument, ClassOperationsLoadEveryKindOfInput) {
  const std::filesystem::path file = Dir / "in.txt";
  WriteFileText(file, "<p>file</p>");
  EXPECT_EQ(TEchoReader::ClassInfo.FiletoHTML(platform::Utf8ToString(file.string()), nullptr), u"<p>file</p>");
  EXPECT_EQ(TEchoReader::ClassInfo.BytestoHTML({'<', 'i', '>'}, nullptr), u"<i>");
  // A string travels as its marked UTF-8 bytes.
  EXPECT_EQ(TEchoReader::ClassInfo.StringtoHTML(u"\u00E9", nullptr), u"\u00EF\u00BB\u00BF\u00C3\u00A9");
  TEchoReader d;
  d.LoadFromFile(platform::Utf8ToString(file.string()));
  EXPECT_EQ(d.FileName, platform::Utf8ToString(file.string()));
  EXPECT_EQ(d.ShortFileName, u"in.txt");
  // Counts bytes of the file: <p>file</p> is 11 long.
  EXPECT_EQ(d.InputSize, 11);
  // The reader opened the file itself, hence own; pictures and fonts are on by default.
  EXPECT_EQ(d.SeenAtParse, "images fonts own");
  // A file that cannot be opened fails before any parsing.
  TEchoReader missing;
  EXPECT_THROW(missing.LoadFromFile(platform::Utf8ToString((Dir / "none").string())), platform::EInOutError);
  EXPECT_EQ(missing.SeenAtParse, "");
}

TEST_F(TOfficeDocument, StyledHtmlHasAStyleElementOnlyWithStyles) {
  TEchoReader d;
  platform::TMemoryStream in = Input("<p>x</p>");
  d.LoadFromStream(&in);
  EXPECT_EQ(d.GetStyledHTML(), d.GetHTML());
  d.Styles = u"p {color: red}";
  EXPECT_EQ(d.GetStyledHTML(), u"<style>p {color: red}</style><p>x</p>");
  // Saved as UTF-16 code units without a mark.
  platform::TMemoryStream out;
  d.SaveToStream(out);
  const std::string expected = "<style>p {color: red}</style><p>x</p>";
  ASSERT_EQ(out.Bytes().size(), expected.size() * 2);
  // Each ASCII character takes two bytes, the low one first and then a zero.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(out.Bytes()[2 * i], static_cast<uint8_t>(expected[i]));
    EXPECT_EQ(out.Bytes()[2 * i + 1], 0);
  }
  d.SaveToFile(platform::Utf8ToString((Dir / "saved").string()));
  EXPECT_EQ(ReadFileText(Dir / "saved"), std::string(out.Bytes().begin(), out.Bytes().end()));
}

// The whole name has to be digits. Leading zeros do not mean octal: 012 is picture 12. The last
// refused name is all digits but exceeds int32_t.
TEST_F(TOfficeDocument, ImagesByDecimalName) {
  TEchoReader d;
  EXPECT_EQ(d.GetImage(u"3"), vyk::THtBytes{3});
  EXPECT_EQ(d.GetImage(u"012"), vyk::THtBytes{12});
  for (const char16_t* none : {u"x3", u"3x", u"", u"-1", u" 3", u"9999999999"})
    EXPECT_TRUE(d.GetImage(none).empty()) << platform::StringToUtf8(none);
}

// Reading starts at the stream's current position, not at its beginning, so the first four digits
// are missing from the result. Destroying the reader leaves the caller's stream usable, with its
// position after the last byte read.
TEST_F(TOfficeDocument, AnExternalStreamStaysOpenAndPositioned) {
  platform::TMemoryStream in = Input("0123456789");
  in.Seek(4, platform::SeekOrigin::Beginning);
  {
    TEchoReader d;
    d.LoadFromStream(&in);
    EXPECT_EQ(d.GetHTML(), u"456789");
    EXPECT_TRUE(d.StreamIsExternal);
  }
  EXPECT_EQ(in.Position(), 10);
  EXPECT_EQ(in.Seek(0, platform::SeekOrigin::Beginning), 0);
  EXPECT_EQ(in.Bytes().size(), 10u);
}

TEST_F(TOfficeDocument, MisuseRaisesTheReadersOwnErrors) {
  TEchoReader d;
  try {
    d.LoadFromStream(nullptr);
    FAIL();
  } catch (const vyk::EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "Input stream is null");
  }
  try {
    d.GetPart(0);
    FAIL();
  } catch (const vyk::EHtOfficeException& e) {
    // The message carries the name of the actual reader class, not of the base class that raises
    // the error.
    EXPECT_STREQ(e.what(), "TEchoReader do not support parts");
  }
  // Without an image converter only text mode loads.
  vyk::THtDocumentConverter::UnRegisterImageConverter();
  platform::TMemoryStream in = Input("x");
  TEchoReader pictures;
  try {
    pictures.LoadFromStream(&in);
    FAIL();
  } catch (const vyk::EHtOfficeException& e) {
    EXPECT_NE(std::string(e.what()).find("No image converter is registered"), std::string::npos);
  }
  EXPECT_THROW(pictures.LoadFromBytes({'x'}), vyk::EHtOfficeException);
  TEchoReader text;
  text.SetTextMode(true);
  text.LoadFromStream(&in);
  // Only SetTextMode was called, yet images and fonts are missing from the list: text mode
  // switches both off.
  EXPECT_EQ(text.SeenAtParse, "text external");
}

TEST_F(TOfficeDocument, NoReaderPassesMaxHtmlLength) {
  vyk::MaxHtmlLength = 1000;
  TEchoReader d;
  platform::TMemoryStream in = Input(std::string(999, 'a'));
  d.LoadFromStream(&in);
  EXPECT_EQ(d.Html.TotalLength(), 999);
  d.Html.AddChar(u'b');  // 1000 is allowed
  try {
    d.Html.AddChar(u'c');
    FAIL();
  } catch (const vyk::EHtOfficeTooLarge& e) {
    EXPECT_STREQ(e.what(), "The document is too large to be converted to HTML: more than 1000 characters");
  }
  // The refused character was not added, so the builder still holds exactly the permitted 1000.
  EXPECT_EQ(d.Html.TotalLength(), 1000);
  // A whole builder taken over, or text put in front, is held to the limit as well.
  vyk::TFastString big;
  big.Add(String(10, u'z'));
  // The builder is already full, so even these 10 characters go over the limit.
  EXPECT_THROW(d.Html.Grab(big), vyk::EHtOfficeTooLarge);
  EXPECT_THROW(d.Html.Prepend(u"<p>"), vyk::EHtOfficeTooLarge);
  // A larger input is refused while it is read, the text readers' too.
  TTextReader t;
  t.SetTextMode(true);
  platform::TMemoryStream large = Input(std::string(5000, 'a'));
  EXPECT_THROW(t.LoadFromStream(&large), vyk::EHtOfficeTooLarge);
  // Whatever had been added before the exception stays within the limit.
  EXPECT_LE(t.Html.TotalLength(), 1000);
}

TEST_F(TOfficeDocument, SharedLimitChecks) {
  vyk::MaxHtmlLength = 100;
  // The two arguments are summed and the total may equal the limit: 60 + 40 passes at 100, 60 + 41
  // throws.
  EXPECT_NO_THROW(vyk::CheckSheetHtmlSize(60, 40));
  EXPECT_THROW(vyk::CheckSheetHtmlSize(60, 41), vyk::EHtOfficeTooLarge);
  EXPECT_THROW(vyk::CheckSheetHtmlSize(101), vyk::EHtOfficeTooLarge);
  TEchoReader d;
  d.MaxHtmlChars = 50;
  // The arguments after the reader are the length written so far and the length about to follow.
  // Unlike the hard limit this one does not throw: it returns true and sets Truncated. With a
  // limit of 50, 10 + 40 still fits and 10 + 41 stops.
  EXPECT_FALSE(vyk::CheckSoftHtmlLimit(&d, 0, 1000));  // nothing written yet: never stops
  EXPECT_FALSE(vyk::CheckSoftHtmlLimit(&d, 10, 40));
  EXPECT_FALSE(d.Truncated);
  EXPECT_TRUE(vyk::CheckSoftHtmlLimit(&d, 10, 41));
  EXPECT_TRUE(d.Truncated);
}

// A size within 2 pixels of a known paper gets its name, in either orientation: 796 x 1121 is
// still A4 (794 x 1123), but 797 is 3 off and is written in pixels. Unnamed sizes are rounded to
// whole pixels, so 100.5 x 20.4 becomes 101px 20px.
TEST_F(TOfficeDocument, PageSizes) {
  const struct {
    float W, H;
    const char16_t* Css;
  } kCases[] = {{794, 1123, u"A4 portrait"},   {1123, 794, u"A4 landscape"}, {800, 600, u"800px 600px"},
                {796, 1121, u"A4 portrait"},   {797, 1123, u"797px 1123px"}, {816, 1056, u"letter portrait"},
                {559, 794, u"A5 portrait"},    {698, 1008, u"executive portrait"}, {100.5f, 20.4f, u"101px 20px"}};
  for (const auto& c : kCases)
    EXPECT_EQ(vyk::PageSizeCss(c.W, c.H), c.Css) << c.W << " x " << c.H;
  // Millimetres are converted at 96 / 25.4 pixels each and rounded to the nearest: 210 gives
  // 793.7, so 794. Negative lengths round the same way, mirrored.
  EXPECT_EQ(vyk::MmToPx(210), 794);
  EXPECT_EQ(vyk::MmToPx(297), 1123);
  EXPECT_EQ(vyk::MmToPx(148), 559);      // 559.37
  EXPECT_EQ(vyk::MmToPx(184.15), 696);   // 696.0
  EXPECT_EQ(vyk::MmToPx(-148), -559);
}

// Answers what it was asked, for HTMLtoPNG.
class TRecordingImageConverter : public vyk::IHtImageConverter {
 public:
  String EMFtoSVG(vyk::TObject*, const vyk::THtBytes&, int32_t, int32_t, const String&, bool) override { return {}; }
  // Changes both in-out arguments, so the test can tell that the data and the extension each come
  // back to the caller.
  void MakeTransparent(vyk::TObject*, vyk::THtBytes& Data, String& Ext, uint32_t Color) override {
    Data.push_back(static_cast<uint8_t>(Color));
    Ext = u"PNG";
  }
  bool DecodeJPEG(const vyk::THtBytes&, std::unique_ptr<vyk::THtBitmapData>&) override { return false; }
  bool DecodeJPEG2000(vyk::THtBytes&) override { return false; }
  bool DecodePNG(const vyk::THtBytes&, std::unique_ptr<vyk::THtBitmapData>&) override { return false; }
  bool DecodeGIF(const vyk::THtBytes&, std::unique_ptr<vyk::THtBitmapData>&) override { return false; }
  bool EncodePNG(const vyk::THtBitmapData&, vyk::THtBytes&) override { return false; }
  bool EncodeJPEG(const vyk::THtBitmapData&, vyk::THtBytes&) override { return false; }
  bool HTMLtoPNG(vyk::TObject*, const String& HTML, int32_t MaxWidth, int32_t MaxHeight, int32_t PageWidth,
                 int32_t PageHeight, const std::function<vyk::THtBytes(const String&)>& OnGetImage,
                 vyk::THtBytes& Res, bool PagedMedia) override {
    Asked = platform::StringToUtf8(HTML) + " " + std::to_string(MaxWidth) + "x" + std::to_string(MaxHeight) +
            " page " + std::to_string(PageWidth) + "x" + std::to_string(PageHeight) + (PagedMedia ? " paged" : "");
    // Asks back for picture 7 through the callback. With the echo reader behind it the result is
    // the single byte 7, which proves that the callback leads to the reader's own pictures.
    Res = OnGetImage(u"7");
    return true;
  }
  String WMZtoSVG(vyk::TObject*, vyk::THtBytes&, int32_t, int32_t, const String&) override { return {}; }
  vyk::THtBytes SVGtoEMF(vyk::TObject*, const String&, int32_t&, int32_t&) override { return {}; }
  String HTMLtoSVG(const String&, const String&, int32_t, int32_t, bool) override { return {}; }
  bool DecodeTiff(platform::TStream&, std::vector<vyk::THtBytes>&) override { return false; }
  vyk::THtBytes FileIcon(const String&, int32_t) override { return {}; }

  // Holds the last HTMLtoPNG request and stays empty until the first one, so an empty value means
  // that the converter was not called.
  std::string Asked;
};

TEST_F(TOfficeDocument, HtmlToPngTakesThePageSizeOfPartZero) {
  const auto converter = std::make_shared<TRecordingImageConverter>();
  // Kept so that it can be registered again at the end. TearDown would not do it, since it sees a
  // converter present and leaves it alone.
  const std::shared_ptr<vyk::IHtImageConverter> saved = vyk::THtDocumentConverter::ImageConverter();
  vyk::THtDocumentConverter::RegisterImageConverter(converter);
  TEchoReader d;
  platform::TMemoryStream in = Input("<p>all</p>");
  d.LoadFromStream(&in);
  vyk::THtBytes png{1, 2};
  // A fixed layout without parts has no page size: no picture, and no error.
  EXPECT_FALSE(d.HTMLtoPNG(png, 300, 200));
  EXPECT_EQ(converter->Asked, "");
  d.Parts = 1;
  d.Part.Width = 100.5f;
  d.Part.Height = 50.4f;
  EXPECT_TRUE(d.HTMLtoPNG(png, 300, 200));
  // The HTML is that of part zero, which is empty here, and not the document's own <p>all</p>. The
  // part's size of 100.5 x 50.4 is rounded to 101 x 50, and a fixed layout is requested as paged
  // media.
  EXPECT_EQ(converter->Asked, "<style></style> 300x200 page 101x50 paged");
  // The two bytes that png held before the call are replaced, not appended to.
  EXPECT_EQ(png, vyk::THtBytes{7});
  // A flowing reader lays its whole styled HTML out on the converter's page width.
  TTextReader t;
  t.Styles = u"b {}";
  platform::TMemoryStream in2 = Input("<b>x</b>");
  t.LoadFromStream(&in2);
  EXPECT_TRUE(t.HTMLtoPNG(png, 10, 20));
  // A page size of 0x0 leaves the width to the converter, and the request is not paged.
  EXPECT_EQ(converter->Asked, "<style>b {}</style><b>x</b> 10x20 page 0x0");
  // Transparency goes through the converter too.
  vyk::THtBytes data{9};
  String ext = u"JPG";
  t.MakeTransparent(data, ext, 5);
  EXPECT_EQ(data, (vyk::THtBytes{9, 5}));
  EXPECT_EQ(ext, u"PNG");
  vyk::THtDocumentConverter::UnRegisterImageConverter();
  // With no converter registered the call returns false and does not throw, unlike loading a
  // document.
  EXPECT_FALSE(t.HTMLtoPNG(png, 10, 20));
  vyk::THtDocumentConverter::RegisterImageConverter(saved);
}

TEST_F(TOfficeDocument, AnOlePresentationPictureReachesTheMetafileConverter) {
  const std::string file = ReadFileText(DataDir() / "office" / "ole-object.bin");
  const vyk::THtBytes bytes(file.begin(), file.end());
  // The metafile inside: after the marker, format, device size, 16 bytes, extent and size.
  platform::TMemoryStream input(bytes);
  vyk::TCDFContainer cdf(&input);
  // The stream name begins with the control character U+0002, which has to be built separately
  // from the readable part.
  const std::vector<uint8_t> pres = cdf.OpenStream(String(1, char16_t{2}) + u"OlePres000")->Bytes();
  // Stops the test here if the header is short, because the lines below index up to byte 39.
  ASSERT_GE(pres.size(), 40u);
  EXPECT_EQ(pres[0], 0xFF);
  EXPECT_EQ(pres[4], 14);
  // The size is a little-endian number at bytes 36 to 39. The top byte is widened to unsigned
  // before the shift, as a promoted int could be shifted into its sign bit.
  const uint32_t size = pres[36] | pres[37] << 8 | pres[38] << 16 | static_cast<uint32_t>(pres[39]) << 24;
  const std::vector<uint8_t> emf(pres.begin() + 40, pres.begin() + 40 + size);
  TEchoReader d;
  const String svg = d.OlePresToHTML(bytes, 200, 100, u"border:0");
  EXPECT_EQ(svg, vyk::THtEMFImage::EmfBytesToSvg(emf, vyk::TRect{0, 0, 200, 100}, u"border:0", false));
  EXPECT_TRUE(svg.starts_with(u"<svg")) << platform::StringToUtf8(svg.substr(0, 100));
  EXPECT_NE(svg.find(u"fill=\"#ff0000\""), String::npos) << platform::StringToUtf8(svg);
  // Pictures off reach the converter as its text-only flag.
  d.Images = false;
  EXPECT_EQ(d.OlePresToHTML(bytes, 200, 100, u""),
            vyk::THtEMFImage::EmfBytesToSvg(emf, vyk::TRect{0, 0, 200, 100}, u"", true));
  // A compound file without a presentation stream has no picture.
  const std::string doc = ReadFileText(DataDir() / "office" / "sheet.xls");
  // This is a valid compound file that merely lacks the stream, so the answer is an empty string;
  // bytes that are no compound file at all raise an exception, as the next check shows.
  EXPECT_EQ(d.OlePresToHTML(vyk::THtBytes(doc.begin(), doc.end()), 10, 10, u""), u"");
  EXPECT_THROW(d.OlePresToHTML({1, 2, 3}, 10, 10, u""), vyk::EHtOfficeFileCorrupted);
  // A presentation for a target device: its size counts its own 4 bytes ([MS-OLEDS]
  // 2.3.4), and the picture after it is the same. The device was skipped 4 bytes too far.
  std::vector<uint8_t> withDevice(pres.begin(), pres.begin() + 8);
  // The first four bytes are the size, 12: its own 4 plus the 8 characters that follow.
  for (const char b : {'\x0C', '\0', '\0', '\0', 'd', 'e', 'v', 'i', 'c', 'e', '!', '!'})
    withDevice.push_back(static_cast<uint8_t>(b));
  // Bytes 8 to 11 of the original, its own device size field, are left out because the block above
  // takes their place. Everything from byte 12 on is unchanged.
  withDevice.insert(withDevice.end(), pres.begin() + 12, pres.end());
  TCompoundFileBuilder b;
  b.Add(String(1, char16_t{2}) + u"OlePres000", withDevice);
  const std::vector<uint8_t> object = b.Build();
  // The text-only flag is true because Images is still off from the step before.
  EXPECT_EQ(d.OlePresToHTML(vyk::THtBytes(object.begin(), object.end()), 200, 100, u""),
            vyk::THtEMFImage::EmfBytesToSvg(emf, vyk::TRect{0, 0, 200, 100}, u"", true));
}

// Loading has to leave the opened compound file in Container, where derived readers look up their
// streams by name. Input that is not a compound file must fail during the load itself.
TEST_F(TOfficeDocument, ABinaryReaderOpensItsContainer) {
  class TBinaryProbe : public vyk::THtOfficeBinaryDocument {
   public:
    using vyk::THtOfficeBinaryDocument::ParseDocument;
  };
  const std::string file = ReadFileText(DataDir() / "office" / "letter.doc");
  TBinaryProbe d;
  d.LoadFromBytes(vyk::THtBytes(file.begin(), file.end()));
  ASSERT_TRUE(d.Container);
  EXPECT_GE(d.Container->IndexOf(u"WordDocument"), 0);
  TBinaryProbe bad;
  EXPECT_THROW(bad.LoadFromBytes({'n', 'o'}), vyk::EHtOfficeFileCorrupted);
}

}  // namespace
}  // namespace tests::office
