#include "vyk/htoffice/officeart/PptText.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/text/Coverage.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/SymbolFontUnicode.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr uint16_t kFontCollection = 0x07D5;
constexpr uint16_t kFontEntityAtom = 0x0FB7;
constexpr uint16_t kFontEmbedDataBlob = 0x0FB8;
constexpr uint16_t kTextMasterStyleAtom = 0x0FA3;
constexpr uint16_t kTextCharFormatExceptionAtom = 0x0FA4;
// The face name of a FontEntityAtom: 32 UTF-16 units ended by the first 0.
constexpr size_t kFaceNameUnits = 32;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }
String Px(int32_t N) { return Decimal(N) + u"px"; }

// A record type as the format writes it: four upper-case hexadecimal digits.
String HexDigits(uint16_t N) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return {kDigits[N >> 12], kDigits[(N >> 8) & 15], kDigits[(N >> 4) & 15], kDigits[N & 15]};
}

String Hex2(uint8_t B) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  return String{kDigits[B >> 4], kDigits[B & 0xF]};
}

// Space before or after as CSS: negative values are master units, others hundredths of
// a line of the paragraph's own text, 1.2 times its size (taken as 16 pixels, the 20% a
// 32-point body asks for came out as 3 pixels, not 10); empty for none.
String Spacing(int16_t V) {
  if (V < 0) return MasterToPx(-static_cast<int32_t>(V)) != 0 ? Px(MasterToPx(-static_cast<int32_t>(V))) : String();
  return V > 0 ? HtFloatToStr(V * 1.2 / 100.0, 3) + u"em" : String();
}

}  // namespace

bool IsListItemMarkup(std::u16string_view Markup) {
  String text;
  for (size_t i = 0; i < Markup.size(); ++i) {
    if (Markup[i] != u'<') {
      text += Markup[i];
      continue;
    }
    const size_t close = Markup.find(u'>', i);
    if (close == std::u16string_view::npos) return false;
    const std::u16string_view tag = Markup.substr(i + 1, close - i - 1);
    if (tag.size() >= 2 && (tag[0] == u'l' || tag[0] == u'L') && (tag[1] == u'i' || tag[1] == u'I') &&
        (tag.size() == 2 || tag[2] == u' ' || tag[2] == u'/'))
      return true;
    i = close;
  }
  return text == u"li";
}

int32_t MasterToPx(int32_t Value) { return static_cast<int32_t>(HtRoundHalfEven(Value / 576.0 * 96.0)); }

