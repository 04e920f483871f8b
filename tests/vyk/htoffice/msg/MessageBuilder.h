// Writes small Outlook messages ([MS-OXMSG]) for the reader's tests over the
// compound-file writer: the message's property stream first, then its string and
// binary streams, recipient and attachment storages with their own property streams,
// in the order they are added (the order the reader visits them in).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/CompoundFileBuilder.h"

namespace tests::office {

class TMessageBuilder {
 public:
  static constexpr uint16_t kUnicode = 0x001F;
  static constexpr uint16_t kString8 = 0x001E;
  static constexpr uint16_t kBinary = 0x0102;

  TMessageBuilder() {
    FProps.push_back({0, Cdf.Add(u"__properties_version1.0", {}), 32, {}});
    // The store-support mask with its Unicode bit.
    AddInt32(0, 0x340D0003, 0x00040000);
  }

  // A storage under the root: "__recip_version1.0_#" or "__attach_version1.0_#" and
  // its number. Answers its entry.
  int32_t AddRecipient() { return AddChild(u"__recip_version1.0_#", FRecipients++); }
  int32_t AddAttachment() { return AddChild(u"__attach_version1.0_#", FAttachments++); }

  // A string property: its stream (UTF-16 or one byte a character) and its entry, whose
  // size is the text's with its terminator unless SizeChars gives another length.
  void AddString(int32_t Storage, uint16_t Id, const std::u16string& Text, uint16_t Type = kUnicode,
                 int64_t SizeChars = -1) {
    std::vector<uint8_t> data;
    for (char16_t c : Text) {
      data.push_back(static_cast<uint8_t>(c));
      if (Type == kUnicode) data.push_back(static_cast<uint8_t>(c >> 8));
    }
    const size_t unit = Type == kUnicode ? 2 : 1;
    const uint32_t size = static_cast<uint32_t>(((SizeChars < 0 ? Text.size() : static_cast<size_t>(SizeChars)) + 1) * unit);
    Cdf.Add(StreamName(Id, Type), data, true, Storage);
    AddEntry(Storage, uint32_t{Id} << 16 | Type, size);
  }
  void AddBinary(int32_t Storage, uint16_t Id, std::vector<uint8_t> Data) {
    const uint32_t size = static_cast<uint32_t>(Data.size());
    Cdf.Add(StreamName(Id, kBinary), std::move(Data), true, Storage);
    AddEntry(Storage, uint32_t{Id} << 16 | kBinary, size);
  }
  // A fixed-size property: only its property-stream entry.
  void AddInt32(int32_t Storage, uint32_t Tag, int32_t Value) { AddEntry(Storage, Tag, static_cast<uint32_t>(Value)); }

  // An embedded-object storage "__substg1.0_3701000D" with its CONTENTS stream.
  void AddObject(int32_t Storage, std::vector<uint8_t> Contents) {
    const int32_t object = Cdf.AddStorage(u"__substg1.0_3701000D");
    Cdf.Entries.back().Parent = Storage;
    Cdf.Add(u"CONTENTS", std::move(Contents), true, object);
  }

  // A message attached as a storage: "__substg1.0_3701000D" with a property stream of
  // its own (24-byte header) and no CONTENTS. Answers the storage, to add the message's
  // streams, recipients and attachments under.
  int32_t AddEmbeddedMessage(int32_t Attachment) {
    const int32_t storage = Cdf.AddStorage(u"__substg1.0_3701000D");
    Cdf.Entries.back().Parent = Attachment;
    FProps.push_back({storage, Cdf.Add(u"__properties_version1.0", {}, true, storage), 24, {}});
    return storage;
  }
  int32_t AddRecipient(int32_t Message) { return AddChild(u"__recip_version1.0_#", FNested[Message].first++, Message); }
  int32_t AddAttachment(int32_t Message) { return AddChild(u"__attach_version1.0_#", FNested[Message].second++, Message); }

  std::vector<uint8_t> Build() {
    for (const TProps& p : FProps) {
      std::vector<uint8_t> data(p.Header, 0);
      for (const auto& [tag, value] : p.Entries) {
        Put32(data, tag);
        Put32(data, 6);  // readable and writable
        Put32(data, value);
        Put32(data, 0);
      }
      Cdf.Entries[static_cast<size_t>(p.Stream) - 1].Data = data;
    }
    return Cdf.Build();
  }

  static std::u16string StreamName(uint16_t Id, uint16_t Type) {
    return u"__substg1.0_" + Hex(Id, 4) + Hex(Type, 4);
  }
  static std::u16string Hex(uint32_t V, int Digits) {
    std::u16string s(static_cast<size_t>(Digits), u'0');
    for (int i = Digits - 1; i >= 0; --i, V >>= 4) s[static_cast<size_t>(i)] = u"0123456789ABCDEF"[V & 15];
    return s;
  }

  TCompoundFileBuilder Cdf;

 private:
  struct TProps {
    int32_t Storage;
    int32_t Stream;
    size_t Header;
    std::vector<std::pair<uint32_t, uint32_t>> Entries;
  };

  int32_t AddChild(const std::u16string& Prefix, uint32_t Number, int32_t Message = 0) {
    const int32_t storage = Cdf.AddStorage(Prefix + Hex(Number, 8));
    Cdf.Entries.back().Parent = Message;
    FProps.push_back({storage, Cdf.Add(u"__properties_version1.0", {}, true, storage), 8, {}});
    return storage;
  }
  void AddEntry(int32_t Storage, uint32_t Tag, uint32_t Value) {
    for (TProps& p : FProps)
      if (p.Storage == Storage) p.Entries.emplace_back(Tag, Value);
  }
  static void Put32(std::vector<uint8_t>& To, uint32_t V) {
    for (int i = 0; i < 4; ++i) To.push_back(static_cast<uint8_t>(V >> (8 * i)));
  }

  std::vector<TProps> FProps;
  uint32_t FRecipients = 0;
  uint32_t FAttachments = 0;
  // Recipients and attachments added so far to each embedded message.
  std::map<int32_t, std::pair<uint32_t, uint32_t>> FNested;
};

}  // namespace tests::office
