// The Outlook message reader over small messages of our own (TMessageBuilder): the
// fields and their fallbacks, the body steps and their order, the RTF decompression,
// the pictures from the attachments, the attachments converted through the registry,
// the page and its style sheet character for character.
#include "vyk/htoffice/msg/OutlookMessage.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/msg/MessageBuilder.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htoffice/msg/CompressedRtf.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htutils/Digests.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TOutlookMessage;

// Copies bytes as they are, UTF-8 sequences among them. A literal turns into a string_view that
// ends at its first zero byte, while a std::string brings its own length, so data with zeros in it
// has to arrive as a string, the way the TIFF below does.
std::vector<uint8_t> Ascii(std::string_view S) { return std::vector<uint8_t>(S.begin(), S.end()); }

// Builds the file afresh from B at each call, so one builder can be loaded twice with different
// settings, as the picture test does. The image settings go in before LoadFromBytes because the
// body, picture links included, is already made when loading returns.
std::unique_ptr<TOutlookMessage> Load(TMessageBuilder& B, bool Embed = true) {
  auto m = std::make_unique<TOutlookMessage>();
  m->EmbedImages = Embed;
  m->ImageUrlPrefix = u"img:";
  m->LoadFromBytes(B.Build());
  return m;
}

// A stand-in RTF reader: its HTML shows the bytes it was given.
class TEchoRtf : public vyk::THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TEchoRtf)
 protected:
  // Widens each byte to one character and escapes nothing, so a test can compare the page with the
  // very bytes the message reader passed on.
  void ParseDocument() override {
    const vyk::THtBytes b = ReadRest();
    Html.Add(u"<p>rtf:" + String(b.begin(), b.end()) + u"</p>");
  }
};
HT_OFFICE_DOCUMENT_CLASS_IMPL(TEchoRtf, vyk::THtOfficeDocument);
class TEchoRtfConverter : public vyk::TBaseConverterInt {
 public:
  // The class info is also the key under which TearDown takes the converter out again.
  const vyk::THtClassInfo* DocumentClass() override { return &TEchoRtf::ClassInfo; }
};

// An attachment reader that always fails.
class TFailing : public vyk::THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TFailing)
 protected:
  // The angle brackets are deliberate: the note made from this text must show them escaped, as
  // "broken &lt;part&gt;".
  void ParseDocument() override { throw vyk::EHtOfficeFileCorrupted("broken <part>"); }
};
HT_OFFICE_DOCUMENT_CLASS_IMPL(TFailing, vyk::THtOfficeDocument);
class TFailingConverter : public vyk::TBaseConverterInt {
 public:
  const vyk::THtClassInfo* DocumentClass() override { return &TFailing::ClassInfo; }
};

class TOutlookMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { vyk::RegisterOfficeConverters(); }
  void TearDown() override {
    vyk::THtDocumentConverter::UnRegisterConverter(&TEchoRtf::ClassInfo);
    vyk::THtDocumentConverter::UnRegisterConverter(&TFailing::ClassInfo);
    vyk::RegisterOfficeConverters();
  }
};

// [MS-OXRTFCP] 3.1.1 and 3.1.2: the published compressed examples.
TEST(CompressedRtf, ThePublishedExamplesAndTheUncompressedForm) {
  const vyk::THtBytes simple = {0x2d, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xf1, 0xc5,
                                0xc7, 0xa7, 0x03, 0x00, 0x0a, 0x00, 0x72, 0x63, 0x70, 0x67, 0x31, 0x32, 0x35, 0x42,
                                0x32, 0x0a, 0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20, 0x62, 0x77, 0x05, 0xb0,
                                0x6c, 0x64, 0x7d, 0x0a, 0x80, 0x0f, 0xa0};
  EXPECT_EQ(vyk::DecompressRtf(simple), Ascii("{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n"));
  // A reference that reads the bytes it is writing.
  const vyk::THtBytes overlap = {0x1a, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xe2, 0xd4,
                                 0x4b, 0x51, 0x41, 0x00, 0x04, 0x20, 0x57, 0x58, 0x59, 0x5a, 0x0d, 0x6e, 0x7d, 0x01,
                                 0x0e, 0xb0};
  // WXYZ comes out five times. The copy has to go byte by byte through the ring, since the later
  // bytes of the run are ones that the same reference has just written; fetching the whole run
  // first would read stale ring contents.
  EXPECT_EQ(vyk::DecompressRtf(overlap), Ascii("{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}"));
  // The uncompressed form: the raw size of 9 covers exactly "{\rtf1 x}", so "and more" is left
  // out. The compressed size and the checksum are zero here, and the text is still accepted.
  vyk::THtBytes mela = {0, 0, 0, 0, 9, 0, 0, 0, 'M', 'E', 'L', 'A', 0, 0, 0, 0};
  for (char c : std::string("{\\rtf1 x}and more")) mela.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(vyk::DecompressRtf(mela), Ascii("{\\rtf1 x}"));
}