void ReadPptParagraphException(platform::TStream& Stream, const TPptFontNameFunc& FontName, TPptIndentRule Rule,
                               String& Bullet, TCSSStyleSet& Style, int8_t* HasBullet) {
  uint32_t masks = 0;
  ReadU32(Stream, masks);
  uint16_t flags = 0;
  if (HasBullet) *HasBullet = -1;
  if (masks & 0xF) {
    ReadU16(Stream, flags);
    if (flags & 0x1) Bullet = u"li";
    if (HasBullet && (masks & 0x1)) *HasBullet = (flags & 0x1) ? 1 : 0;
  }
  // A paragraph whose has-bullet flag is valid and clear shows no bullet, whatever
  // character, font, size or colour the exception stores for one.
  const bool noBullet = (masks & 0x1) && !(flags & 0x1);
  char16_t bulletChar = 0;
  if (masks & 0x80) {
    uint16_t c = 0;
    if (ReadU16(Stream, c) && !noBullet) {
      Bullet = u"&#" + Decimal(c) + u";";
      bulletChar = static_cast<char16_t>(c);
    }
  }
  if (masks & 0x10) {
    uint16_t font = 0;
    if (ReadU16(Stream, font) && (flags & 0x2) && !noBullet) {
      const String face = FontName ? FontName(font) : String();
      // A bullet of a symbol font is written as what it shows: no face installed here
      // draws Wingdings' codes, which came out as letters ("\u00D8" for an arrow).
      String shown = bulletChar != 0 ? SymbolTextUnicodeSpan(face, std::u16string_view(&bulletChar, 1)) : String();
      // A bullet is text in its colour: a character whose default is emoji presentation
      // (Wingdings' round bullet is U+26AB) becomes its text twin, or else asks for text
      // presentation, or a colour face drew it black over the bullet's cyan.
      if (const char32_t u = SymbolFontUnicode(face, bulletChar); !shown.empty() && u > 0 && u <= 0xFFFF) {
        const char32_t text = TextBulletCharacter(u);
        const String from = u"&#" + Decimal(u) + u";";
        if (text != u) {
          if (const size_t at = shown.find(from); at != String::npos) shown.replace(at, from.size(), u"&#" + Decimal(text) + u";");
        } else if (platform::text::IsEmojiCluster(std::u16string(1, char16_t(u)))) {
          shown.insert(shown.size() - 7, u"&#65038;");
        }
      }
      Bullet = !shown.empty() ? shown
                              : u"<span style=\"font-family: '" + CssEscapeFontFamily(face, false) + u"'\">" + Bullet +
                                    u"</span>";
    }
  }
  if (masks & 0x40) {
    int16_t size = 0;
    if (ReadI16(Stream, size) && (flags & 0x8) && !noBullet) {
      const String unit = size < 0 ? u"pt\">" : u"%\">";
      const String points = Decimal(std::abs(static_cast<int32_t>(size)));
      Bullet = u"<span style=\"font-size: " + points + unit + Bullet + u"</span>";
    }
  }
  if (masks & 0x20) {
    uint8_t rgb[4] = {0, 0, 0, 0};
    bool read = true;
    for (uint8_t& b : rgb) read = read && ReadU8(Stream, b);
    // Six hex digits only: nothing of the file reaches the style attribute but them.
    // A scheme index stands for the slide's colour: its red, green and blue bytes are
    // not a colour (a master's accent bullets came out black).
    const String colour = rgb[3] >= 1 && rgb[3] <= 7
                              ? String(1, kPptSchemeBulletColorMark) + static_cast<char16_t>(u'0' + rgb[3])
                              : u"#" + Hex2(rgb[0]) + Hex2(rgb[1]) + Hex2(rgb[2]);
    if (read && (flags & 0x4) && !noBullet) Bullet = u"<span style=\"color: " + colour + u"\">" + Bullet + u"</span>";
  }
  if (masks & 0x800) {
    uint16_t align = 0;
    if (ReadU16(Stream, align)) {
      static constexpr const char16_t* kAlign[] = {u"left", u"center", u"right"};
      Style.SetValue(u"text-align", align < 3 ? kAlign[align] : u"justify");
    }
  }
  if (masks & 0x1000) {
    int16_t v = 0;
    if (ReadI16(Stream, v)) {
      if (v < 0)
        Style.SetValue(u"line-height", Px(MasterToPx(-static_cast<int32_t>(v))));
      else
        Style.SetValue(u"line-height", HtFloatToStr((v + 20) / 100.0, 2));
    }
  }
  if (masks & 0x2000) {
    int16_t v = 0;
    if (ReadI16(Stream, v) && !Spacing(v).empty()) Style.SetValue(u"margin-top", Spacing(v));
  }
  if (masks & 0x4000) {
    int16_t v = 0;
    if (ReadI16(Stream, v) && !Spacing(v).empty()) Style.SetValue(u"margin-bottom", Spacing(v));
  }
  uint16_t margin = 0;
  if (masks & 0x100) {
    if (ReadU16(Stream, margin) && margin != 0) Style.SetValue(u"margin-left", Px(MasterToPx(margin)));
  }
  if (masks & 0x400) {
    uint16_t indent = 0;
    if (ReadU16(Stream, indent)) {
      // A level's bullet stands at the indent and its text at the margin: an indent below
      // the margin hangs the first line out by the difference (negative), as the slide
      // show draws bullets apart from their text.
      const int32_t t = Rule == TPptIndentRule::irFromLeftMargin ? indent - margin : indent;
      if (t != 0) Style.SetValue(u"text-indent", Px(MasterToPx(t)));
    }
  }
  if (masks & 0x8000) {
    uint16_t tabSize = 0;
    ReadU16(Stream, tabSize);
  }
  if (masks & 0x100000) {
    uint16_t count = 0;
    if (ReadU16(Stream, count)) {
      const String stops = PptTabStopsCss(Stream, count);
      if (!stops.empty()) Style.SetValue(u"tab-stops", stops);
    }
  }
  if (masks & 0x10000) {
    uint16_t fontAlign = 0;
    ReadU16(Stream, fontAlign);
  }
  if (masks & 0xE0000) {
    uint16_t wrap = 0;
    if (ReadU16(Stream, wrap) && (masks & 0x40000) && !(wrap & 0x2)) Style.SetValue(u"word-break", u"break-word");
  }
  if (masks & 0x200000) {
    uint16_t direction = 0;
    if (ReadU16(Stream, direction) && direction == 1) Style.SetValue(u"direction", u"rtl");
  }
}

