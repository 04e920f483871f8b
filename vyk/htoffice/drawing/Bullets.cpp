// DrawingML bullets and numbering (ECMA-376 Part 1, 21.1.2.4) and symbol-font text.
#include "vyk/htoffice/drawing/Bullets.h"

#include <string>

#include "platform/text/Coverage.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/SymbolFontUnicode.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Letter labels longer than this (a start of millions) are written as numbers.
constexpr int32_t kMaxLetterLabel = 64;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t WholeOrZero(const THtXMLNode* Node, std::u16string_view Name) {
  int32_t value = 0;
  if (!HtTryStrToInt(Node->GetAttribute(Name), value)) return 0;
  return value;
}

const THtXMLNode* ChildNode(const THtXMLNode* Node, int32_t I) { return static_cast<const THtXMLNode*>(Node->GetNode(I)); }

// One level-properties node's say on the groups not yet settled.
void ScanBullet(const THtXMLNode* Props, TPptxBullet& B, bool& Kind, bool& Font, bool& Color, bool& Size) {
  // The first element found for a group settles it, and later calls with the same flags cannot
  // change it. Callers must therefore pass the nearest properties first. A null Props settles
  // nothing.
  for (int32_t i = 0; Props && i < Props->Count(); ++i) {
    const THtXMLNode* c = ChildNode(Props, i);
    const String& tag = c->Tag();
    if (!Kind && tag == u"a:buNone") {
      // An explicit "no bullet" settles the kind as well, so a bullet from an outer level does not
      // come through.
      Kind = true;
      B.Kind = 0;
    } else if (!Kind && tag == u"a:buChar") {
      Kind = true;
      B.Kind = 1;
      B.Char = c->GetAttribute(u"char");
    } else if (!Kind && tag == u"a:buAutoNum") {
      Kind = true;
      B.Kind = 2;
      B.AutoNumType = c->GetAttribute(u"type");
      // Without startAt the default of TPptxBullet stays; a value that is unreadable or below 1
      // becomes 1.
      if (!c->GetAttribute(u"startAt").empty()) B.StartAt = std::max(1, WholeOrZero(c, u"startAt"));
    } else if (!Kind && tag == u"a:buBlip") {
      Kind = true;
      B.Kind = 3;
    } else if (!Font && (tag == u"a:buFont" || tag == u"a:buFontTx")) {
      Font = true;
      // a:buFontTx settles the font but leaves FontNode unset, which stops the search without
      // naming a font. The colour and size groups treat their Tx elements the same way.
      if (tag == u"a:buFont") B.FontNode = c;
    } else if (!Color && (tag == u"a:buClr" || tag == u"a:buClrTx")) {
      Color = true;
      if (tag == u"a:buClr") B.ColorNode = c;
    } else if (!Size && (tag == u"a:buSzPct" || tag == u"a:buSzPts" || tag == u"a:buSzTx")) {
      Size = true;
      if (tag == u"a:buSzPct") B.SizePct = WholeOrZero(c, u"val");
      if (tag == u"a:buSzPts") B.SizePts = WholeOrZero(c, u"val");
    }
  }
}

}  // namespace

// The paragraph's own properties go first, then the chain from entry 0 upwards, so each of the
// four groups is inherited separately: the character may come from the paragraph and its colour
// from a chain entry.
void ReadBullet(const THtXMLNode* PPr, const TLevelStyleChain& Chain, TPptxBullet& Bullet) {
  Bullet = TPptxBullet();
  bool kind = false, font = false, color = false, size = false;
  ScanBullet(PPr, Bullet, kind, font, color, size);
  for (int32_t i = 0; i < Chain.Count; ++i) ScanBullet(Chain.Entries[i], Bullet, kind, font, color, size);
}

// Only text in runs and fields, or in a14:m, counts as content. A paragraph holding nothing but
// other elements is empty, and so is a null one.
bool ParagraphIsEmpty(const THtXMLNode* Paragraph) {
  for (int32_t i = 0; Paragraph && i < Paragraph->Count(); ++i) {
    // The text reader is not const; reading changes nothing.
    auto* c = const_cast<THtXMLNode*>(ChildNode(Paragraph, i));
    if (c->Tag() == u"a:r" || c->Tag() == u"a:fld") {
      if (THtXMLNode* t = c->NodebyName(u"a:t"); t && !t->TextContent().empty()) return false;
    } else if (c->Tag() == u"a14:m" && !c->TextContent().empty()) {
      return false;
    }
  }
  return true;
}

