#include "vyk/htoffice/msg/OutlookMessage.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ReaderStyles.h"
#include "vyk/htoffice/msg/CompressedRtf.h"
#include "vyk/htoffice/word/W95CodePages.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TOutlookMessage, THtOfficeBinaryDocument);

namespace {

// [MS-OXMSG] 2.1.3 and 2.2: storage and stream names.
constexpr std::u16string_view kProperties = u"__properties_version1.0";
constexpr std::u16string_view kSubStorage = u"__substg1.0_";
constexpr std::u16string_view kRecipient = u"__recip_version1.0_#";
constexpr std::u16string_view kAttachment = u"__attach_version1.0_#";
constexpr size_t kMessageHeader = 32;
constexpr size_t kEmbeddedHeader = 24;
constexpr size_t kChildHeader = 8;

constexpr uint16_t kString8 = 0x001E;
constexpr uint16_t kUnicode = 0x001F;

constexpr std::u16string_view kDataUriPrefix = u"data:image/bitmap;base64,";

// The nesting of messages converted inside one another on this thread, and the
// attachment bytes their conversion has taken so far.
thread_local int32_t NestingDepth = 0;
thread_local int64_t AttachmentBytes = 0;

struct TNestingLevel {
  TNestingLevel() {
    if (NestingDepth++ == 0) AttachmentBytes = 0;
  }
  ~TNestingLevel() { --NestingDepth; }
  TNestingLevel(const TNestingLevel&) = delete;
  TNestingLevel& operator=(const TNestingLevel&) = delete;
};

String Hex8(uint32_t V) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  String s(8, u'0');
  for (int i = 7; i >= 0; --i, V >>= 4) s[static_cast<size_t>(i)] = kDigits[V & 15];
  return s;
}

// The tag of a "__substg1.0_" name (its last 8 hexadecimal digits); false for any other name.
bool SubStorageTag(const String& Name, uint32_t& Tag) {
  if (Name.size() != kSubStorage.size() + 8 || !Name.starts_with(kSubStorage)) return false;
  Tag = 0;
  for (size_t i = kSubStorage.size(); i < Name.size(); ++i) {
    const char16_t c = Name[i];
    uint32_t d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return false;
    Tag = Tag << 4 | d;
  }
  return true;
}

const TMessageProp* FindProp(const std::vector<TMessageProp>& Props, uint32_t Tag) {
  for (const TMessageProp& p : Props)
    if (p.Tag == Tag) return &p;
  return nullptr;
}

uint32_t Read32(const THtBytes& B, size_t At) {
  return uint32_t{B[At]} | uint32_t{B[At + 1]} << 8 | uint32_t{B[At + 2]} << 16 | uint32_t{B[At + 3]} << 24;
}

// The children of a storage in directory order.
std::vector<int32_t> Children(const TCDFContainer& Cdf, int32_t Storage) {
  std::vector<int32_t> out;
  const auto& entries = Cdf.Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (static_cast<int32_t>(i) != Storage && entries[i].Parent() == Storage) out.push_back(static_cast<int32_t>(i));
  return out;
}

// The entry's bytes, without the padding of a stream shorter than its sector.
THtBytes StreamBytes(TCDFContainer& Cdf, int32_t Index) {
  THtBytes bytes = Cdf.GetStream(Index)->Bytes();
  bytes.resize(std::min<size_t>(bytes.size(), static_cast<size_t>(std::max(Cdf.Entries()[static_cast<size_t>(Index)].Size, 0))));
  return bytes;
}

std::vector<TMessageProp> ReadProps(TCDFContainer& Cdf, int32_t Index, size_t Header) {
  const THtBytes bytes = StreamBytes(Cdf, Index);
  std::vector<TMessageProp> props;
  for (size_t at = Header; at + 16 <= bytes.size(); at += 16) {
    TMessageProp p;
    p.Tag = Read32(bytes, at);
    p.Flags = Read32(bytes, at + 4);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), 8, p.Value);
    props.push_back(p);
  }
  return props;
}

