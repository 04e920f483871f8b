/*
 * Turns text from a PDF into strings and markup fit for the HTML output, and serves page HTML and
 * image bytes by name. Text strings are decoded by their byte order mark, or through
 * PDFDocEncoding when they have none. Rich text is parsed into nodes and written anew from short
 * lists of permitted tags, style properties and characters, so nothing of the source markup is
 * copied unchecked. The document's own methods at the end use the same decoders but differ in how
 * they treat NUL characters.
 */
#include "vyk/htoffice/pdf/PDFTextStrings.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <array>
#include <span>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htmlpars/LinkTargets.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFImage.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

// One value for each thread, so documents read on different threads do not share a limit. Zero or
// less means no limit, as EarlyStopLimit reports it.
thread_local int64_t PdfEarlyStopLimit = 0;

namespace {

bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

// Only A to Z change, so a character such as the Kelvin sign, which Unicode lowers to k, cannot
// turn a foreign name into one of the listed ones.
String AsciiLowered(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

// Without the characters at or below the blank at either end.
std::u16string_view Trimmed(std::u16string_view Text) {
  while (!Text.empty() && Text.front() <= u' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() <= u' ') Text.remove_suffix(1);
  return Text;
}

bool StartsWithByteOrderMark(std::span<const uint8_t> Bytes) {
  return Bytes.size() >= 2 && Bytes[0] == 0xFE && Bytes[1] == 0xFF;
}

// PDFDocEncoding's characters by byte, read once from the program's table of them
// (the rows of "PDFDOCENCODING", a tab and the hexadecimal value in each), as the glyph
// tables read it: those come with the whole glyph list, which a file whose fonts need
// no glyph names should not load for its title.
const std::array<char16_t, 256>& PdfDocCharacters() {
  // Built on the first call and shared from then on; C++ guarantees that concurrent first calls
  // build it once.
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    // Each byte stands for itself at first, which is what remains for bytes the table has no row
    // for.
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char16_t>(i);
    const std::span<const uint8_t> bytes = platform::LoadResource("PDFDOCENCODING");
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t row = 0;
    while (!text.empty() && row < t.size()) {
      const size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      // A line without a tab is skipped and takes no row number, since the place in the table
      // comes from counting rows and not from what stands before the tab.
      if (const size_t tab = line.find('\t'); tab != std::string_view::npos) {
        uint32_t v = 0;
        // Reading stops at the first character that is no hexadecimal digit, so a CR at the line's
        // end does no harm: 20AC gives 0x20, 0x20A and then 0x20AC.
        for (const char c : line.substr(tab + 1)) {
          const bool digit = c >= '0' && c <= '9', letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'f';
          if (!digit && !letter) break;
          v = v * 16 + static_cast<uint32_t>(digit ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        t[row++] = static_cast<char16_t>(v);
      }
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    return t;
  }();
  return table;
}

// One character per byte through PDFDocEncoding (ISO 32000-1, Annex D).
String PdfDocText(const THtBytes& Bytes) {
  const std::array<char16_t, 256>& characters = PdfDocCharacters();
  String out;
  out.reserve(Bytes.size());
  for (const uint8_t b : Bytes) out += characters[b];
  return out;
}

// --- rich text ---

constexpr std::u16string_view kAllowedProperties[] = {
    u"color",       u"font",       u"font-family", u"font-size",      u"font-stretch",
    u"font-style",  u"font-weight", u"line-height", u"margin",        u"margin-left",
    u"text-align",  u"text-decoration", u"text-indent", u"vertical-align"};
// These tags are written again, with dir and style as their only attributes.
constexpr std::u16string_view kKeptTags[] = {u"p", u"span", u"br", u"b", u"i", u"u"};
// These go with all they contain. A tag in neither list loses only itself: its children are still
// written.
constexpr std::u16string_view kDroppedTags[] = {
    u"script",   u"style",  u"head",    u"title",    u"template", u"noscript", u"noembed",
    u"noframes", u"iframe", u"frame",   u"frameset", u"object",   u"embed",    u"applet",
    u"svg",      u"math",   u"select",  u"option",   u"optgroup", u"datalist", u"button",
    u"canvas",   u"audio",  u"video",   u"textarea", u"xmp",      u"plaintext", u"listing"};
constexpr std::u16string_view kXhtmlNamespace = u"http://www.w3.org/1999/xhtml";

// The comparison is exact, so callers lower the case of the text first.
template <size_t N>
bool IsOneOf(std::u16string_view Text, const std::u16string_view (&List)[N]) {
  for (std::u16string_view item : List)
    if (item == Text) return true;
  return false;
}

bool IsSafeStyleCharacter(UChar32 C) {
  if (C < 0x80)
    return C == ' ' || C == '#' || C == '%' || C == '\'' || C == '+' || C == ',' || C == '-' || C == '.' ||
           C == '_' || IsDigit(static_cast<char16_t>(C)) || IsAsciiLetter(static_cast<char16_t>(C));
  // The no-break space is a separator by its Unicode category and would be refused below.
  if (C == 0xA0) return true;
  // Letters, marks and digits of any script pass, so that font names in other scripts are kept.
  switch (u_charType(C)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
      return true;
    default:
      return false;
  }
}

// No parentheses, slashes, colons or quotation marks: a value can open no url(), no
// expression and no second declaration.
bool IsSafeStyleValue(std::u16string_view Value) {
  if (Value.empty() || Value.size() > kRichTextMaxValueLength) return false;
  int32_t apostrophes = 0;
  const int32_t length = static_cast<int32_t>(Value.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // Joins a surrogate pair into one code point, so a surrogate seen after it stands alone and
    // makes the value unfit.
    U16_NEXT(Value.data(), i, length, c);
    if (U_IS_SURROGATE(c) || !IsSafeStyleCharacter(c)) return false;
    if (c == '\'') ++apostrophes;
  }
  // An odd count would leave a quoted name open and let it swallow the declarations after it.
  return apostrophes % 2 == 0;
}

// Rebuilds the style from the declarations that pass: "Color: #ff0000; position:fixed;
// font-size:12pt" becomes "color:#ff0000;font-size:12pt". A refused declaration is left out whole,
// and the others stay.
String FilteredStyle(std::u16string_view Style) {
  String out;
  int32_t kept = 0;
  // Only kept declarations count towards the limit; refused ones do not use it up.
  while (!Style.empty() && kept < kRichTextMaxDeclarations) {
    const size_t semicolon = Style.find(u';');
    const std::u16string_view declaration = Style.substr(0, semicolon);
    Style = semicolon == std::u16string_view::npos ? std::u16string_view() : Style.substr(semicolon + 1);
    // The name ends at the first colon. A second one falls into the value, which is then refused.
    const size_t colon = declaration.find(u':');
    if (colon == std::u16string_view::npos) continue;
    const String name = AsciiLowered(Trimmed(declaration.substr(0, colon)));
    const std::u16string_view value = Trimmed(declaration.substr(colon + 1));
    if (!IsOneOf(name, kAllowedProperties) || !IsSafeStyleValue(value)) continue;
    if (kept++) out += u';';
    out += name;
    out += u':';
    out += value;
  }
  return out;
}

// "ltr" or "rtl" from a dir attribute, else empty.
String Direction(const THtNode& Node) {
  const String dir = AsciiLowered(Trimmed(Node.GetAttribute(u"dir")));
  return dir == u"ltr" || dir == u"rtl" ? dir : String();
}

void WriteRichChildren(const THtNode& Parent, int32_t Depth, TFastString& Out) {
  // The body's children are at depth 1. Below the limit the whole subtree is left out, its text
  // included, which bounds the recursion for deeply nested input.
  if (Depth > kRichTextMaxDepth) return;
  for (int32_t i = 0; i < Parent.Count(); ++i) {
    const THtNode& child = *Parent.ChildNodes(i);
    const bool tagged = !child.Tag().empty();
    if (child.TagType == htComment || child.TagType == htDirective) continue;
    // Text comes as nodes without a tag (their content decoded), or as CDATA.
    if (child.TagType == htCData || !tagged) {
      // The content is plain text by now, so it is encoded again: a "<b>" inside CDATA must show
      // as characters and not become a tag.
      Out.Add(HtEncodeEntities(child.Content()));
      continue;
    }
    const String tag = AsciiLowered(child.Tag());
    if (IsOneOf(tag, kKeptTags)) {
      Out.AddChar(u'<').Add(tag);
      if (const String dir = Direction(child); !dir.empty()) Out.Add(u" dir=\"").Add(dir).AddChar(u'"');
      if (const String style = FilteredStyle(child.GetAttribute(u"style")); !style.empty())
        Out.Add(u" style=\"").Add(HtEscapeHTML(style)).AddChar(u'"');
      // Written closed at once; anything the parser put inside it is not visited.
      if (tag == u"br") {
        Out.Add(u"/>");
        continue;
      }
      Out.AddChar(u'>');
      WriteRichChildren(child, Depth + 1, Out);
      Out.Add(u"</").Add(tag).AddChar(u'>');
      continue;
    }
    // The prefix is cut off so that "svg:script" is dropped like "script". The kept tags were
    // compared with the full name, so "x:p" loses its tag and keeps its content.
    const size_t colon = tag.rfind(u':');
    const std::u16string_view local = colon == String::npos ? std::u16string_view(tag) : std::u16string_view(tag).substr(colon + 1);
    if (IsOneOf(local, kDroppedTags)) continue;
    // An unwrapped tag still counts as a level, or nesting unknown tags would get round the depth
    // limit.
    WriteRichChildren(child, Depth + 1, Out);
  }
}

}  // namespace

// Expects the bytes after the byte order mark: 00 41 gives "A". An odd last byte is ignored.
String UTF16BEToString(std::span<const uint8_t> Bytes) {
  String text(Bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(uint16_t{Bytes[2 * i]} << 8 | Bytes[2 * i + 1]);
  return text;
}

String EscapeAttribute(const String& Text) { return HtEscapeHTML(Text); }

// One unfit character refuses the whole text: "note 1" gives an empty string and not "note1",
// which could be the name of something else.
String SafeIdentifier(const String& Text) {
  for (char16_t c : Text)
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != u'_' && c != u'-') return {};
  return Text;
}

String FreeTextRichHTML(const String& RichText, double X, double Y) {
  THtmlNode root;
  root.Parse(RichText, true);
  const THtmlNode* body = root.FindNode(u"body");
  // Text without a body gives an empty string, not an empty box.
  if (!body) return {};
  TFastString out(4096);
  out.Add(u"<div class=\" ann xfreetext\"");
  if (const String dir = Direction(*body); !dir.empty()) out.Add(u" dir=\"").Add(dir).AddChar(u'"');
  out.Add(u" style=\"position:absolute;left:").Add(static_cast<int64_t>(HtRoundHalfEven(X)));
  out.Add(u"px;top:").Add(static_cast<int64_t>(HtRoundHalfEven(Y))).Add(u"px;");
  // The body's own style follows the placement. The permitted properties do not include position,
  // left or top, so it cannot override them.
  out.Add(HtEscapeHTML(FilteredStyle(body->GetAttribute(u"style")))).AddChar(u'"');
  // The constant is written and not the attribute's text; any other namespace is left out.
  if (Trimmed(body->GetAttribute(u"xmlns")) == kXhtmlNamespace) out.Add(u" xmlns=\"").Add(kXhtmlNamespace).AddChar(u'"');
  out.AddChar(u'>');
  WriteRichChildren(*body, 1, out);
  out.Add(u"</div>");
  return out.AsString();
}

// Through the readers' one link filter.
String SafeHref(const String& Target) { return HtIsSafeLinkTarget(Target) ? HtEscapeHTML(Target) : String(); }

// --- the document's text strings and pictures ---

String DecodePdfTextString(std::span<const uint8_t> Bytes) {
  // The marks decide: FE FF means UTF-16BE and EF BB BF means UTF-8, and neither mark is part of
  // the text. Everything else is read byte by byte through PDFDocEncoding.
  String text;
  if (StartsWithByteOrderMark(Bytes)) {
    text = UTF16BEToString(Bytes.subspan(2));
  } else if (Bytes.size() >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) {
    const auto rest = Bytes.subspan(3);
    text = platform::Utf8ToString(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  } else {
    text = PdfDocText(THtBytes(Bytes.begin(), Bytes.end()));
  }
  // NUL becomes a blank, and the noncharacters become U+FFFD; U+FFFE and U+FFFF, for example, are
  // not allowed in XML.
  for (char16_t& c : text) {
    if (c == 0)
      c = u' ';
    else if ((c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF)
      c = 0xFFFD;
  }
  return text;
}

bool IsBlankText(const String& Text) {
  // Empty text is not blank: the answer is true only for text that has characters, none of which
  // shows.
  if (Text.empty()) return false;
  for (const char16_t c : Text) {
    // Besides the usual spaces this takes in characters that draw nothing, such as the soft
    // hyphen, zero-width and direction marks, Hangul fillers and variation selectors.
    const bool blank = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0xAD || c == 0x34F ||
                       c == 0x61C || c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x17B4 || c == 0x17B5 ||
                       (c >= 0x180B && c <= 0x180E) || (c >= 0x2000 && c <= 0x200F) ||
                       (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 ||
                       c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0;
    if (!blank) return false;
  }
  return true;
}

// Unlike DecodePdfTextString, this knows no UTF-8 mark and leaves noncharacters in place.
String TPDFDocument::TextOfBytes(std::span<const uint8_t> Bytes) {
  String text = StartsWithByteOrderMark(Bytes) ? UTF16BEToString(Bytes.subspan(2)) : PdfDocText(THtBytes(Bytes.begin(), Bytes.end()));
  for (char16_t& c : text)
    if (c == 0) c = u' ';
  return text;
}

String TPDFDocument::TextOfString(TPDFObject* Object, uint32_t ObjNum, uint32_t GenNum) {
  if (!Object) return {};
  if (Object->Kind() == TPDFKind::String || Object->Kind() == TPDFKind::HexString) {
    // The generation is part of the key too (ISO 32000-1, 7.6.2).
    Object->FObjNum = ObjNum;
    Object->FGenNum = GenNum;
    // Read only after the object and generation numbers are set, because they belong to the key
    // the bytes are decrypted with.
    const std::span<const uint8_t> bytes = Object->AsBytes();
    if (Object->Kind() == TPDFKind::HexString) return TextOfBytes(bytes);
    // A literal string keeps its NUL characters.
    return StartsWithByteOrderMark(bytes) ? UTF16BEToString(bytes.subspan(2)) : PdfDocText(THtBytes(bytes.begin(), bytes.end()));
  }
  // Objects that are not strings give their own text form, one character for each char of it.
  const std::string text = Object->AsString();
  return String(text.begin(), text.end());
}

THtBytes TPDFDocument::GetImage(const String& Name) {
  // "page3.html" asks for page index 3: the digits run from the fourth character to the dot, or to
  // the end without one. Unlike an object number below, digits that do not parse raise an
  // exception.
  if (Name.starts_with(u"page")) {
    const size_t dot = Name.find(u'.', 4);
    const String digits = Name.substr(4, dot == String::npos ? String::npos : dot - 4);
    int32_t index = 0;
    if (!HtTryStrToInt(digits, index)) throw platform::EConvertError(u"'" + digits + u"' is not a valid integer value");
    const String& html = Pages(index)->TrailingHTML[0];
    const std::string utf8 = platform::StringToUtf8(html);
    return THtBytes(utf8.begin(), utf8.end());
  }
  // "12.ff0000" asks for the image in object 12 with the colour ff0000, and "12" alone for opaque
  // black. A number that does not parse, or is negative, becomes 0.
  const size_t dot = Name.find(u'.');
  int32_t number = 0;
  if (!HtTryStrToInt(Name.substr(0, dot), number) || number < 0) number = 0;
  // The six digits name an opaque colour.
  const uint32_t color =
      dot == String::npos ? 0xFF000000u : HtParseColor(std::u16string_view(Name).substr(dot + 1)) | 0xFF000000u;
  auto* indirect = PdfCast<TPDFIndirectObject>(GetObjectByNumber(static_cast<uint32_t>(number)));
  auto* stream = indirect ? PdfCast<TPDFStreamObject>(indirect->Content()) : nullptr;
  // An object that is missing or is no stream gives empty bytes and no exception.
  if (!stream) return {};
  TPDFImage& image = TPDFImage::Of(*stream, nullptr);
  // The colour counts only while the image is not yet prepared; after that its data are returned
  // whatever colour the name gives.
  if (!image.Prepared) image.Prepare(color);
  return image.Data;
}

int64_t TPDFDocument::EarlyStopLimit() { return PdfEarlyStopLimit > 0 ? PdfEarlyStopLimit : 0; }

}  // namespace vyk