int32_t AutoNumberIndex(const TPPTXShape* Shape, const THtXMLNode* Paragraph, int32_t Level, const TPptxBullet& Bullet,
                        TAutoNumberCache* Cache) {
  // The number is the start value plus one for each earlier paragraph that belongs to the same
  // run. A paragraph without a parent, or not found in it, gets the start value.
  int32_t result = Bullet.StartAt;
  const THtXMLNode* body = Paragraph ? Paragraph->XMLParent() : nullptr;
  if (!body) return result;
  // The cache serves one text body at a time; positions from another body would be meaningless
  // here.
  if (Cache && Cache->Body != body) {
    *Cache = TAutoNumberCache();
    Cache->Body = body;
  }
  const int32_t count = body->Count();
  int32_t pos = -1;
  // Paragraphs are numbered in order: look on from the last one first.
  if (Cache)
    for (int32_t i = Cache->LastPosition + 1; i < count && pos < 0; ++i)
      if (body->GetNode(i) == Paragraph) pos = i;
  // Reached without a cache, or when the paragraph lies at or before the last position, as when
  // paragraphs are asked for out of order.
  for (int32_t i = 0; i < count && pos < 0; ++i)
    if (body->GetNode(i) == Paragraph) pos = i;
  if (pos < 0) return result;
  if (Cache) Cache->LastPosition = pos;
  const int32_t level = std::clamp(Level, 0, TAutoNumberCache::kLevels - 1);
  // Every paragraph of this body at this level has the same chain.
  TLevelStyleChain chain;
  bool chainBuilt = false;
  // Walks back over the siblings: deeper paragraphs are stepped over, a shallower one ends the
  // run. The numbering of a level thus restarts after its parent level appears again.
  for (int32_t j = pos - 1; j >= 0; --j) {
    const THtXMLNode* sibling = ChildNode(body, j);
    if (sibling->Tag() != u"a:p") continue;
    const int32_t other = ParagraphLevel(sibling);
    if (other > Level) continue;
    if (other < Level) break;
    // The numbered paragraph at j already knows its count, so the walk can stop. With a start of
    // 3, a cached 5 and nothing counted since, the result is 3 + 5 - 3 + 1 = 6. A different type
    // or start ends the run and adds nothing.
    if (Cache && Cache->Known[level] && Cache->Position[level] == j) {
      if (Cache->Type[level] == Bullet.AutoNumType && Cache->StartAt[level] == Bullet.StartAt)
        result += Cache->Number[level] - Bullet.StartAt + 1;
      break;
    }
    // Empty paragraphs take no number and do not interrupt the run either.
    if (ParagraphIsEmpty(sibling)) continue;
    if (!chainBuilt) {
      LevelStyleChain(Shape, sibling, Level, true, chain);
      chainBuilt = true;
    }
    TPptxBullet earlier;
    ReadBullet(sibling->NodebyName(u"a:pPr"), chain, earlier);
    // Any other bullet, scheme or start value at this level ends the run.
    if (earlier.Kind != 2 || earlier.AutoNumType != Bullet.AutoNumType || earlier.StartAt != Bullet.StartAt) break;
    ++result;
  }
  // Empty paragraphs are not stored, since the next one would count on from a number that the walk
  // above would never have given them.
  if (Cache && Bullet.Kind == 2 && !ParagraphIsEmpty(Paragraph)) {
    Cache->Known[level] = true;
    Cache->Position[level] = pos;
    Cache->Number[level] = result;
    Cache->Type[level] = Bullet.AutoNumType;
    Cache->StartAt[level] = Bullet.StartAt;
  }
  return result;
}

