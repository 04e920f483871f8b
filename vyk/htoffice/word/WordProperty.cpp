#include "vyk/htoffice/word/WordProperty.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordStyleSheet.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Character style chains are followed this many levels at most.
constexpr int32_t kMaxStyleDepth = 8;
// Letter spacing is held within 22 inches either way.
constexpr int32_t kMaxSpacingTwips = 31680;

uint8_t ByteAt(std::span<const uint8_t> Bytes, size_t Index) { return Index < Bytes.size() ? Bytes[Index] : 0; }

uint32_t DWordAt(std::span<const uint8_t> Bytes, size_t Index) {
  return static_cast<uint32_t>(ByteAt(Bytes, Index)) | static_cast<uint32_t>(ByteAt(Bytes, Index + 1)) << 8 |
         static_cast<uint32_t>(ByteAt(Bytes, Index + 2)) << 16 | static_cast<uint32_t>(ByteAt(Bytes, Index + 3)) << 24;
}

// The operand of sprmPChgTabs with the size byte 255: the deleted count, the deleted
// positions and closing tolerances (2 + 2 bytes each), the added count, the added
// positions (2 bytes each) and descriptors (1 byte each), counted from the bytes at P.
int32_t ChgTabsLength(std::span<const uint8_t> Bytes, size_t P) {
  const int32_t deleted = ByteAt(Bytes, P);
  const int32_t added = ByteAt(Bytes, P + 1 + 4 * static_cast<size_t>(deleted));
  return 1 + 4 * deleted + 1 + 3 * added;
}

// The operand of Size bytes at P. When the bytes end first the operand is all zeros,
// and deliberately no longer than what is left of the grpprl's count: a size byte or
// word of the file alone must not make every exception of a page hold 64 KB.
void TakeOperand(TWordProperty& Prop, std::span<const uint8_t> Bytes, size_t& P, int32_t& N, int32_t Size) {
  if (Size < 0) Size = 0;
  const bool fits = P + static_cast<size_t>(Size) <= Bytes.size();
  const int32_t kept = fits ? Size : std::min(Size, std::max(N, 0));
  Prop.Operand.assign(static_cast<size_t>(kept), 0);
  if (fits && Size > 0) std::memcpy(Prop.Operand.data(), Bytes.data() + P, static_cast<size_t>(Size));
  P += static_cast<size_t>(Size);
  N -= Size;
}

bool IsSixVariable(uint8_t Code) {
  static constexpr uint8_t kCodes[] = {3, 12, 15, 23, 68, 74, 81, 82, 103, 105, 106, 108, 120, 133, 188};
  return std::find(std::begin(kCodes), std::end(kCodes), Code) != std::end(kCodes);
}

bool IsSixOneByte(uint8_t c) {
  // Deliberately not 99 and 101 (sprmCHps, sprmCHpsPos), whose 16-bit operands the code
  // page model reads too: taken as one byte, a style's size was lost with the sprm after it.
  if ((c >= 4 && c <= 11) || (c >= 65 && c <= 67) || (c >= 85 && c <= 92) || c == 98 || c == 100 || c == 102 ||
      (c >= 117 && c <= 119) || (c >= 150 && c <= 153))
    return true;
  static constexpr uint8_t kCodes[] = {13,  14,  24,  25,  29,  37,  44,  50,  51,  71,  75,  94,  104, 131,
                                       132, 138, 139, 142, 143, 146, 147, 158, 159, 162, 185, 186};
  return std::find(std::begin(kCodes), std::end(kCodes), c) != std::end(kCodes);
}

// The properties of the style that a sprmCIstd names; none for an index outside the
// style sheet or for the list that holds the reference itself.
const TWordPropertyList* NamedStyle(const TWordDocument& Doc, const TWordProperty& Ref, const TWordPropertyList* Self) {
  const int32_t istd = Doc.FStyleSheet.ValidIndex(Ref.AsWord());
  if (istd < 0) return nullptr;
  const TWordPropertyList& style = Doc.FStyleSheet.Styles[static_cast<size_t>(istd)].Props;
  return &style == Self ? nullptr : &style;
}

}  // namespace

