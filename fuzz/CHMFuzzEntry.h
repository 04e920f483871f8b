// The fuzz entries of the help-file reader and of its LZX decoder, shared by the
// libFuzzer targets and the test that replays their corpora. Each answers the first
// broken invariant, empty when none.
//
// CHMForFuzzing: the bytes are a help file. It opens or fails as a damaged file; an
// opened one loads, every entry reads as its whole length or as nothing, its topic
// windows and the whole file convert (or the whole file has no topic), and nothing
// raises anything else.
//
// LZXForFuzzing: the first byte picks the window (14 to 22 bits, the two outside
// values included), the next two the frame length, the fourth the number of frames;
// the rest is split evenly into the frames' inputs. Each frame answers 0 or 2, or raises
// "Invalid LZX Data"; the decoder is reset after a failure, as the help-file reader
// starts over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/chm/CHMContainer.h"
#include "vyk/htoffice/chm/CHMDocument.h"
#include "vyk/htoffice/chm/LZXDecoder.h"
#include "vyk/htoffice/chm/StreamClone.h"

namespace fuzz {

inline constexpr size_t kCHMFuzzMaxLength = 256 * 1024;
// Entries longer than this are not read: a damaged section may decode into far more
// than one input should cost.
inline constexpr int32_t kCHMFuzzMaxEntry = 4 << 20;
inline constexpr int kCHMFuzzMaxEntries = 64;
inline constexpr int kCHMFuzzMaxTopics = 8;

inline std::string CHMForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kCHMFuzzMaxLength);
  try {
    auto* stream = new platform::TMemoryStream(std::vector<uint8_t>(Data, Data + size));
    std::unique_ptr<vyk::TCHMDocument> doc;
    try {
      doc = std::make_unique<vyk::TCHMDocument>(stream, true, u"/fuzz/help.chm");
    } catch (const vyk::EHtOfficeFileCorrupted&) {
      delete stream;
      return {};
    }
    doc->Load();
    int read = 0, topics = 0;
    for (const platform::String& key : doc->EntryKeys()) {
      if (read++ >= kCHMFuzzMaxEntries) break;
      const vyk::TCHMContentObject* entry = doc->FindEntry(key);
      if (!entry) return "a listed entry is not found";
      if (entry->Length > kCHMFuzzMaxEntry) continue;
      const vyk::THtBytes bytes = doc->ReadEntry(entry);
      if (!bytes.empty() && bytes.size() != static_cast<size_t>(entry->Length)) return "an entry of another length";
      if ((key.ends_with(u".htm") || key.ends_with(u".html")) && topics++ < kCHMFuzzMaxTopics) {
        std::unique_ptr<vyk::TStreamClone> window = doc->TopicStream(key);
        if (!window) return "a listed topic has no window";
        vyk::TCHMContainer container;
        container.TextMode = true;
        container.FileName = doc->FileName();
        container.LoadFromStream(window.get());
        container.GetHTML();
      }
    }
    vyk::TCHMContainer whole;
    whole.TextMode = true;
    platform::TMemoryStream again(std::vector<uint8_t>(Data, Data + size));
    try {
      whole.LoadFromStream(&again);
    } catch (const vyk::EHtOfficeFileNoContent&) {
    }
  } catch (const vyk::EHtOfficeTooLarge&) {
  } catch (const std::exception& e) {
    return std::string("escaped: ") + e.what();
  }
  return {};
}

inline std::string LZXForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 4) return {};
  const int32_t bits = 14 + Data[0] % 9;
  const int32_t frame = 1 + (Data[1] | Data[2] << 8);
  const int32_t frames = 1 + Data[3] % 4;
  const size_t rest = std::min(Size, kCHMFuzzMaxLength) - 4;
  try {
    vyk::TLZXDecoder decoder(bits);
    std::vector<uint8_t> output(static_cast<size_t>(frame));
    const size_t share = rest / static_cast<size_t>(frames);
    for (int32_t i = 0; i < frames; ++i) {
      // Each frame's input is a buffer of its own, so that a read past it shows.
      std::vector<uint8_t> input(Data + 4 + share * static_cast<size_t>(i),
                                 Data + 4 + share * static_cast<size_t>(i + 1));
      int32_t answer;
      try {
        answer = decoder.Decompress(input.data(), output.data(), static_cast<int32_t>(input.size()), frame);
      } catch (const vyk::ELZXException& e) {
        if (std::string(e.what()) != "Invalid LZX Data") return std::string("another message: ") + e.what();
        answer = vyk::TLZXDecoder::kDataError;
      }
      if (answer != vyk::TLZXDecoder::kOK && answer != vyk::TLZXDecoder::kDataError)
        return "answered " + std::to_string(answer);
      if (answer != vyk::TLZXDecoder::kOK) decoder.Reset();
    }
  } catch (const std::exception& e) {
    return std::string("escaped: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
