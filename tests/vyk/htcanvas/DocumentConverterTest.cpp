#include "vyk/htcanvas/DocumentConverter.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/ConverterRegistrySupport.h"
#include "vyk/htutils/Errors.h"

namespace vyk {
namespace {

// Stand-ins for the reader classes' records.
class TReaderClass : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;
};
const TReaderClass kWordClass("TWordReader", nullptr);
const TReaderClass kHtmlClass("THtmlReader", nullptr);

// Answers its name and what it was asked, so that a test sees which converter ran.
class TNamedConverter : public IHtDocumentConverter {
 public:
  TNamedConverter(String AName, const THtClassInfo* AClass) : Name(std::move(AName)), Class(AClass) {}

  String FiletoHTML(const String& AFileName, const THtPasswordEvent&) override {
    return Name + u" file " + AFileName.substr(AFileName.rfind(u'/') + 1);
  }
  String StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent&) override {
    return Name + u" stream at " + platform::Utf8ToString(std::to_string(AStream.Position()));
  }
  String StreamtoText(platform::TStream&, const THtPasswordEvent&, const THtTextCallback&) override {
    if (Fail) throw platform::Exception(std::string_view("reader failed"));
    return Name + u" text";
  }
  const THtClassInfo* DocumentClass() override { return Class; }

  String Name;
  const THtClassInfo* Class;
  bool Fail = false;
};

// Names a stream by its first bytes: "PK" is DOCX, "MD" markdown; counts its calls.
class TPrefixQualifier : public IHtDocumentFormatQualifier {
 public:
  String GetFormat(platform::TStream& ADocument) override {
    ++Calls;
    if (Fail) throw platform::Exception(std::string_view("qualifier failed"));
    char head[2] = {};
    if (ADocument.Read(head, 2) < 2) return {};
    if (head[0] == 'P' && head[1] == 'K') return u"DOCX";
    if (head[0] == 'M' && head[1] == 'D') return u"MD";
    return {};
  }
  int Calls = 0;
  bool Fail = false;
};

class TConverterRegistry : public ::testing::Test {
 protected:
  void SetUp() override { FinalizeDocumentConverter(); }
  void TearDown() override { RestoreStartupRegistry(); }

  String File(const std::string& Name, std::string_view Content) {
    ::tests::WriteFileText(Dir / Name, Content);
    return platform::Utf8ToString((Dir / Name).string());
  }

  std::shared_ptr<TNamedConverter> Register(const String& Type, const THtClassInfo* Class = &kWordClass) {
    auto converter = std::make_shared<TNamedConverter>(Type, Class);
    THtDocumentConverter::RegisterConverter(Type, u"*." + Type, Type + u" documents", converter);
    return converter;
  }

  ::tests::TempDir Dir;
};

TEST_F(TConverterRegistry, FindsByTypeIgnoringCaseAndOneDot) {
  const auto docx = Register(u"DOCX");
  for (const char16_t* name : {u"DOCX", u"docx", u".docx", u".DocX"})
    EXPECT_EQ(THtDocumentConverter::GetConverter(name), docx) << platform::StringToUtf8(name);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"..docx"), nullptr);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"doc"), nullptr);
}

TEST_F(TConverterRegistry, SameTypeReplacesOnlyTheConverter) {
  Register(u"DOCX");
  auto second = std::make_shared<TNamedConverter>(u"second", &kWordClass);
  THtDocumentConverter::RegisterConverter(u"DOCX", u"*.x", u"other name", second);
  ASSERT_EQ(THtDocumentConverter::ConverterCount(), 1);
  EXPECT_EQ(THtDocumentConverter::Converters(0)->FileExt, u"*.DOCX");
  EXPECT_EQ(THtDocumentConverter::Converters(0)->Name, u"DOCX documents");
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"docx"), second);
  // Another letter case is another type; the first registered still answers.
  Register(u"docx");
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 2);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"docx"), second);
  EXPECT_THROW(THtDocumentConverter::Converters(2), EListError);
}

TEST_F(TConverterRegistry, UnregistersByDocumentClass) {
  Register(u"HTML", &kHtmlClass);
  Register(u"DOCX", &kWordClass);
  Register(u"DOC", &kWordClass);
  THtDocumentConverter::UnRegisterConverter(&kWordClass);
  ASSERT_EQ(THtDocumentConverter::ConverterCount(), 2);
  EXPECT_EQ(THtDocumentConverter::Converters(1)->FileType, u"DOC");
}

TEST_F(TConverterRegistry, FileToHTMLChoosesByExtensionThenQualifier) {
  auto qualifier = std::make_shared<TPrefixQualifier>();
  THtDocumentConverter::RegisterFormatQualifier(qualifier);
  Register(u"HTML");
  Register(u"DOCX");
  Register(u"XYZ");
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(File("report.HTM", "PK")), u"HTML file report.HTM");
  EXPECT_EQ(qualifier->Calls, 0);
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(File("letter.bin", "PK")), u"DOCX file letter.bin");
  EXPECT_EQ(qualifier->Calls, 1);
  // The qualifier cannot name it: the extension, in the file name's letter case.
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(File("data.xyz", "??")), u"XYZ file data.xyz");
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(File("noextension", "??")), u"");
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(File("missing.abc", "??")), u"");
}