TEST(CompressedRtf, NeverWritesPastItsRawSizeOrTheLimit) {
  // Every control byte says "references", each one 17 bytes from offset 0.
  vyk::THtBytes stream = {0, 0, 0, 0, 100, 0, 0, 0, 'L', 'Z', 'F', 'u', 0, 0, 0, 0};
  // Unbounded, this would give 1000 * 8 * 17 = 136000 bytes. The header's raw size of 100 must
  // stop the output, in the middle of a reference: five of them make 85 bytes and the sixth may
  // add just 15.
  for (int i = 0; i < 1000; ++i) {
    stream.push_back(0xFF);
    for (int k = 0; k < 8; ++k) stream.insert(stream.end(), {0x00, 0x0F});
  }
  const vyk::THtBytes out = vyk::DecompressRtf(stream);
  EXPECT_EQ(out.size(), 100u);
  // The ring holds the initial text: offset 0 reads "{\rtf1\ansi\mac\".
  EXPECT_EQ(std::string(out.begin(), out.begin() + 17), "{\\rtf1\\ansi\\mac\\d");
  // A reference at the ring's untouched end reads its zero and wraps to its start.
  vyk::THtBytes far = {0, 0, 0, 0, 4, 0, 0, 0, 'L', 'Z', 'F', 'u', 0, 0, 0, 0, 0x01, 0xFF, 0xF2};
  // The reference FF F2 is a 12-bit offset, 0xFFF or 4095, the last place of the 4096-byte ring,
  // and a 4-bit length, 2 + 2 = 4. One byte comes from that place and three from the start. The
  // zero is built as a counted string because a literal would end at it.
  EXPECT_EQ(vyk::DecompressRtf(far), Ascii(std::string(1, '\0') + "{\\r"));
  // The raw size is little-endian, 0x7F000000 or about 2.1 billion bytes, for a stream of three. A
  // size past the limit is refused with an exception, unlike surplus data, which is just cut off
  // at the raw size.
  vyk::THtBytes huge = {0, 0, 0, 0, 0, 0, 0, 0x7F, 'L', 'Z', 'F', 'u', 0, 0, 0, 0, 0, 'a', 'b'};
  EXPECT_THROW(vyk::DecompressRtf(huge), vyk::EHtOfficeFileCorrupted);
  // The header takes 16 bytes, so 15 are one too few to read it.
  EXPECT_THROW(vyk::DecompressRtf(vyk::THtBytes(15, 0)), vyk::EHtOfficeFileCorrupted);
}