// 8-bit bytes in the first of the message's code pages they read in: a page that
// cannot hold them (ASCII or UTF-8 for bytes that are not, a double-byte page for a
// broken sequence) passes them to the next; Windows-1252 when none takes them.
// The strings themselves never say which page they are in.
String DecodeString8(std::string_view Bytes, const std::vector<uint32_t>& CodePages) {
  const auto* b = reinterpret_cast<const uint8_t*>(Bytes.data());
  String text;
  if (HtDecodeWellFormedUtf8(b, Bytes.size(), text)) {
    // ASCII reads alike in every page; other well-formed UTF-8 is UTF-8 when the message
    // names it at all, whatever page it names first: 8-bit text is seldom so by chance.
    if (text.size() == Bytes.size() || std::find(CodePages.begin(), CodePages.end(), 65001u) != CodePages.end())
      return text;
  }
  for (const uint32_t codePage : CodePages) {
    if (codePage == 20127 || codePage == 65001) continue;  // ASCII and UTF-8 cannot hold the bytes
    if (!HtDecodeCodePage(codePage, Bytes, text)) continue;
    if (text.find_first_of(u"\uFFFD\u001A") == String::npos) return text;
  }
  if (HtDecodeCodePage(1252, Bytes, text)) return text;
  return String(Bytes.begin(), Bytes.end());
}

// A string property's stream: its length from Props, UTF-16 for type 001F and the
// message's code page for 001E, cut at its first U+0000. Deliberately decoded by the
// stream's own type rather than by the store's Unicode flag: a UTF-16 stream in a
// message without the flag would otherwise end at its first character.
String ReadString(TCDFContainer& Cdf, int32_t Index, uint32_t Tag, const std::vector<TMessageProp>& Props,
                  const std::vector<uint32_t>& CodePages) {
  const uint16_t type = static_cast<uint16_t>(Tag);
  int64_t length = -1;
  if (const TMessageProp* p = FindProp(Props, Tag)) length = int64_t{p->Size()} - (type == kUnicode ? 2 : 1);
  if (length == 0) return {};
  const THtBytes bytes = StreamBytes(Cdf, Index);
  String s;
  if (type == kUnicode) {
    size_t units = bytes.size() / 2;
    if (length > 0) units = std::min<size_t>(units, static_cast<size_t>(length) / 2);
    s.resize(units);
    for (size_t i = 0; i < units; ++i) s[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  } else {
    size_t chars = bytes.size();
    if (length > 0) chars = std::min<size_t>(chars, static_cast<size_t>(length));
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), chars);
    // Cut before decoding: a zero byte ends the text in every 8-bit code page.
    raw = raw.substr(0, raw.find('\0'));
    return DecodeString8(raw, CodePages);
  }
  if (const size_t nul = s.find(u'\0'); nul != String::npos) s.resize(nul);
  return s;
}

// The code pages a message's 8-bit text may be in, most telling first. [MS-OXCMSG]
// 2.2.1: PidTagMessageCodepage names the page of its 8-bit string properties,
// PidTagInternetCodepage that of its body, and PidTagMessageLocaleId (else
// PidTagLocaleId) the writer's locale, whose ANSI code page the strings are in when
// neither says. The body's own page goes first for the body, last for the strings.
std::vector<uint32_t> MessageCodePages(const std::vector<TMessageProp>& Props, bool ForBody) {
  const auto value = [&](uint32_t Tag) -> uint32_t {
    const TMessageProp* p = FindProp(Props, Tag);
    return p ? p->Size() : 0;
  };
  uint32_t locale = value(0x3FF10003);
  if (locale == 0 || locale > 0xFFFF) locale = value(0x66A10003);
  const uint32_t localePage = locale > 0 && locale <= 0xFFFF ? static_cast<uint32_t>(LidToCodePage(static_cast<int32_t>(locale))) : 0;
  const uint32_t internet = value(0x3FDE0003);
  const uint32_t strings = value(0x3FFD0003);
  const std::array<uint32_t, 3> order = ForBody ? std::array{internet, strings, localePage}
                                                : std::array{strings, localePage, internet};
  std::vector<uint32_t> pages;
  for (const uint32_t page : order)
    // ISO 8859-1 is read as Windows-1252, as HTML reads that label: mail names it for
    // text written in the Windows page.
    if (page != 0) pages.push_back(page == 28591 ? 1252 : page);
  return pages;
}