String RgbColorText(uint32_t ColorRef) {
  static constexpr char kHex[] = "0123456789abcdef";
  String s(u"#");
  for (int shift : {0, 8, 16}) {
    const uint32_t v = (ColorRef >> shift) & 0xFF;
    s.push_back(static_cast<char16_t>(kHex[v >> 4]));
    s.push_back(static_cast<char16_t>(kHex[v & 15]));
  }
  return s;
}

bool IcoColorRef(uint32_t Ico, uint32_t& ColorRef) {
  // As 0xRRGGBB.
  static constexpr uint32_t kColors[16] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
                                           0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0};
  if (Ico == 0 || Ico > 16) return false;
  const uint32_t rgb = kColors[Ico - 1];
  ColorRef = (rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return true;
}

String IcoColor(uint32_t Ico) {
  uint32_t colorRef = 0;
  return IcoColorRef(Ico, colorRef) ? RgbColorText(colorRef) : String();
}

int32_t ShadingPatternShare(uint16_t Ipat) {
  // [MS-DOC] 2.9.121 Ipat: solid, then the percentages 5 to 90; the stripes and crosses
  // (dark ones half and three quarters of the area, thin ones a quarter and 7/16);
  // then the finer percentages from 2.5 to 97.5 and 97.
  static constexpr int16_t kFirst[] = {1000, 50,  100, 200, 250, 300, 400, 500, 600, 700, 750, 800, 900,
                                       500,  500, 500, 500, 750, 750, 250, 250, 250, 250, 438, 438};
  static constexpr int16_t kFine[] = {25,  75,  125, 150, 175, 225, 275, 325, 350, 375, 425, 450, 475, 525,
                                      550, 575, 625, 650, 675, 725, 775, 825, 850, 875, 925, 950, 975, 970};
  if (Ipat >= 1 && Ipat <= std::size(kFirst)) return kFirst[Ipat - 1];
  if (Ipat >= 0x23 && Ipat < 0x23 + std::size(kFine)) return kFine[Ipat - 0x23];
  return -1;
}

uint32_t BlendShading(uint32_t Fore, uint32_t Back, int32_t Share) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int32_t f = static_cast<int32_t>((Fore >> shift) & 0xFF);
    const int32_t b = static_cast<int32_t>((Back >> shift) & 0xFF);
    out |= static_cast<uint32_t>((f * Share + b * (1000 - Share) + 500) / 1000) << shift;
  }
  return out;
}

String ShdColor(std::span<const uint8_t> Shd) {
  const uint32_t fore = DWordAt(Shd, 0);
  const uint32_t back = DWordAt(Shd, 4);
  const uint16_t ipat = static_cast<uint16_t>(ByteAt(Shd, 8) | ByteAt(Shd, 9) << 8);
  auto automatic = [](uint32_t Cv) { return Cv == 0xFFFFFFFFu || Cv == 0xFF000000u; };
  if (automatic(fore) || ipat == 0) return automatic(back) ? String() : RgbColorText(back);
  // A 10% black pattern over white is a light grey from afar, not a black bar that
  // hides black text.
  const int32_t share = ShadingPatternShare(ipat);
  if (share < 0) return RgbColorText(fore);
  return RgbColorText(BlendShading(fore & 0xFFFFFF, automatic(back) ? 0xFFFFFFu : back & 0xFFFFFF, share));
}

String TWordProperty::CvColor() const {
  // Only the flag byte marks the automatic colour; 00 00 00 00 is black.
  if (Byte(3) == 0xFF) return {};
  return RgbColorText(AsDWord() & 0xFFFFFF);
}

String TWordProperty::IcoColor() const { return vyk::IcoColor(Byte(0)); }