TEST_F(TConverterRegistry, FileToTextAsksTheQualifierForMarkdown) {
  auto qualifier = std::make_shared<TPrefixQualifier>();
  THtDocumentConverter::RegisterFormatQualifier(qualifier);
  auto md = Register(u"MD");
  Register(u"PDF");
  EXPECT_EQ(THtDocumentConverter::FiletoText(File("notes.md", "MD"), nullptr), u"MD text");
  EXPECT_EQ(qualifier->Calls, 1);
  EXPECT_EQ(THtDocumentConverter::FiletoText(File("paper.pdf", "%PDF"), nullptr), u"PDF text");
  EXPECT_EQ(qualifier->Calls, 1);
  // No fall-back to the extension.
  EXPECT_EQ(THtDocumentConverter::FiletoText(File("other.md", "??"), nullptr), u"");
  md->Fail = true;
  EXPECT_THROW(THtDocumentConverter::FiletoText(File("notes2.md", "MD"), nullptr), platform::Exception);
}

TEST_F(TConverterRegistry, StreamsAndFileFormats) {
  Register(u"DOCX");
  platform::TMemoryStream stream(std::vector<uint8_t>{'P', 'K', 0, 0});
  // Without a qualifier nothing names the stream.
  EXPECT_EQ(THtDocumentConverter::StreamtoHTML(stream, u""), u"");
  EXPECT_EQ(THtDocumentConverter::StreamtoHTML(stream, u"docx"), u"DOCX stream at 0");
  auto qualifier = std::make_shared<TPrefixQualifier>();
  THtDocumentConverter::RegisterFormatQualifier(qualifier);
  EXPECT_EQ(THtDocumentConverter::StreamtoHTML(stream, u""), u"DOCX stream at 2");
  stream.Seek(0, platform::SeekOrigin::Beginning);
  EXPECT_EQ(THtDocumentConverter::StreamtoText(stream, nullptr), u"DOCX text");
  EXPECT_EQ(THtDocumentConverter::GetFileFormat(File("a.bin", "PK")), u"DOCX");
  EXPECT_EQ(THtDocumentConverter::GetFileFormat(platform::Utf8ToString((Dir / "none").string())), u"");
  qualifier->Fail = true;
  EXPECT_EQ(THtDocumentConverter::GetFileFormat(File("b.bin", "PK")), u"");
}

TEST_F(TConverterRegistry, EmptyRegistryAnswersEmpty) {
  platform::TMemoryStream stream(std::vector<uint8_t>{'P', 'K'});
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 0);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"DOCX"), nullptr);
  EXPECT_EQ(THtDocumentConverter::FiletoHTML(File("a.html", "<p>")), u"");
  EXPECT_EQ(THtDocumentConverter::FiletoText(File("a.txt", "x"), nullptr), u"");
  EXPECT_EQ(THtDocumentConverter::StreamtoHTML(stream, u""), u"");
  EXPECT_EQ(THtDocumentConverter::StreamtoText(stream, nullptr), u"");
  THtDocumentConverter::UnRegisterConverter(&kWordClass);
}

bool Reverse(const THtBytes& AData, THtBytes& Res) {
  Res.assign(AData.rbegin(), AData.rend());
  return true;
}

bool Fails(const THtBytes&, THtBytes&) { return false; }

TEST_F(TConverterRegistry, DecodersByUpperCaseType) {
  EXPECT_EQ(THtDocumentConverter::GetDecoder(u"WEBP"), nullptr);
  THtDocumentConverter::RegisterDecoder(u"WebP", Fails);
  THtDocumentConverter::RegisterDecoder(u"WEBP", Reverse);
  EXPECT_EQ(THtDocumentConverter::GetDecoder(u"webp"), &Reverse);
  EXPECT_EQ(THtDocumentConverter::GetDecoder(u"avif"), nullptr);
}

class TNullImageConverter : public IHtImageConverter {
 public:
  String EMFtoSVG(TObject*, const THtBytes&, int32_t, int32_t, const String&, bool) override { return {}; }
  void MakeTransparent(TObject*, THtBytes&, String&, uint32_t) override {}
  bool DecodeJPEG(const THtBytes&, std::unique_ptr<THtBitmapData>&) override { return false; }
  bool DecodeJPEG2000(THtBytes&) override { return false; }
  bool DecodePNG(const THtBytes&, std::unique_ptr<THtBitmapData>&) override { return false; }
  bool DecodeGIF(const THtBytes&, std::unique_ptr<THtBitmapData>&) override { return false; }
  bool EncodePNG(const THtBitmapData&, THtBytes&) override { return false; }
  bool EncodeJPEG(const THtBitmapData&, THtBytes&) override { return false; }
  bool HTMLtoPNG(TObject*, const String&, int32_t, int32_t, int32_t, int32_t,
                 const std::function<THtBytes(const String&)>&, THtBytes&, bool) override {
    return false;
  }
  String WMZtoSVG(TObject*, THtBytes&, int32_t, int32_t, const String&) override { return {}; }
  THtBytes SVGtoEMF(TObject*, const String&, int32_t&, int32_t&) override { return {}; }
  String HTMLtoSVG(const String&, const String&, int32_t, int32_t, bool) override { return {}; }
  bool DecodeTiff(platform::TStream&, std::vector<THtBytes>&) override { return false; }
  THtBytes FileIcon(const String&, int32_t) override { return {}; }
};

TEST_F(TConverterRegistry, KeepsOneImageConverter) {
  EXPECT_EQ(THtDocumentConverter::ImageConverter(), nullptr);
  auto first = std::make_shared<TNullImageConverter>();
  auto second = std::make_shared<TNullImageConverter>();
  THtDocumentConverter::RegisterImageConverter(first);
  THtDocumentConverter::RegisterImageConverter(second);
  EXPECT_EQ(THtDocumentConverter::ImageConverter(), second);
  THtDocumentConverter::UnRegisterImageConverter();
  EXPECT_EQ(THtDocumentConverter::ImageConverter(), nullptr);
}

}  // namespace
}  // namespace vyk