bool IsStringType(uint32_t Tag) { return static_cast<uint16_t>(Tag) == kString8 || static_cast<uint16_t>(Tag) == kUnicode; }

// The letters after the last point of a file name, upper-cased; empty without one.
String Extension(const String& FileName) {
  const size_t dot = FileName.rfind(u'.');
  if (dot == String::npos || dot + 1 == FileName.size()) return {};
  String ext = FileName.substr(dot + 1);
  for (char16_t& c : ext)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return ext;
}

void RaiseTooLargeAt(int32_t) { RaiseHtmlTooLarge(); }

}  // namespace

uint32_t TMessageProp::Size() const {
  return uint32_t{Value[0]} | uint32_t{Value[1]} << 8 | uint32_t{Value[2]} << 16 | uint32_t{Value[3]} << 24;
}

void TOutlookMessage::ParseDocument() {
  THtOfficeBinaryDocument::ParseDocument();
  ReadMessage();
}

void TOutlookMessage::ReadMessage() {
  ReadMessageProperties();
  ReadRecipients();
  ReadAttachments();
  ReadBody();
  ResolvePictures();
}

void TOutlookMessage::ReadMessageProperties() {
  const int32_t props = Cdf().IndexOfChild(String(kProperties), FRoot);
  if (props >= 0) FProps = ReadProps(Cdf(), props, FHeader);
  if (const TMessageProp* mask = FindProp(FProps, 0x340D0003)) Unicode = (mask->Size() & 0x00040000) != 0;
  FCodePages = MessageCodePages(FProps, false);
  FBodyCodePages = MessageCodePages(FProps, true);
  String sentRepresenting, senderName, senderSmtp, sentRepresentingEmail;
  for (int32_t child : Children(Cdf(), FRoot)) {
    const TCDFDirEntry& e = Cdf().Entries()[static_cast<size_t>(child)];
    uint32_t tag;
    if (e.ObjectType != TCDFDirEntry::kStream || !SubStorageTag(e.Name, tag) || !IsStringType(tag)) continue;
    String* field = nullptr;
    switch (tag >> 16) {
      case 0x0037: field = &Subject; break;
      case 0x0042: field = &sentRepresenting; break;
      case 0x0C1A: field = &senderName; break;
      case 0x5D01: field = &senderSmtp; break;
      case 0x0065: field = &sentRepresentingEmail; break;
      default: break;
    }
    if (field) *field = ReadString(Cdf(), child, tag, FProps, FCodePages);
  }
  SenderName = sentRepresenting.empty() ? senderName : sentRepresenting;
  SenderEmail = senderSmtp.empty() ? sentRepresentingEmail : senderSmtp;
}

void TOutlookMessage::ReadRecipients() {
  for (uint32_t n = 0;; ++n) {
    const int32_t storage = Cdf().IndexOfChild(String(kRecipient) + Hex8(n), FRoot);
    if (storage < 0 || Cdf().Entries()[static_cast<size_t>(storage)].ObjectType != TCDFDirEntry::kStorage) break;
    TOutlookMessageRecipient& r = Recipients.emplace_back();
    std::vector<TMessageProp> props;
    for (int32_t child : Children(Cdf(), storage)) {
      const TCDFDirEntry& e = Cdf().Entries()[static_cast<size_t>(child)];
      if (e.ObjectType != TCDFDirEntry::kStream) continue;
      uint32_t tag;
      if (e.Name == kProperties) {
        props = ReadProps(Cdf(), child, kChildHeader);
      } else if (SubStorageTag(e.Name, tag) && IsStringType(tag)) {
        if (tag >> 16 == 0x3001) r.Name = ReadString(Cdf(), child, tag, props, FCodePages);
        // The SMTP address wins over the other address, in either order.
        else if (tag >> 16 == 0x39FE) r.Email = ReadString(Cdf(), child, tag, props, FCodePages);
        else if (tag >> 16 == 0x3003 && r.Email.empty()) r.Email = ReadString(Cdf(), child, tag, props, FCodePages);
      }
    }
  }
}