int32_t SprmOperandSize(uint16_t Sprm) {
  switch (Sprm >> 13) {
    case 0:
    case 1:
      return 1;
    case 2:
    case 4:
    case 5:
      return 2;
    case 3:
      return 4;
    case 6:
      return -1;
    default:
      return 3;
  }
}

int32_t Sprm6OperandSize(uint8_t Code) {
  if (IsSixVariable(Code)) return -1;
  if (IsSixOneByte(Code)) return 1;
  switch (Code) {
    case 73:
    case 95:
    case 136:
    case 137:
      return 3;
    case 20:
    case 70:
    case 192:
    case 196:
    case 200:
      return 4;
    case 193:
    case 199:
      return 5;
    case 187:
      return 12;
    default:
      return 2;
  }
}

const TWordProperty* TWordPropertyList::Find(uint16_t Sprm) const {
  for (auto it = Props.rbegin(); it != Props.rend(); ++it)
    if (it->Sprm == Sprm) return &*it;
  return nullptr;
}

bool TWordPropertyList::IsWrapNoBeside() const {
  const TWordProperty* p = Find(wsprm::kPWr);
  return p && p->Byte(0) == 1;
}

bool TWordPropertyList::IsTrue(uint16_t Sprm) const {
  const TWordProperty* p = Find(Sprm);
  return p && p->IsOne();
}

bool TWordPropertyList::IsDeleted() const {
  const TWordProperty* p = Find(wsprm::kCFRMarkDel);
  return p && p->IsOn();
}

uint16_t TWordPropertyList::WordOr(uint16_t Sprm, uint16_t Default) const {
  const TWordProperty* p = Find(Sprm);
  return p ? p->AsWord() : Default;
}

int32_t TWordPropertyList::TableDepth() const {
  int32_t depth = InTable() ? 1 : 0;
  for (const TWordProperty& p : Props) {
    if (p.Sprm == wsprm::kPTableDepth)
      depth = p.AsWord();
    else if (p.Sprm == wsprm::kPTableDepthDiff)
      depth += static_cast<int16_t>(p.AsWord());
  }
  return depth;
}

String LetterSpacingCss(const TWordProperty& Property, const String& Current) {
  const int32_t twips = std::clamp<int32_t>(static_cast<int16_t>(Property.AsWord()), -kMaxSpacingTwips, kMaxSpacingTwips);
  if (twips == 0 && !HasNonZeroDigit(Current)) return Current;
  return HtFloatToStr(twips / 20.0, 2) + u"pt";
}

void TWordPropertyList::PrependList(const TWordPropertyList& Other) {
  if (&Other == this) {
    const std::vector<TWordProperty> copy = Props;
    Props.insert(Props.begin(), copy.begin(), copy.end());
    return;
  }
  Props.insert(Props.begin(), Other.Props.begin(), Other.Props.end());
}

void TWordPropertyList::ReadGrpprl(std::span<const uint8_t> Bytes, size_t& Position, int32_t Count, bool WithIstd) {
  size_t& p = Position;
  int32_t n = Count;
  if (WithIstd) {
    Istd = static_cast<uint16_t>(ByteAt(Bytes, p) | ByteAt(Bytes, p + 1) << 8);
    p += 2;
    n -= 2;
  }
  while (n > 0 && Bytes.size() >= 2 && p < Bytes.size() - 2) {
    TWordProperty& prop = Props.emplace_back();
    prop.Sprm = static_cast<uint16_t>(Bytes[p] | Bytes[p + 1] << 8);
    p += 2;
    n -= 2;
    int32_t s = SprmOperandSize(prop.Sprm);
    if (s < 0) {
      if (prop.Sprm == wsprm::kTDefTable) {
        s = (ByteAt(Bytes, p) | ByteAt(Bytes, p + 1) << 8) - 1;
        p += 2;
        n -= 2;
      } else if (prop.Sprm == wsprm::kPChgTabs && ByteAt(Bytes, p) == 255) {
        p += 1;
        n -= 1;
        s = ChgTabsLength(Bytes, p);
      } else {
        s = ByteAt(Bytes, p);
        p += 1;
        n -= 1;
      }
    }
    TakeOperand(prop, Bytes, p, n, s);
  }
}