void ReadTextPFException(platform::TStream& Stream, const TPPTTextInfoContainer& TextInfo, String& Bullet,
                         TCSSStyleSet& Style, int8_t* HasBullet) {
  ReadPptParagraphException(
      Stream, [&TextInfo](int32_t Index) { return TextInfo.FontName(Index); }, TPptIndentRule::irFromLeftMargin,
      Bullet, Style, HasBullet);
}

void ReadTextCFException(platform::TStream& Stream, int32_t& Color, int32_t& Font, TCSSStyleSet& Style) {
  uint32_t masks = 0;
  ReadU32(Stream, masks);
  if (masks & 0x3EB7) {
    uint16_t bits = 0;
    if (ReadU16(Stream, bits)) {
      // A bit the mask makes valid says "off" as well as "on": declared, the "off" keeps
      // a master's bold or italic from filling in what the text turned off.
      if (masks & 0x1) Style.SetValue(u"font-weight", (bits & 0x1) ? u"bold" : u"normal");
      if (masks & 0x2) Style.SetValue(u"font-style", (bits & 0x2) ? u"italic" : u"normal");
      if (masks & 0x4) Style.SetValue(u"text-decoration", (bits & 0x4) ? u"underline" : u"none");
      if (masks & 0x10) Style.SetValue(u"text-shadow", (bits & 0x10) ? u"2px 2px 2px #555" : u"none");
    }
  }
  if (masks & 0x10000) {
    uint16_t font = 0;
    if (ReadU16(Stream, font)) Font = font;
  }
  for (uint32_t unusedFont : {0x200000u, 0x400000u, 0x800000u}) {
    uint16_t index = 0;
    if (masks & unusedFont) ReadU16(Stream, index);
  }
  if (masks & 0x20000) {
    uint16_t size = 0;
    if (ReadU16(Stream, size)) Style.SetValue(u"font-size", Decimal(size) + u"pt");
  }
  if (masks & 0x40000) {
    uint32_t colour = 0;
    // A stored 0 (scheme colour 0, black) must not read as "no colour".
    if (ReadU32(Stream, colour)) Color = colour == 0 ? -1 : static_cast<int32_t>(colour);
  }
  if (masks & 0x80000) {
    int16_t position = 0;
    if (ReadI16(Stream, position) && position != 0) {
      Style.SetValue(u"vertical-align", position < 0 ? u"sub" : u"super");
      Style.SetValue(u"font-size", u"0.8em");
    }
  }
  // Deliberately read past the position: the later optional fields (pp10ext,
  // newEAFontRef, csFontRef, pp11ext of [MS-PPT] 2.9.14 to 2.9.17) are dropped, so that
  // whatever follows the exception is read from its own place.
  uint32_t dropped4 = 0;
  uint16_t dropped2 = 0;
  if (masks & 0x100000) ReadU32(Stream, dropped4);
  if (masks & 0x1000000) ReadU16(Stream, dropped2);
  if (masks & 0x2000000) ReadU16(Stream, dropped2);
  if (masks & 0x4000000) ReadU32(Stream, dropped4);
}