void TOutlookMessage::ReadAttachments() {
  for (uint32_t n = 0;; ++n) {
    const int32_t storage = Cdf().IndexOfChild(String(kAttachment) + Hex8(n), FRoot);
    if (storage < 0 || Cdf().Entries()[static_cast<size_t>(storage)].ObjectType != TCDFDirEntry::kStorage) break;
    TOutlookMessageAttachment& a = Attachments.emplace_back();
    std::vector<TMessageProp> props;
    for (int32_t child : Children(Cdf(), storage)) {
      const TCDFDirEntry& e = Cdf().Entries()[static_cast<size_t>(child)];
      uint32_t tag;
      if (e.ObjectType == TCDFDirEntry::kStream && e.Name == kProperties) {
        props = ReadProps(Cdf(), child, kChildHeader);
        const TMessageProp* position = FindProp(props, 0x370B0003);
        a.RenderingPosition = position ? position->AsInt32() : -1;
      } else if (!SubStorageTag(e.Name, tag)) {
        continue;
      } else if (e.ObjectType == TCDFDirEntry::kStorage) {
        if (tag != 0x3701000D) continue;
        const int32_t contents = Cdf().IndexOfChild(u"CONTENTS", child);
        if (contents >= 0)
          a.Data = StreamBytes(Cdf(), contents);
        else if (Cdf().IndexOfChild(String(kProperties), child) >= 0)
          a.MessageStorage = child;
      } else if (e.ObjectType == TCDFDirEntry::kStream) {
        switch (tag) {
          case 0x37010102: a.Data = StreamBytes(Cdf(), child); break;
          case 0x3001001F: a.DisplayName = ReadString(Cdf(), child, tag, props, FCodePages); break;
          case 0x3704001F: a.FileName = ReadString(Cdf(), child, tag, props, FCodePages); break;
          case 0x3707001F: a.LongFileName = ReadString(Cdf(), child, tag, props, FCodePages); break;
          case 0x370E001F: a.MimeTag = ReadString(Cdf(), child, tag, props, FCodePages); break;
          case 0x3712001F:
          case 0x3712001E: a.ContentId = ReadString(Cdf(), child, tag, props, FCodePages); break;
          default: break;
        }
      }
    }
  }
  for (const TOutlookMessageAttachment& a : Attachments)
    if (a.RenderingPosition >= 0) EmbeddedAttachments.push_back(&a);
}

void TOutlookMessage::ReadBody() {
  const auto stream = [&](std::u16string_view Name) {
    const int32_t i = Cdf().IndexOfChild(String(Name), FRoot);
    return i >= 0 && Cdf().Entries()[static_cast<size_t>(i)].ObjectType == TCDFDirEntry::kStream ? i : -1;
  };
  // Deliberately the 8-bit plain body too: messages written without Unicode strings
  // keep their only body there.
  for (const auto& [name, tag] : {std::pair{u"__substg1.0_1000001E", 0x1000001Eu}, {u"__substg1.0_1000001F", 0x1000001Fu}})
    if (const int32_t i = stream(name); i >= 0)
      Body = u"<pre>" + HtEncodeEntities(ReadString(Cdf(), i, tag, FProps, FBodyCodePages)) + u"</pre>";
  if (const int32_t i = stream(u"__substg1.0_10130102"); i >= 0) {
    const THtBytes bytes = StreamBytes(Cdf(), i);
    // Deliberately decoded by what the bytes say of themselves (a meta charset, else
    // UTF-8 when they read as UTF-8), else in the message's internet code page, not
    // always as UTF-8: bodies in a code page of their own say so in one of these.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    THtmlEncoding encoding;
    uint32_t codePage = 0;
    Body = HtDecodeHtmlBytes(text, encoding, codePage);
    if (encoding == heDefault && codePage == 0) {
      String decoded;
      // UTF-8 and ASCII are passed over: the bytes are neither, or they would have read so.
      for (const uint32_t page : FBodyCodePages)
        if (page != 65001 && page != 20127 && HtDecodeCodePage(page, text, decoded)) {
          Body = decoded;
          break;
        }
    }
  }
  if (const int32_t i = stream(u"__substg1.0_10090102"); i >= 0) ReadRtfBody(i);
}