TEST_F(TOutlookMessageTest, TheHeaderFieldsAndTheirFallbacks) {
  TMessageBuilder b;
  b.AddString(0, 0x0037, u"Lunch <today>");
  // Present but empty: an empty 0x0042 must not hide the name in 0x0C1A. The next test fills it,
  // and there it wins.
  b.AddString(0, 0x0042, u"");
  b.AddString(0, 0x0C1A, u"Ann Smith");
  b.AddString(0, 0x0065, u"ann@example.org");
  // The plain body: longer in its stream than its size says.
  b.AddString(0, 0x1000, u"Hi & bye, and the rest", TMessageBuilder::kUnicode, 8);
  const int32_t r0 = b.AddRecipient();
  b.AddString(r0, 0x3001, u"Bob");
  b.AddString(r0, 0x3003, u"EX:/o=bob");
  b.AddString(r0, 0x39FE, u"bob@example.org");
  // The second recipient has 8-bit strings and its two addresses in the opposite order. 0x39FE
  // must win over 0x3003 both times, so neither the first nor the last one added can be what
  // decides.
  const int32_t r1 = b.AddRecipient();
  b.AddString(r1, 0x3001, u"Cy", TMessageBuilder::kString8);
  b.AddString(r1, 0x39FE, u"cy@example.org", TMessageBuilder::kString8);
  b.AddString(r1, 0x3003, u"EX:/o=cy", TMessageBuilder::kString8);
  const auto m = Load(b);
  EXPECT_TRUE(m->Unicode);
  EXPECT_EQ(m->Subject, u"Lunch <today>");
  EXPECT_EQ(m->SenderName, u"Ann Smith");
  EXPECT_EQ(m->SenderEmail, u"ann@example.org");
  ASSERT_EQ(m->Recipients.size(), 2u);
  EXPECT_EQ(m->Recipients[0].Email, u"bob@example.org");
  EXPECT_EQ(m->Recipients[1].Name, u"Cy");
  EXPECT_EQ(m->Recipients[1].Email, u"cy@example.org");
  // The declared size of 8 keeps the eight characters "Hi & bye" and drops the rest of the stream;
  // the ampersand is escaped afterwards.
  EXPECT_EQ(m->Body, u"<pre>Hi &amp; bye</pre>");
  // Names, addresses and subject are escaped on their way into the page, while the fields checked
  // above hold the plain text. Each recipient is followed by a space, the last one too, hence the
  // space before the closing tag.
  EXPECT_EQ(m->GetHTML(),
            u"<doc-section margins=\"0.5in 0.5in\"/> <div class=\"msg_head\"><div class=\"msg_from\">Ann Smith "
            u"&lt;ann@example.org&gt;</div><div class=\"msg_to\">Bob &lt;bob@example.org&gt; Cy "
            u"&lt;cy@example.org&gt; </div><div class=\"msg_subject\">Lunch &lt;today&gt;</div></div><div "
            u"class=\"doc_body part\"><pre>Hi &amp; bye</pre></div>");
  EXPECT_EQ(m->GetStyles(),
            u".msg_head, .msg_attachment_head {border-bottom: solid #ccc 1px; padding: 10px; font-family: Arial; "
            u"font-size: 11pt; color: gray; page-break-before: always} .msg_to {display: inline-block} .msg_subject "
            u"{font-weight: bold} .MsoNormal {margin: 0 0} "
            // On paper a plain body's long lines wrap: they were cut at the page's edge.
            u"@media print {pre {white-space: pre-wrap; overflow-wrap: break-word}}");
  EXPECT_EQ(m->GetPartCount(), 0);
}

// The winning name is added second and the winning address first, so the choice must follow the
// property and not the order in the file. The order counts just between two streams of the same
// property, as with the subject.
TEST_F(TOutlookMessageTest, TheSentRepresentingNameAndSmtpAddressWin) {
  TMessageBuilder b;
  b.AddString(0, 0x0C1A, u"Sender");
  b.AddString(0, 0x0042, u"On behalf");
  b.AddString(0, 0x5D01, u"smtp@example.org");
  b.AddString(0, 0x0065, u"other@example.org");
  // A later 8-bit stream of the subject wins over the UTF-16 one.
  b.AddString(0, 0x0037, u"first");
  b.AddString(0, 0x0037, u"second", TMessageBuilder::kString8);
  const auto m = Load(b);
  EXPECT_EQ(m->SenderName, u"On behalf");
  EXPECT_EQ(m->SenderEmail, u"smtp@example.org");
  EXPECT_EQ(m->Subject, u"second");
}