String IntToRoman(int32_t N) {
  // Outside 1 to 3999 the number is written in decimal digits.
  if (N < 1 || N > 3999) return Decimal(N);
  static constexpr std::pair<int32_t, std::u16string_view> kPairs[] = {
      {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
      {40, u"XL"},  {10, u"X"},   {9, u"IX"},  {5, u"V"},    {4, u"IV"},  {1, u"I"}};
  String out;
  // The pairs must stay in descending order with the subtractive forms among them: 1994 takes M,
  // CM, XC and IV in turn.
  for (const auto& [value, text] : kPairs)
    for (; N >= value; N -= value) out += text;
  return out;
}

String FormatAutoNumber(const String& Scheme, int32_t N) {
  const std::u16string_view head = std::u16string_view(Scheme).substr(0, 7);
  String number;
  // Letters repeat rather than combine: 26 is "z", 27 "aa", 28 "bb". The 64-letter limit is
  // reached at 1664; from 1665 on the label falls through to decimal digits.
  if ((head == u"alphaLc" || head == u"alphaUc") && N >= 1 && (N - 1) / 26 + 1 <= kMaxLetterLabel) {
    const char16_t letter = char16_t((head == u"alphaUc" ? u'A' : u'a') + (N - 1) % 26);
    number.assign(size_t((N - 1) / 26 + 1), letter);
  } else if (head == u"romanLc") {
    number = platform::LowerCase(IntToRoman(N));
  } else if (head == u"romanUc") {
    number = IntToRoman(N);
  } else if (Scheme == u"circleNumWdBlackPlain" && N >= 1 && N <= 10) {
    // U+2776 to U+277F are the black circled 1 to 10. From 11 to 20 this scheme falls to the next
    // branch and gets the white circled numbers, U+2460 to U+2473.
    number = String(1, char16_t(0x2775 + N));
  } else if (Scheme.starts_with(u"circleNum") && N >= 1 && N <= 20) {
    number = String(1, char16_t(0x245F + N));
  } else {
    number = Decimal(N);
  }
  // The punctuation comes from the scheme's name, whichever branch made the number: 3 in
  // "alphaLcParenR" gives "c)".
  if (Scheme.find(u"ParenBoth") != String::npos) return u"(" + number + u")";
  if (Scheme.find(u"ParenR") != String::npos) return number + u")";
  if (Scheme.find(u"Period") != String::npos) return number + u".";
  if (Scheme.find(u"Minus") != String::npos) return number + u"-";
  return number;
}

bool IsSymbolFont(const THtXMLNode* FontNode) {
  if (!FontNode) return false;
  // The symbol charset is enough whatever the typeface; the names below catch fonts that do not
  // declare it.
  if (FontNode->GetAttribute(u"charset") == u"2") return true;
  const String face = platform::LowerCase(FontNode->GetAttribute(u"typeface"));
  return face == u"wingdings" || face == u"wingdings 2" || face == u"wingdings 3" || face == u"webdings" ||
         face == u"symbol";
}

String SymbolCharsToEntities(const String& Text, const String& Typeface, bool& Special) {
  Special = false;
  const String face = platform::LowerCase(Typeface);
  const bool wingdings = face == u"wingdings";
  const bool unmapped = face == u"wingdings 2" || face == u"wingdings 3" || face == u"webdings";
  String out;
  for (char16_t v : Text) {
    // 0 stands for "no known character" and becomes a bullet below. Private-use characters lose
    // their 0xF000 offset before the lookup, so 0xF0B7 is looked up as 0xB7. Other characters
    // above 0xFF pass unchanged, except in Wingdings, where they count as unknown.
    uint32_t u;
    if (unmapped)
      u = 0;
    else if (!IsSymbolPUA(v) && v > 0xFF)
      u = wingdings ? 0 : v;
    else
      u = SymbolFontUnicode(wingdings ? u"wingdings" : u"symbol", IsSymbolPUA(v) ? char16_t(v - 0xF000) : v);
    // Control characters and symbol codes still in the private-use range would show nothing useful
    // in an ordinary font, so they become U+2022.
    if (u <= 0x1F || (u >= 0x7F && u <= 0x9F) || (u >= 0xF000 && u <= 0xF0FF)) u = 0x2022;
    // A bullet is text in its colour: a character whose default is emoji presentation
    // (Wingdings' round bullet, U+26AB) becomes its text twin, or else asks for text,
    // or a colour face draws it black.
    u = TextBulletCharacter(u);
    // One character that needs a face other than Arial sets the flag for the whole text.
    if (SymbolUnicodeFace(u) != u"Arial") Special = true;
    out += u"&#" + Decimal(u) + u";";
    // U+FE0E asks for text presentation of the character before it, so it must follow directly.
    if (u <= 0xFFFF && platform::text::IsEmojiCluster(std::u16string(1, char16_t(u)))) out += u"&#65038;";
  }
  return out;
}

String SymbolRunHTML(const String& Text, const THtXMLNode* Symbol) {
  String face = Symbol ? Symbol->GetAttribute(u"typeface") : String();
  // The face goes between single quotes inside a double-quoted attribute, so its own quotes are
  // dropped first.
  std::erase_if(face, [](char16_t C) { return C == u'\'' || C == u'"'; });
  face = HtTrim(face);
  // A leading "+" refers to a theme font and names no real face. Such text, and text in ordinary
  // fonts, is only encoded.
  if (face.empty() || face.starts_with(u"+") || !IsSymbolFont(Symbol)) return HtEncodeEntities(Text);
  const String span = u"<span style=\"font-family:'" + HtEncodeEntities(CssEscapeFontFamily(face, false)) + u"'\">";
  String out;
  size_t i = 0;
  // Splits the text into stretches of private-use and other characters, and only the former get
  // the symbol font. Each stretch holds at least the character at i, so the loop advances.
  while (i < Text.size()) {
    const bool pua = IsSymbolPUA(Text[i]);
    size_t end = i;
    while (end < Text.size() && IsSymbolPUA(Text[end]) == pua) ++end;
    const String stretch = HtEncodeEntities(Text.substr(i, end - i));
    out += pua ? span + stretch + u"</span>" : stretch;
    i = end;
  }
  return out;
}

}  // namespace vyk