bool TOutlookMessage::ReadRtfBody(int32_t Entry) {
  const std::shared_ptr<IHtDocumentConverter> converter = THtDocumentConverter::GetConverter(u"RTF");
  if (!converter) return false;
  const THtClassInfo* reader = nullptr;
  try {
    reader = converter->DocumentClass();
  } catch (const platform::Exception&) {
    return false;  // a converter row without its reader
  }
  if (!reader || !reader->InheritsFrom(&THtOfficeDocument::ClassInfo)) return false;
  std::unique_ptr<THtOfficeDocument> document = static_cast<const THtOfficeDocumentClassInfo*>(reader)->Create();
  if (!document) return false;
  THtBytes rtf = DecompressRtf(StreamBytes(Cdf(), Entry));
  std::replace(rtf.begin(), rtf.end(), uint8_t{0}, uint8_t{0x20});
  document->EmbedImages = EmbedImages;
  document->ImageUrlPrefix = ImageUrlPrefix;
  document->SetTextMode(TextMode);
  document->LoadFromBytes(rtf);
  Body = document->GetHTML();
  return true;
}

void TOutlookMessage::ResolvePictures() {
  String lower = Body;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; });
  if (lower.find(u"<img") == String::npos) return;
  THtmlNode root;
  root.Parse(Body, true);
  size_t embedded = 0;
  root.XPath(u"//img", [&](THtNode* Node, bool&) {
    const String src = Node->GetAttribute(u"src");
    if (src.starts_with(u"cid:")) {
      const std::u16string_view id = std::u16string_view(src).substr(4);
      for (size_t i = 0; i < Attachments.size(); ++i) {
        if (Attachments[i].ContentId != id) continue;
        if (EmbedImages)
          Node->SetAttr(u"src", String(kDataUriPrefix) + HtBase64Encode(Attachments[i].Data));
        else
          Node->SetAttr(u"src", ImageUrlPrefix + platform::Utf8ToString(std::to_string(i)));
        break;
      }
    } else if (src == u"_embedded") {
      const size_t k = embedded++;
      Node->SetAttr(u"src", k < EmbeddedAttachments.size()
                                ? String(kDataUriPrefix) + HtBase64Encode(EmbeddedAttachments[k]->Data)
                                : String());
    }
  });
  Body = root.GetOuterHTML();
}

String TOutlookMessage::GetHTML() {
  TNestingLevel level;
  TFastString out(kHtmlChunk);
  out.SetLengthLimit(MaxHtmlLength, RaiseTooLargeAt);
  out.Add(u"<doc-section margins=\"0.5in 0.5in\"/> <div class=\"msg_head\"><div class=\"msg_from\">");
  out.Add(HtEncodeEntities(SenderName + u" <" + SenderEmail + u">"));
  out.Add(u"</div><div class=\"msg_to\">");
  for (const TOutlookMessageRecipient& r : Recipients) out.Add(HtEncodeEntities(r.Name + u" <" + r.Email + u"> "));
  out.Add(u"</div><div class=\"msg_subject\">");
  out.Add(HtEncodeEntities(Subject));
  out.Add(u"</div></div><div class=\"doc_body part\">");
  out.Add(Body);
  out.Add(u"</div>");
  AddAttachments(out);
  return out.AsString();
}