String PptTabStopsCss(platform::TStream& Stream, int32_t Count) {
  String css;
  uint16_t previous = 0;
  for (int32_t i = 0; i < Count; ++i) {
    int16_t position = 0;
    uint16_t type = 0;
    if (!ReadI16(Stream, position) || !ReadU16(Stream, type)) break;
    if (position < 0) continue;
    if (type > 3) type = 0;
    static constexpr const char16_t* kTypes[] = {u"left ", u"center ", u"right ", u"decimal "};
    if (type != 0 || previous != 0) css += kTypes[type];
    previous = type;
    css += Decimal(MasterToPx(position)) + u"px ";
  }
  return css;
}

void CopyStyleLevels(const TStyleTypeLevelArray& Source, TStyleTypeLevelArray& Destination) {
  Destination = Source;
}

void InheritStyleLevels(TStyleTypeLevelArray& Levels, int32_t From, int32_t To) {
  if (From < 0 || To < 0 || From >= static_cast<int32_t>(Levels.size())) return;
  if (To >= static_cast<int32_t>(Levels.size())) Levels.resize(static_cast<size_t>(To) + 1);
  const TOfficeTextRuns from = Levels[static_cast<size_t>(From)];
  TOfficeTextRuns& to = Levels[static_cast<size_t>(To)];
  if (to.size() < from.size()) to.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    to[i].Style.MergeMissing(from[i].Style);
    if (to[i].Color == 0) to[i].Color = from[i].Color;
    // A level that says whether it has a bullet keeps its say, markup included.
    if (to[i].HasBullet == -1) {
      to[i].HasBullet = from[i].HasBullet;
      if (to[i].Text.empty()) to[i].Text = from[i].Text;
    }
    if (to[i].Font == 0 || to[i].Font == kPptRunFontNotGiven) to[i].Font = from[i].Font;
  }
}

void MergeCharRunStyle(TOfficeTextRun& Run, const TOfficeTextRun& From) {
  Run.Style.MergeMissing(From.Style);
  if (Run.Color == 0 && From.Color != 0) Run.Color = From.Color;
  if (Run.Text.empty()) Run.Text = From.Text;
  if (Run.Font == kPptRunFontNotGiven) Run.Font = From.Font;
}

const TOfficeTextRun* StyleLevel(const TStyleTypeLevelArray& Levels, int32_t Type, int32_t Level) {
  if (Type < 0 || Level < 0 || Type >= static_cast<int32_t>(Levels.size())) return nullptr;
  const TOfficeTextRuns& levels = Levels[static_cast<size_t>(Type)];
  return Level < static_cast<int32_t>(levels.size()) ? &levels[static_cast<size_t>(Level)] : nullptr;
}

void TPPTTextInfoContainer::ReadEnvironment(platform::TStream& Stream, int64_t Length) {
  const int64_t end = Stream.Position() + std::max<int64_t>(Length, 0);
  TOfficeArtRecordHeader h;
  while (Stream.Position() < end) {
    if (!ReadOfficeArtRecordHeader(Stream, end, h)) break;
    switch (h.RecType) {
      case kFontCollection: {
        TOfficeArtRecordHeader child;
        while (Stream.Position() < h.End) {
          if (!ReadOfficeArtRecordHeader(Stream, h.End, child)) break;
          if (child.RecType != kFontEmbedDataBlob) {
            Fonts.emplace_back();
            // Refused as the format asks, but saying why: the bare "Assertion failure" named nothing.
            if (child.RecType != kFontEntityAtom)
              throw EHtOfficeFileCorrupted(u"The presentation's font collection is damaged: a record of type 0x" +
                                           HexDigits(child.RecType) + u" at offset " +
                                           Decimal(child.Start - 8) +
                                           u" stands where a font entry belongs");
            Fonts.back() = ReadOfficeArtBytes(Stream, std::min<int64_t>(kFontEntrySize, child.End - child.Start));
          }
          SkipToEnd(Stream, child.End);
        }
        break;
      }
      case kTextMasterStyleAtom:
        ReadTextMasterStyle(Stream, h.End - h.Start, h.Instance(), h.Instance() >= 5);
        break;
      case kTextCharFormatExceptionAtom:
        ReadDefaultCharStyle(Stream, h.End - h.Start);
        break;
      default:
        break;
    }
    SkipToEnd(Stream, h.End);
  }
}

