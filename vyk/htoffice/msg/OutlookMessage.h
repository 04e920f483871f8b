// Outlook messages (.msg, a compound file laid out as [MS-OXMSG]) as one page: a header
// block with sender, recipients and subject, the body (RTF through the registered RTF
// reader, else HTML, else plain text), its inline pictures taken from the attachments,
// and after it every attachment another registered reader can read, converted in turn.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeBinaryDocument.h"

namespace vyk {

// One 16-byte entry of a property stream ([MS-OXMSG] 2.4.2): the tag (id in the high 16
// bits, type in the low 16), flags, and 8 bytes of value; for variable-length types
// the value's first 32 bits are its size in bytes, terminator included.
struct TMessageProp {
  uint32_t Tag = 0;
  uint32_t Flags = 0;
  uint8_t Value[8] = {};

  uint32_t Size() const;
  int32_t AsInt32() const { return static_cast<int32_t>(Size()); }
};

struct TOutlookMessageAttachment {
  String LongFileName;
  String FileName;
  String ContentId;
  String DisplayName;
  String MimeTag;
  THtBytes Data;
  int32_t RenderingPosition = -1;
  // A message attached as a storage of the same file (no CONTENTS stream): that
  // storage's entry, else -1.
  int32_t MessageStorage = -1;
};

struct TOutlookMessageRecipient {
  String Name;
  String Email;
};

class TOutlookMessage : public THtOfficeBinaryDocument {
  HT_OFFICE_DOCUMENT_CLASS(TOutlookMessage)
 public:
  // Messages attached to messages are converted this many levels deep; deeper ones
  // are listed by name only.
  static constexpr int32_t kMaxNestingDepth = 3;
  // The attachment bytes one conversion converts at most, over all its nested
  // messages; past it attachments are listed by name only.
  static constexpr int64_t kMaxAttachmentBytes = 128 * 1024 * 1024;

  bool Unicode = false;
  String Subject;
  String SenderName;
  String SenderEmail;
  std::vector<TOutlookMessageRecipient> Recipients;
  // The body as HTML.
  String Body;
  std::vector<TOutlookMessageAttachment> Attachments;
  // The attachments with a rendering position, in order (into Attachments).
  std::vector<const TOutlookMessageAttachment*> EmbeddedAttachments;

  // The page: header block, body, then the attachments the registry converts.
  String GetHTML() override;
  String GetStyles() override;
  int32_t GetPartCount() override { return 0; }
  // Name as a decimal attachment index (0 when it is not a number): that attachment's
  // bytes, none out of range.
  THtBytes GetImage(const String& Name) override;

 protected:
  void ParseDocument() override;

 private:
  // The message's properties, recipients, attachments, body and pictures from FRoot.
  void ReadMessage();
  void ReadMessageProperties();
  void ReadRecipients();
  void ReadAttachments();
  void ReadBody();
  void ResolvePictures();
  // The body from a registered RTF reader; false while none is registered.
  bool ReadRtfBody(int32_t Entry);
  void AddAttachments(TFastString& Out);
  void AddEmbeddedMessage(TFastString& Out, const TOutlookMessageAttachment& A);
  // The container read: the document's own, or its parent's for an embedded message.
  TCDFContainer& Cdf() { return FCdf ? *FCdf : *Container; }

  std::vector<TMessageProp> FProps;
  // The code pages of the message's 8-bit strings and of its body, most telling first.
  std::vector<uint32_t> FCodePages;
  std::vector<uint32_t> FBodyCodePages;
  TCDFContainer* FCdf = nullptr;
  // The storage the message's streams hang under (0, the root, for a file), and the
  // header size of its property stream.
  int32_t FRoot = 0;
  size_t FHeader = 32;
};

class TOutlookOfficeMessageConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