void TOutlookMessage::AddAttachments(TFastString& Out) {
  for (const TOutlookMessageAttachment& a : Attachments) {
    if (a.MessageStorage >= 0) {
      AddEmbeddedMessage(Out, a);
      continue;
    }
    if (a.Data.empty()) continue;
    platform::TMemoryStream data(a.Data);
    String format = THtDocumentConverter::GetStreamFormat(data);
    // Deliberately, when the content names no format, the extension of the file name
    // does: pictures (TIFF, PICT) and unmarked text carry nothing the qualifier reads.
    if (format.empty()) format = Extension(a.LongFileName.empty() ? a.FileName : a.LongFileName);
    const std::shared_ptr<IHtDocumentConverter> converter =
        format.empty() ? nullptr : THtDocumentConverter::GetConverter(format);
    if (!converter) continue;
    Out.Add(u"<div class=\"msg_attachment_head\">");
    Out.Add(HtEncodeEntities(a.LongFileName));
    Out.Add(u"</div>");
    // Past the nesting depth or the byte budget the attachment keeps only its heading.
    if ((format == u"MSG" && NestingDepth >= kMaxNestingDepth) ||
        AttachmentBytes + static_cast<int64_t>(a.Data.size()) > kMaxAttachmentBytes)
      continue;
    AttachmentBytes += static_cast<int64_t>(a.Data.size());
    data.Seek(0, platform::SeekOrigin::Beginning);
    // Deliberately one attachment that fails does not end the message: it keeps a note
    // under its heading. A page too large still ends the whole conversion.
    try {
      Out.Add(converter->StreamtoHTML(data, nullptr));
    } catch (const EHtOfficeTooLarge&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      Out.Add(u"<p class=\"msg_attachment_note\">");
      Out.Add(HtEncodeEntities(u"Not converted: " + platform::Utf8ToString(e.what())));
      Out.Add(u"</p>");
    }
  }
}

// A message attached as a storage of this file ([MS-OXMSG] 2.2.2.1): read from it in
// place, its page after its heading, to the same nesting depth as attached files.
void TOutlookMessage::AddEmbeddedMessage(TFastString& Out, const TOutlookMessageAttachment& A) {
  Out.Add(u"<div class=\"msg_attachment_head\">");
  Out.Add(HtEncodeEntities(A.LongFileName.empty() ? A.DisplayName : A.LongFileName));
  Out.Add(u"</div>");
  if (NestingDepth >= kMaxNestingDepth) return;
  TOutlookMessage inner;
  inner.FCdf = &Cdf();
  inner.FRoot = A.MessageStorage;
  inner.FHeader = kEmbeddedHeader;
  inner.EmbedImages = EmbedImages;
  inner.ImageUrlPrefix = ImageUrlPrefix;
  inner.TextMode = TextMode;
  try {
    inner.ReadMessage();
    const String page = inner.GetHTML();
    Out.Add(u"<style>" + inner.GetStyles() + u"</style>");
    Out.Add(page);
  } catch (const EHtOfficeFileCorrupted& e) {
    Out.Add(u"<p class=\"msg_attachment_note\">");
    Out.Add(HtEncodeEntities(u"Not converted: " + platform::Utf8ToString(e.what())));
    Out.Add(u"</p>");
  }
}

String TOutlookMessage::GetStyles() {
  return u".msg_head, .msg_attachment_head {border-bottom: solid #ccc 1px; padding: 10px; font-family: Arial; "
         u"font-size: 11pt; color: gray; page-break-before: always} .msg_to {display: inline-block} .msg_subject "
         u"{font-weight: bold} .MsoNormal {margin: 0 0} " +
         String(kPaperWrapsPreformatted);
}

THtBytes TOutlookMessage::GetImage(const String& Name) {
  int64_t index = 0;
  for (char16_t c : Name) {
    if (c < u'0' || c > u'9' || index > INT32_MAX) {
      index = 0;
      break;
    }
    index = index * 10 + (c - u'0');
  }
  if (index < 0 || index >= static_cast<int64_t>(Attachments.size())) return {};
  return Attachments[static_cast<size_t>(index)].Data;
}

const THtClassInfo* TOutlookOfficeMessageConverterInt::DocumentClass() { return &TOutlookMessage::ClassInfo; }

}  // namespace vyk
