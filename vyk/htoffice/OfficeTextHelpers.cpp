/*
 * Turns stored bytes and raw story text into plain strings, and reads single drawing properties.
 * The field stripper walks its text once with a stack of open fields, hiding characters while an
 * instruction is open and keeping field results. It uses the same control-character test for its
 * early exit as for its filtering, so the two must agree. The property readers look up one id and
 * fall back to zero or an empty string when it is absent. No state is kept between calls.
 */
#include "vyk/htoffice/OfficeTextHelpers.h"

#include <algorithm>
#include <string_view>

#include "platform/rtl/CodePage.h"

namespace vyk {

namespace {

constexpr char16_t kFieldBegin = 0x13;
constexpr char16_t kFieldSeparator = 0x14;
constexpr char16_t kFieldEnd = 0x15;
constexpr char16_t kCellMark = 0x07;
constexpr char16_t kVerticalTab = 0x0B;
constexpr uint16_t kLineColorId = 448;
constexpr uint16_t kLineStyleId = 461;

// The Windows names for the system's own code pages.
int32_t SystemCodePage(int32_t CodePage) {
  switch (CodePage) {
    case 0:  // CP_ACP
    case 3:  // CP_THREAD_ACP
      return platform::kAnsiCodePage;
    case 1:  // CP_OEMCP
      return 437;
    case 2:  // CP_MACCP
      return 10000;
    default:
      return CodePage;
  }
}

}  // namespace

String DecodeCodePage(std::span<const uint8_t> Data, int32_t CodePage, int32_t First, int32_t Length) {
  if (First < 0 || static_cast<size_t>(First) > Data.size()) return {};
  // First may equal the size: that leaves 0 bytes, and the result is empty.
  const size_t left = Data.size() - static_cast<size_t>(First);
  // A range past the array is cut to it.
  const size_t count = Length == -1 ? left : Length < 0 ? 0 : std::min(left, static_cast<size_t>(Length));
  if (count == 0) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(Data.data()) + First, count);
  return platform::DecodeCodePageOrEmpty(SystemCodePage(CodePage), bytes);
}

bool IsKeptControl(char16_t C, bool CellMode) {
  if (C == 9 || C == 10 || C == 13) return true;
  return CellMode ? C == 11 : C == 2;
}

String StripWordFieldCodes(const String& Source, bool CellMode, TStoryIntArr* Map) {
  // Field marks, cell marks and, outside cell mode, vertical tabs all fail this test, so a text
  // that needs any change takes the long way and the identity map below is exact.
  const bool clean = std::all_of(Source.begin(), Source.end(), [&](char16_t c) { return c >= 32 || IsKeptControl(c, CellMode); });
  if (clean) {
    if (Map) {
      Map->resize(Source.size());
      for (size_t i = 0; i < Source.size(); ++i) (*Map)[i] = static_cast<int32_t>(i);
    }
    return Source;
  }
  if (Map) Map->clear();
  String out;
  out.reserve(Source.size());
  // One flag per open field: its instruction is still open.
  std::vector<bool> fields;
  int32_t openInstructions = 0;
  int32_t pending = 0;
  int32_t lastMark = 0;
  for (size_t i = 0; i < Source.size(); ++i) {
    char16_t c = Source[i];
    if (c == kFieldBegin) {
      fields.push_back(true);
      ++openInstructions;
      continue;
    }
    if (c == kFieldSeparator) {
      // A field's instruction closes once only; a second separator in the same field must not
      // lower the counter again.
      if (!fields.empty() && fields.back()) {
        fields.back() = false;
        --openInstructions;
      }
      continue;
    }
    if (c == kFieldEnd) {
      if (!fields.empty()) {
        if (fields.back()) --openInstructions;
        fields.pop_back();
      }
      continue;
    }
    // The counter spans all open fields, so a nested field's result stays hidden while the outer
    // instruction is open: 13h A 13h B 14h C 15h D 14h E 15h gives only E.
    if (openInstructions > 0) continue;
    if (CellMode && c == kCellMark) {
      ++pending;
      lastMark = static_cast<int32_t>(i);
      continue;
    }
    if (!CellMode && c == kVerticalTab) c = 10;
    if (c < 32 && !IsKeptControl(c, CellMode)) continue;
    // Cell marks wait for the next kept character, so leading and trailing ones vanish, as do
    // those before a line break. In "a", 7, 7, "b" the b first writes a CR, mapped to index 2, the
    // last mark.
    if (pending > 0 && !out.empty() && c != 10 && c != 11 && c != 13) {
      out.push_back(pending == 1 ? u' ' : u'\r');
      if (Map) Map->push_back(lastMark);
    }
    pending = 0;
    out.push_back(c);
    if (Map) Map->push_back(static_cast<int32_t>(i));
  }
  return out;
}

double OfficeArtFixedProperty(const TOfficeArtProperties& Properties, uint16_t Id) {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, Id);
  return p ? FixedToFloat(p->Value) : 0;
}

uint32_t OfficeArtLineColor(const TOfficeArtProperties& Properties) {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kLineColorId);
  // The forced alpha keeps a black line (0xFF000000) apart from an absent colour (0).
  return p ? (static_cast<uint32_t>(p->Value) & 0x00FFFFFFu) | 0xFF000000u : 0;
}

String OfficeArtLineStyleName(const TOfficeArtProperties& Properties) {
  return FindOfficeArtProperty(Properties, kLineStyleId) ? String(u"solid") : String();
}

}  // namespace vyk