void TPPTTextInfoContainer::ReadTextMasterStyle(platform::TStream& Stream, int64_t Length, int32_t Type,
                                                bool LevelsCarryNumber) {
  const int64_t end = Stream.Position() + std::max<int64_t>(Length, 0);
  uint16_t count = 0;
  // The arrays grow only for the format's text types and levels.
  if (Type >= 0 && Type <= kPptMaxTextType && ReadU16(Stream, count) && count <= kPptMaxLevels) {
    // A character level names no font until its exception gives one (font 0 included).
    TOfficeTextRun noFont;
    noFont.Font = kPptRunFontNotGiven;
    for (TStyleTypeLevelArray* levels : {&ParagraphLevels, &CharacterLevels}) {
      if (levels->size() < static_cast<size_t>(Type) + 1) levels->resize(static_cast<size_t>(Type) + 1);
      TOfficeTextRuns& type = (*levels)[static_cast<size_t>(Type)];
      if (type.size() < count) type.resize(count, levels == &CharacterLevels ? noFont : TOfficeTextRun());
    }
    for (uint16_t i = 0; i < count && Stream.Position() < end; ++i) {
      if (LevelsCarryNumber) {
        uint16_t number = 0;
        ReadU16(Stream, number);
      }
      TCSSStyleSet paragraph;
      String bullet;
      int8_t hasBullet = -1;
      ReadTextPFException(Stream, *this, bullet, paragraph, &hasBullet);
      TOfficeTextRun& style = ParagraphLevels[static_cast<size_t>(Type)][i];
      style.Style.Merge(paragraph);
      // The level's bullet is the default of the paragraphs that do not set their own:
      // without it, body text set in a master's bulleted style shows no bullets. A level
      // that does not say whether it has one keeps its look for the level that does.
      if (hasBullet != -1) style.HasBullet = hasBullet;
      if (hasBullet != 0 && !bullet.empty()) style.Text = bullet;
      if (hasBullet == 0) style.Text.clear();
      TCSSStyleSet character;
      int32_t colour = 0, font = -1;
      ReadTextCFException(Stream, colour, font, character);
      TOfficeTextRun& level = CharacterLevels[static_cast<size_t>(Type)][i];
      level.Style.Merge(character);
      if (colour != 0) level.Color = colour;
      if (font != -1) level.Font = font;
    }
  }
  SkipToEnd(Stream, end);
}

void TPPTTextInfoContainer::ReadDefaultCharStyle(platform::TStream& Stream, int64_t Length) {
  const int64_t end = Stream.Position() + std::max<int64_t>(Length, 0);
  DefaultCharStyle.Clear();
  int32_t colour = 0, font = 0;
  ReadTextCFException(Stream, colour, font, DefaultCharStyle);
  SkipToEnd(Stream, end);
}

String TPPTTextInfoContainer::FontName(int32_t Index) const {
  if (Index < 0 || Index >= static_cast<int32_t>(Fonts.size())) return u"Arial";
  const std::vector<uint8_t>& entry = Fonts[static_cast<size_t>(Index)];
  String name;
  for (size_t i = 0; i < kFaceNameUnits && 2 * i + 1 < entry.size(); ++i) {
    const char16_t c = static_cast<char16_t>(entry[2 * i] | entry[2 * i + 1] << 8);
    if (c == 0) break;
    name += c;
  }
  return name;
}

}  // namespace vyk