void TWordPropertyList::ReadGrpprl6(std::span<const uint8_t> Bytes, size_t& Position, int32_t Count, bool WithIstd) {
  size_t& p = Position;
  int32_t n = Count;
  if (WithIstd) {
    Istd = static_cast<uint16_t>(ByteAt(Bytes, p) | ByteAt(Bytes, p + 1) << 8);
    p += 2;
    n -= 2;
  }
  // A one-byte code and a one-byte operand can end the bytes.
  while (n > 0 && p + 1 < Bytes.size()) {
    TWordProperty& prop = Props.emplace_back();
    prop.Sprm = Bytes[p];
    p += 1;
    n -= 1;
    int32_t s = Sprm6OperandSize(static_cast<uint8_t>(prop.Sprm));
    if (s < 0) {
      s = ByteAt(Bytes, p);
      p += 1;
      n -= 1;
    }
    TakeOperand(prop, Bytes, p, n, s);
  }
}

void TWordPropertyList::LoadFromStream(int64_t Offset, platform::TStream& Stream, TGrpprlForm Form) {
  Stream.Seek(Offset, platform::SeekOrigin::Beginning);
  uint8_t head[2] = {};
  const size_t got = Stream.Read(head, 2);
  Clear();
  if (got < 2) return;
  const int16_t length = static_cast<int16_t>(head[0] | head[1] << 8);
  if (length <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  size_t read = 0;
  while (read < bytes.size()) {
    const size_t k = Stream.Read(bytes.data() + read, bytes.size() - read);
    if (k == 0) break;
    read += k;
  }
  bytes.resize(read);
  size_t p = 0;
  if (Form == TGrpprlForm::Word6)
    ReadGrpprl6(bytes, p, static_cast<int32_t>(bytes.size()), false);
  else
    ReadGrpprl(bytes, p, static_cast<int32_t>(bytes.size()), false);
}

bool TWordPropertyList::CharWordDeep(const TWordDocument& Doc, uint16_t Sprm, uint16_t& Value, int32_t Depth) const {
  if (Depth > kMaxStyleDepth) return false;
  bool found = false;
  for (const TWordProperty& p : Props) {
    if (p.Group() != 1 || p.Operand.size() < 2) continue;
    if (p.Sprm == Sprm) {
      Value = p.AsWord();
      found = true;
    } else if (p.Sprm == wsprm::kCIstd) {
      const TWordPropertyList* style = NamedStyle(Doc, p, this);
      if (style && style->CharWordDeep(Doc, Sprm, Value, Depth + 1)) found = true;
    }
  }
  return found;
}

bool TWordPropertyList::CharToggleDeep(const TWordDocument& Doc, uint16_t Sprm, bool& Flag, int32_t Depth) const {
  if (Depth > kMaxStyleDepth) return false;
  bool found = false;
  for (const TWordProperty& p : Props) {
    if (p.Group() != 1 || p.Operand.empty()) continue;
    if (p.Sprm == Sprm) {
      if (p.Operand[0] == 0)
        Flag = false;
      else if (p.Operand[0] == 1)
        Flag = true;
      else if (p.Operand[0] == 0x81)
        Flag = !Flag;
      found = true;
    } else if (p.Sprm == wsprm::kCIstd && p.Operand.size() > 1) {
      const TWordPropertyList* style = NamedStyle(Doc, p, this);
      if (style && style->CharToggleDeep(Doc, Sprm, Flag, Depth + 1)) found = true;
    }
  }
  return found;
}

}  // namespace vyk
