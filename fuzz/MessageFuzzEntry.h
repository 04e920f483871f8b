// The fuzz entries of the Outlook message reader and of its compressed-RTF decoder,
// shared by the libFuzzer targets and the test that replays their corpora. Answer the
// first broken invariant, empty when none. Whatever the bytes, a message opens or
// fails as a damaged file; an opened one writes its page (header block first, the
// body inside its part), its style sheet and its text, and hands out a picture for any
// name. The decoder gives at most the header's raw size, never more than its limit, or
// fails as a damaged file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/msg/CompressedRtf.h"
#include "vyk/htoffice/msg/OutlookMessage.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kMessageFuzzMaxLength = 256 * 1024;

inline std::string MessageForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kMessageFuzzMaxLength);
  try {
    vyk::TOutlookMessage message;
    // Text mode needs no image service; the pictures are still resolved.
    message.TextMode = true;
    message.EmbedImages = Size % 2 == 0;
    try {
      message.LoadFromBytes(vyk::THtBytes(Data, Data + size));
    } catch (const vyk::EHtOfficeFileCorrupted&) {
      return {};
    }
    const platform::String page = message.GetHTML();
    if (page.rfind(u"<doc-section margins=\"0.5in 0.5in\"/> <div class=\"msg_head\">", 0) != 0)
      return "the page starts without its header block";
    if (page.find(u"<div class=\"doc_body part\">" + message.Body + u"</div>") == platform::String::npos)
      return "the page holds no body part";
    if (message.EmbeddedAttachments.size() > message.Attachments.size()) return "more embedded than attachments";
    if (message.GetStyledHTML().rfind(u"<style>", 0) != 0) return "the styled page starts without its style sheet";
    message.GetImage(u"0");
    message.GetImage(u"99999999999");
    message.AsText(vyk::THtTextCallback());
  } catch (const vyk::EHtOfficeFileCorrupted&) {
    // An attachment's reader may still find its bytes damaged.
  } catch (const std::exception& e) {
    return std::string("escaped: ") + e.what();
  }
  return {};
}

inline std::string CompressedRtfForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kMessageFuzzMaxLength);
  const vyk::THtBytes stream(Data, Data + size);
  try {
    const vyk::THtBytes rtf = vyk::DecompressRtf(stream);
    const uint32_t raw = uint32_t{stream[4]} | uint32_t{stream[5]} << 8 | uint32_t{stream[6]} << 16 |
                         uint32_t{stream[7]} << 24;
    if (rtf.size() > raw) return "more than the raw size: " + std::to_string(rtf.size());
    if (rtf.size() > vyk::kMaxRtfRawBytes) return "past the limit";
  } catch (const vyk::EHtOfficeFileCorrupted&) {
  } catch (const std::exception& e) {
    return std::string("escaped: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