// 8-bit strings (type 001E) in the message's own code page: the page its strings are
// in, else its locale's, else its internet code page; a page that cannot hold the bytes
// (ASCII, UTF-8) passes them on. The body takes its internet code page first. They
// were read a byte a character as Latin-1 ("Subject àâòîìàòè÷åñêè").
TEST_F(TOutlookMessageTest, EightBitStringsAreReadInTheMessagesCodePage) {
  // "автоматически" in Windows-1251, "öäü" in Windows-1252, "’" in Windows-1252.
  const std::u16string cyrillic = u"\u00E0\u00E2\u00F2\u00EE\u00EC\u00E0\u00F2\u00E8\u00F7\u00E5\u00F1\u00EA\u00E8";
  const std::u16string umlauts = u"\u00F6\u00E4\u00FC";
  // What the bytes of cyrillic mean in Windows-1251: 0xE0, for example, is U+0430 there and U+00E0
  // in Windows-1252. An expected body equal to cyrillic itself therefore means that it was read as
  // Windows-1252.
  const std::u16string inRussian = u"\u0430\u0432\u0442\u043E\u043C\u0430\u0442\u0438\u0447\u0435\u0441\u043A\u0438";
  // A zero code page or locale means that the property is left out of the message, not written as
  // zero. Bytes holds one byte of the 8-bit string in each character, so its values must stay
  // below 0x100.
  const struct {
    const char* Name;
    int32_t Codepage, InternetCodepage, LocaleId;
    std::u16string Bytes, Subject, Body;
  } kCases[] = {
      {"the internet code page names the body's", 0, 1251, 0, cyrillic, inRussian, inRussian},
      // The body's page is the internet code page, read as Windows-1252.
      {"the string code page", 1251, 1252, 0, cyrillic, inRussian, cyrillic},
      {"the locale, 1049 Russian", 0, 0, 1049, cyrillic, inRussian, inRussian},
      {"UTF-8 cannot hold them: the locale's", 0, 65001, 1031, umlauts, umlauts, umlauts},
      {"ASCII cannot hold them", 0, 20127, 1049, cyrillic, inRussian, inRussian},
      {"Latin-1 is read as Windows-1252", 0, 28591, 0, u"it\u0092s", u"it\u2019s", u"it\u2019s"},
      {"nothing said: Windows-1252", 0, 0, 0, u"it\u0092s", u"it\u2019s", u"it\u2019s"},
      {"UTF-8 bytes in a UTF-8 message", 0, 65001, 1049, u"caf\u00C3\u00A9", u"caf\u00E9", u"caf\u00E9"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    TMessageBuilder b;
    // AddInt32 takes the whole tag, the property id in the upper half and the type 0003 in the
    // lower, whereas AddString takes the bare id and the type as an argument of its own.
    if (c.Codepage) b.AddInt32(0, 0x3FFD0003, c.Codepage);
    if (c.InternetCodepage) b.AddInt32(0, 0x3FDE0003, c.InternetCodepage);
    if (c.LocaleId) b.AddInt32(0, 0x3FF10003, c.LocaleId);
    b.AddString(0, 0x0037, c.Bytes, TMessageBuilder::kString8);
    b.AddString(0, 0x1000, c.Bytes, TMessageBuilder::kString8);
    const int32_t r = b.AddRecipient();
    b.AddString(r, 0x3001, c.Bytes, TMessageBuilder::kString8);
    const auto m = Load(b);
    EXPECT_EQ(m->Subject, c.Subject);
    // The recipient has no code page of its own and goes by the message's string page, so its name
    // must match the expected subject and not the body, which may be read in another page.
    EXPECT_EQ(m->Recipients.at(0).Name, c.Subject);
    EXPECT_EQ(m->Body, u"<pre>" + c.Body + u"</pre>");
  }
}

TEST_F(TOutlookMessageTest, TheBodySteps) {
  const std::string rtf = "{\\rtf1 from rtf}";
  // The size is written as a single byte, so the text must stay under 256 bytes; it has 16 here.
  vyk::THtBytes compressed = {0, 0, 0, 0, static_cast<uint8_t>(rtf.size()), 0, 0, 0, 'M', 'E', 'L', 'A', 0, 0, 0, 0};
  compressed.insert(compressed.end(), rtf.begin(), rtf.end());
  // All three bodies go into one file, so the results below show the order of choice: RTF while a
  // reader for it is registered, then HTML, then plain text.
  TMessageBuilder b;
  b.AddString(0, 0x1000, u"plain");
  b.AddBinary(0, 0x1013, Ascii("<p>caf\xC3\xA9</p>"));
  b.AddBinary(0, 0x1009, compressed);
  const std::vector<uint8_t> file = b.Build();
  // The RTF body goes through the registered reader.
  {
    TOutlookMessage m;
    m.LoadFromBytes(file);
    EXPECT_EQ(m.Body, u"<p class=\"MsoNormal\" style=\"\"><span>from rtf</span></p>");
  }
  // Without an RTF reader the HTML body stands.
  vyk::THtDocumentConverter::UnRegisterConverter(&vyk::TRTFDocument::ClassInfo);
  {
    TOutlookMessage m;
    m.LoadFromBytes(file);
    // The bytes C3 A9 become one letter although the message names no code page: the HTML body is
    // read as UTF-8 here.
    EXPECT_EQ(m.Body, u"<p>caf\u00E9</p>");
  }
  vyk::THtDocumentConverter::RegisterConverter(u"RTF", u"*.rtf", u"Rich Text Format",
                                               std::make_shared<TEchoRtfConverter>());
  TOutlookMessage m;
  m.LoadFromBytes(file);
  EXPECT_EQ(m.Body, u"<p>rtf:{\\rtf1 from rtf}</p>");
  // Only the plain body: in a pre element.
  TMessageBuilder plain;
  plain.AddString(0, 0x1000, u"a<b", TMessageBuilder::kString8);
  EXPECT_EQ(Load(plain)->Body, u"<pre>a&lt;b</pre>");
}

TEST_F(TOutlookMessageTest, PicturesComeFromTheAttachments) {
  TMessageBuilder b;
  b.AddBinary(0, 0x1013,
              Ascii("<p><img src=\"cid:logo\"><img src=\"cid:none\"><img src=\"_embedded\"><img src=\"_embedded\">"
                    "<img src=\"http://tracker.example/p.gif\"></p>"));
  // Comes first and matches no link, so that the picture wanted below has index 1 and a reader
  // that just took the first attachment would fail.
  const int32_t a0 = b.AddAttachment();
  b.AddString(a0, 0x3712, u"other");
  b.AddBinary(a0, 0x3701, {9, 9});
  const int32_t a1 = b.AddAttachment();
  // The other attachment has no 0x370B, and this one is the single entry expected in
  // EmbeddedAttachments. It serves the "_embedded" links, which name no attachment and take the
  // embedded ones in turn.
  b.AddInt32(a1, 0x370B0003, 0);
  b.AddString(a1, 0x3712, u"logo");
  b.AddBinary(a1, 0x3701, {1, 2, 3});
  const auto embedded = Load(b, true);
  ASSERT_EQ(embedded->EmbeddedAttachments.size(), 1u);
  // The same data stands in two places: cid:logo finds it by its content id, and the first
  // "_embedded" takes it as the next embedded attachment. The second "_embedded" finds none left
  // and gets an empty src, while the unmatched cid:none keeps its link.
  const String data = u"data:image/bitmap;base64," + vyk::HtBase64Encode({1, 2, 3});
  // The remote picture stays as it was written.
  EXPECT_EQ(embedded->Body, u"<body><p><img src=\"" + data + u"\"/><img src=\"cid:none\"/><img src=\"" + data +
                                u"\"/><img src=\"\"/><img src=\"http://tracker.example/p.gif\"/></p></body>");
  const auto linked = Load(b, false);
  // The link is ImageUrlPrefix followed by the attachment's index, "img:" and 1; GetImage takes
  // that index back as text.
  EXPECT_NE(linked->Body.find(u"<img src=\"img:1\"/>"), String::npos) << platform::StringToUtf8(linked->Body);
  EXPECT_EQ(linked->GetImage(u"1"), (vyk::THtBytes{1, 2, 3}));
  // A name that is not a number gives attachment 0, whose bytes are 9, 9. An index past the end, 2
  // with two attachments, gives empty bytes and no exception.
  EXPECT_EQ(linked->GetImage(u"x"), (vyk::THtBytes{9, 9}));
  EXPECT_TRUE(linked->GetImage(u"2").empty());
}

TEST_F(TOutlookMessageTest, AttachmentsTheRegistryReadsFollowTheBody) {
  TMessageBuilder b;
  b.AddString(0, 0x1000, u"body");
  const int32_t html = b.AddAttachment();
  b.AddString(html, 0x3707, u"page <1>.html");
  b.AddBinary(html, 0x3701, Ascii("<!DOCTYPE html><p>attached page</p>"));
  const int32_t zip = b.AddAttachment();
  b.AddString(zip, 0x3707, u"unknown.zip");
  b.AddBinary(zip, 0x3701, Ascii("PK\x03\x04\x14\0\0\0\0\0nothing known inside"));
  const int32_t tiff = b.AddAttachment();
  b.AddString(tiff, 0x3707, u"scan.tif");
  const std::string tif = ReadFileText(DataDir() / "office" / "two-pages.tif");
  // The file's zero bytes survive because the length comes from the string.
  b.AddBinary(tiff, 0x3701, Ascii(tif));
  const int32_t text = b.AddAttachment();
  b.AddString(text, 0x3707, u"notes.txt");
  // This one stores its data through AddObject instead of AddBinary, and its text has to reach the
  // page all the same.
  b.AddObject(text, Ascii("plain words"));
  const String page = Load(b)->GetHTML();
  const size_t head = page.find(u"<div class=\"msg_attachment_head\">page &lt;1&gt;.html</div>");
  ASSERT_NE(head, String::npos) << platform::StringToUtf8(page);
  // Were the body missing, find would return npos, the largest size_t, and the comparison would
  // fail, so this checks its presence as well as the order.
  EXPECT_GT(head, page.find(u"<pre>body</pre></div>"));
  EXPECT_NE(page.find(u"attached page", head), String::npos);
  // An attachment that no reader takes leaves neither heading nor note, unlike one whose reader
  // fails, which keeps both.
  EXPECT_EQ(page.find(u"unknown.zip"), String::npos);
  EXPECT_NE(page.find(u"<div class=\"msg_attachment_head\">scan.tif</div>"), String::npos);
  // The inner find sets the start, so a picture before the heading does not count; with the
  // heading missing the search starts at npos and finds nothing.
  EXPECT_NE(page.find(u"<img", page.find(u"scan.tif")), String::npos);
  EXPECT_NE(page.find(u"plain words", page.find(u"notes.txt")), String::npos);
}

TEST_F(TOutlookMessageTest, AFailingAttachmentKeepsANoteAndNestedMessagesStopAtTheirDepth) {
  // Takes the HTML name and mask, so that bad.html below goes to the reader that throws.
  vyk::THtDocumentConverter::RegisterConverter(u"HTML", u"*.html", u"HTML", std::make_shared<TFailingConverter>());
  TMessageBuilder inner;
  inner.AddString(0, 0x0037, u"level");
  std::vector<uint8_t> file = inner.Build();
  // Five rounds around the innermost message give six messages and five attachments named
  // inner.msg. Both counts below can equal kMaxNestingDepth only while it is at most 5; raising it
  // further needs more rounds here.
  for (int level = 0; level < 5; ++level) {
    TMessageBuilder outer;
    outer.AddString(0, 0x0037, u"level");
    const int32_t a = outer.AddAttachment();
    outer.AddString(a, 0x3707, u"inner.msg");
    outer.AddBinary(a, 0x3701, file);
    // The last round builds the outermost message, so the failing attachment sits at the top
    // level, where the depth limit does not keep it from being converted.
    if (level == 4) {
      const int32_t bad = outer.AddAttachment();
      outer.AddString(bad, 0x3707, u"bad.html");
      outer.AddBinary(bad, 0x3701, Ascii("<!DOCTYPE html><p>x</p>"));
    }
    file = outer.Build();
  }
  TOutlookMessage m;
  m.LoadFromBytes(file);
  const String page = m.GetHTML();
  size_t subjects = 0;
  // The step past each hit keeps find from returning the same place forever.
  for (size_t at = 0; (at = page.find(u"<div class=\"msg_subject\">level", at)) != String::npos; ++at) ++subjects;
  // The outer message and its nested ones to the named depth; the deepest heading
  // lists its message by name only.
  EXPECT_EQ(subjects, static_cast<size_t>(TOutlookMessage::kMaxNestingDepth));
  size_t headings = 0;
  for (size_t at = 0; (at = page.find(u"inner.msg</div>", at)) != String::npos; ++at) ++headings;
  EXPECT_EQ(headings, static_cast<size_t>(TOutlookMessage::kMaxNestingDepth));
  EXPECT_NE(page.find(u"bad.html</div><p class=\"msg_attachment_note\">Not converted: broken &lt;part&gt;</p>"),
            String::npos)
      << platform::StringToUtf8(page);
  // A page too large still ends the conversion.
  vyk::MaxHtmlLength = 300;
  EXPECT_THROW(m.GetHTML(), vyk::EHtOfficeTooLarge);
  // The limit is a global that TearDown does not reset, so it is put back here. The check before
  // it is an EXPECT and not an ASSERT, which would leave the test on failure and keep the limit of
  // 300 for the tests that follow.
  vyk::MaxHtmlLength = vyk::kDefaultMaxHtmlLength;
}

// A message attached as a storage of the file is read in place, with its own
// recipients and attachments, its page after its heading.
TEST_F(TOutlookMessageTest, EmbeddedMessagesAreReadInPlace) {
  TMessageBuilder b;
  b.AddString(0, 0x0037, u"outer");
  const int32_t a = b.AddAttachment();
  // There is no file name 0x3707 here, so the heading falls back to this display name.
  b.AddString(a, 0x3001, u"Forwarded");
  // The returned storage takes the place of 0, the outer message, as the parent in the calls
  // below. What is added to it must not show up in the outer message's own fields.
  const int32_t inner = b.AddEmbeddedMessage(a);
  b.AddString(inner, 0x0037, u"inner subject");
  b.AddString(inner, 0x0C1A, u"Dee");
  b.AddString(inner, 0x1000, u"inner body", TMessageBuilder::kUnicode);
  const int32_t r = b.AddRecipient(inner);
  b.AddString(r, 0x3001, u"Eve");
  const int32_t page = b.AddAttachment(inner);
  b.AddString(page, 0x3707, u"deep.html");
  b.AddBinary(page, 0x3701, Ascii("<!DOCTYPE html><p>deep page</p>"));
  const auto m = Load(b);
  ASSERT_EQ(m->Attachments.size(), 1u);
  // The attachment is still listed, but with no bytes: its content is a storage of the file and
  // not a data stream.
  EXPECT_TRUE(m->Attachments[0].Data.empty());
  EXPECT_EQ(m->Subject, u"outer");
  const String html = m->GetHTML();
  // The nested page brings its own style element, directly after the attachment's heading. The
  // searches below start from this point, so they cannot be met by the outer message's text.
  const size_t head = html.find(u"<div class=\"msg_attachment_head\">Forwarded</div><style>.msg_head");
  ASSERT_NE(head, String::npos) << platform::StringToUtf8(html);
  // Neither the sender nor the recipient has an address, and the brackets are written all the
  // same, empty.
  EXPECT_NE(html.find(u"<div class=\"msg_from\">Dee &lt;&gt;</div><div class=\"msg_to\">Eve &lt;&gt; </div>"
                      u"<div class=\"msg_subject\">inner subject</div>",
                      head),
            String::npos);
  EXPECT_NE(html.find(u"<pre>inner body</pre>", head), String::npos);
  EXPECT_NE(html.find(u"deep page", html.find(u"deep.html</div>", head)), String::npos);
}

TEST_F(TOutlookMessageTest, DamagedInputIsADamagedFile) {
  EXPECT_THROW(TOutlookMessage().LoadFromBytes(Ascii("not a compound file at all, not at all")),
               vyk::EHtOfficeFileCorrupted);
  TMessageBuilder b;
  // Three bytes are too few for the compressed RTF header. With a reader for RTF registered the
  // body step does decompress them, and the failure ends the load instead of passing on to another
  // body.
  b.AddBinary(0, 0x1009, {1, 2, 3});
  vyk::THtDocumentConverter::RegisterConverter(u"RTF", u"*.rtf", u"Rich Text Format",
                                               std::make_shared<TEchoRtfConverter>());
  EXPECT_THROW(Load(b), vyk::EHtOfficeFileCorrupted);
  // A message without any property is an empty page.
  TMessageBuilder empty;
  EXPECT_EQ(Load(empty)->Body, u"");
}

}  // namespace
}  // namespace tests::office
