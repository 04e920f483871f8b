// The symbol fonts' names, character maps and spans, the script classes, and the CSS
// escaping of font names.
#include "vyk/htoffice/SymbolFonts.h"

#include <gtest/gtest.h>

#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/SymbolFontUnicode.h"

namespace tests::office {
namespace {

using platform::String;

// The family hook as the PDF export engine's font service would answer it.
class FamilyHook {
 public:
  // Replaces the global hook for the object's lifetime and puts the old one back at the end of the
  // scope, even when an assertion leaves the test early. FSaved is set in the initializer list,
  // before the body overwrites the hook.
  explicit FamilyHook(vyk::THtFamilyKnownProc Proc) : FSaved(vyk::HtFamilyKnown) { vyk::HtFamilyKnown = Proc; }
  ~FamilyHook() { vyk::HtFamilyKnown = FSaved; }
  // A copy would restore the hook a second time, possibly after another object had set its own.
  FamilyHook(const FamilyHook&) = delete;
  FamilyHook& operator=(const FamilyHook&) = delete;

 private:
  vyk::THtFamilyKnownProc FSaved;
};

bool NothingInstalled(std::u16string_view) { return false; }
bool EverythingInstalled(std::u16string_view) { return true; }
// Exact and case-sensitive, so the answer is true only if the hook is asked for the bare family
// name, without quotes or fallbacks.
bool Wingdings2Installed(std::u16string_view F) { return F == u"Wingdings 2"; }

// The two forms are not interchangeable: 0x66 gives U+03C6 but 0xF066 gives U+03D5, so masking off
// the high byte first would break the map. A code without a meaning comes back unchanged, as
// 0xF0FF does, while 0xF031 becomes the plain digit 0x31.
TEST(SymbolFonts, SymbolToUnicodeInBothForms) {
  struct {
    char16_t Code, Expected;
  } const kCases[] = {
      {0xF061, 0x03B1}, {0x61, 0x03B1}, {0x31, 0x31},     {0xF0FF, 0xF0FF}, {0xF031, 0x31},   {0xF066, 0x03D5},
      {0x66, 0x03C6},   {0x27, 0x220D}, {0xF027, 0x220B}, {0xF0A0, 0x20AC}, {0xA0, 0xA0},     {0xF0, 0x20AC},
      {0xF0F0, 0xF0F0}, {0xF3, 0xF3},   {0xF0F3, 0x2320}, {0xA6, 0x00CA},   {0xF080, 0xF080}, {0x80, 0x80},
      {0x1F, 0x1F},     {0x0100, 0x0100}, {0xF01F, 0xF01F}, {0xD8, 0x27A2},
  };
  for (const auto& c : kCases) EXPECT_EQ(vyk::SymbolToUnicode(c.Code), c.Expected) << std::hex << int(c.Code);
}

// Being a symbol font and having a table are separate questions: Symbol and Wingdings are known
// names, yet SymbolFontTable returns null for them. Names match whole and without regard to case,
// so a trailing space is enough to miss.
TEST(SymbolFonts, NamesAndTables) {
  for (const char16_t* name : {u"Symbol", u"SYMBOLMT", u"wingdings", u"Wingdings 2", u"wingdings 3", u"Webdings",
                               u"Marlett", u"Monotype Sorts", u"ZapfDingbats", u"MS Outlook"})
    EXPECT_TRUE(vyk::IsSymbolFontName(name)) << platform::StringToUtf8(name);
  for (const char16_t* name : {u"Arial", u"", u"symbol ", u"Wingdings2"})
    EXPECT_FALSE(vyk::IsSymbolFontName(name)) << platform::StringToUtf8(name);
  // The table lookup accepts a CSS family list: it takes the first family and drops leading blanks
  // and quotes.
  EXPECT_EQ(vyk::SymbolFontTable(u"'Wingdings 2', serif"), vyk::SymbolFontTable(u"Wingdings 2"));
  EXPECT_NE(vyk::SymbolFontTable(u"  \"wingdings 3\""), nullptr);
  EXPECT_NE(vyk::SymbolFontTable(u"Wingdings 3"), vyk::SymbolFontTable(u"Wingdings 2"));
  EXPECT_EQ(vyk::SymbolFontTable(u"Monotype Sorts"), vyk::SymbolFontTable(u"zapfdingbats"));
  EXPECT_EQ(vyk::SymbolFontTable(u"wingdings"), nullptr);
  EXPECT_EQ(vyk::SymbolFontTable(u"Symbol"), nullptr);
  // The tables' counts, and a few entries of each.
  const auto count = [](vyk::TSymbolFontTable T, char32_t Above) {
    // A table has 224 entries, for the codes 0x20 to 0xFF, at index code minus 0x20. Above 0
    // counts the codes that have a meaning; above 0xFFFF counts those that need a surrogate pair
    // in UTF-16.
    size_t n = 0;
    for (int i = 0; i < 224; ++i) n += T[i] > Above;
    return n;
  };
  EXPECT_EQ(count(vyk::SymbolFontTable(u"Wingdings 2"), 0), 217u);
  EXPECT_EQ(count(vyk::SymbolFontTable(u"Wingdings 3"), 0), 208u);
  EXPECT_EQ(count(vyk::SymbolFontTable(u"ZapfDingbats"), 0), 188u);
  EXPECT_EQ(count(vyk::SymbolFontTable(u"Wingdings 2"), 0xFFFF), 144u);
  EXPECT_EQ(count(vyk::SymbolFontTable(u"Wingdings 3"), 0xFFFF), 122u);
  EXPECT_EQ(vyk::SymbolFontTable(u"Wingdings 2")[0x21 - 0x20], 0x1F58Au);
  EXPECT_EQ(vyk::SymbolFontTable(u"Wingdings 2")[0xF9 - 0x20], 0x2042u);
  EXPECT_EQ(vyk::SymbolFontTable(u"Wingdings 3")[0xF0 - 0x20], 0x1F897u);
  EXPECT_EQ(vyk::SymbolFontTable(u"ZapfDingbats")[0x48 - 0x20], 0x2605u);
  // Zero marks a code without a meaning.
  EXPECT_EQ(vyk::SymbolFontTable(u"ZapfDingbats")[0x80 - 0x20], 0u);
}

// The cases sit on the edges: 0xF020 to 0xF0FF give their low byte, and plain characters stand for
// themselves except the two spaces, 0x20 and 160. Zero means no symbol code, so 0xF020 counts as
// one while a plain space does not.
TEST(SymbolFonts, SymbolCodes) {
  struct {
    char16_t Ch;
    int32_t Code;
  } const kCases[] = {{0xF020, 0x20}, {0xF0FF, 0xFF}, {0xF01F, 0}, {0x20, 0}, {33, 33},
                      {159, 159},     {160, 0},       {161, 161}, {255, 255}, {256, 0}};
  for (const auto& c : kCases) EXPECT_EQ(vyk::SymbolCode(c.Ch), c.Code) << std::hex << int(c.Ch);
}

TEST(SymbolFonts, TextBecomesUnicodeOnlyWithoutTheFont) {
  const String text = u"\uF021";
  {
    // With no hook set, nobody can say whether the font is there, and the text is left alone.
    const FamilyHook hook(nullptr);
    EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"Wingdings 2", text), text);
  }
  {
    const FamilyHook hook(NothingInstalled);
    // 0xF021 is code 0x21, index 1 of the table, which holds U+1F58A.
    EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"Wingdings 2", text), u"\U0001F58A");
    EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"'Wingdings 2', serif", u"a\uF021\uF0FA"), u"\U0001F666\U0001F58A\uF0FA")
        << "a is code 0x61 of the table, U+1F666";
    // The space stays a space, while the plain x is treated as a code of the font and becomes
    // U+2758.
    EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"ZapfDingbats", u"\uF048 x"), u"\u2605 \u2758");
    EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"Arial", text), text);
    EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"Wingdings 2", u""), u"");
    // No character of the text has an entry.
    EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"ZapfDingbats", u"\u0100 \uF080"), u"\u0100 \uF080");
  }
  // The hook is asked about the font in question: Wingdings 2 is there and keeps its codes,
  // Wingdings 3 is not and is converted.
  const FamilyHook hook(Wingdings2Installed);
  EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"Wingdings 2", text), text);
  EXPECT_EQ(vyk::SymbolFontToUnicodeText(u"Wingdings 3", u"\uF021"), u"\u2B60");
}

TEST(SymbolFonts, Spans) {
  // Code 0x61 is moved to 0xF061, which is 61440 + 97 = 61537, so both forms give the same span.
  EXPECT_EQ(vyk::SymbolCharSpan(u"Symbol", 0x61), u"<span style=\"font-family: 'Symbol'\">&#61537;</span>");
  EXPECT_EQ(vyk::SymbolCharSpan(u"Symbol", 0xF061), u"<span style=\"font-family: 'Symbol'\">&#61537;</span>");
  // 0x300 does not fit in a byte and is written as it is, 768. The blank after \27 ends the CSS
  // escape; without it the b would be read as another hex digit.
  EXPECT_EQ(vyk::SymbolCharSpan(u"A'b", 0x300), u"<span style=\"font-family: 'A\\27 b'\">&#768;</span>");
  // 0xE0 becomes 0xF0E0, or 61664, because Wingdings is a symbol font; in Arial below it stays a
  // letter. The less-than sign is escaped for HTML and not moved.
  EXPECT_EQ(vyk::SymbolTextSpan(u"Wingdings", u" \u00E0\uF0E0<"),
            u"<span style=\"font-family: 'Wingdings'\"> &#61664;&#61664;&lt;</span>");
  EXPECT_EQ(vyk::SymbolTextSpan(u"Arial", u"\u00E0\uF0E0"), u"<span style=\"font-family: 'Arial'\">\u00E0&#61664;</span>");
}

// Blanks are skipped, but at least one symbol must remain. A plain high character counts only in a
// symbol font, whereas a private-use code counts in Arial too, though not when the font name is
// empty.
TEST(SymbolFonts, SymbolOnlyTextAndBoxSlots) {
  struct {
    const char16_t* Font;
    const char16_t* Text;
    bool Expected;
  } const kCases[] = {
      {u"Wingdings", u" \uF0E0 ", true}, {u"Wingdings", u" \uF0E0 a", false}, {u"Wingdings", u"   ", false},
      {u"Wingdings", u"\u00E0\t", true}, {u"Arial", u"\u00E0", false},        {u"Arial", u"\uF000", true},
      {u"", u"\uF0E0", false},           {u"Wingdings", u"", false},          {u"Symbol", u"\u00A0", true},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(vyk::IsSymbolOnlyText(c.Font, c.Text), c.Expected)
        << platform::StringToUtf8(c.Font) << " / " << platform::StringToUtf8(c.Text);
  for (char16_t c : {0xF080, 0xF09F, 0xF07F, 0xF0F0, 0xF0FF}) EXPECT_TRUE(vyk::IsSymbolBoxSlot(c));
  // The neighbours just outside the slots, and the plain form 0x80, which is not taken for 0xF080.
  for (char16_t c : {0xF07E, 0xF0A0, 0xF0FE, 0x80}) EXPECT_FALSE(vyk::IsSymbolBoxSlot(c));
}

// Class 0 leaves the matter open, as digits, brackets and dashes do. A text takes the class of its
// first character that has another one, so "12 " before a Hebrew letter gives 2 and a Latin letter
// before it gives 1. Text with nothing to decide it, even empty text, gives 1.
TEST(SymbolFonts, ScriptClasses) {
  struct {
    char16_t Ch;
    int32_t Class;
  } const kCases[] = {{u'1', 0},    {u'A', 1},    {u'[', 0},    {u'z', 1},    {0xC0, 1},    {0x02B9, 0},
                      {0x0370, 1},  {0x05D0, 2},  {0x0627, 2},  {0x109F, 2},  {0x10A0, 1},  {0x1780, 2},
                      {0x2014, 0},  {0x4E2D, 1},  {0xD83D, 0},  {0xDC00, 0},  {0xD800, 1},  {0xFB1D, 2},
                      {0xFE0F, 0},  {0xFE70, 2},  {0xFEFF, 0},  {0xA8E0, 2},  {0x1CD0, 2}};
  for (const auto& c : kCases) EXPECT_EQ(vyk::CharScriptClass(c.Ch), c.Class) << std::hex << int(c.Ch);
  EXPECT_EQ(vyk::TextScriptClass(u"12 \u05D0"), 2);
  EXPECT_EQ(vyk::TextScriptClass(u"\u0013 HYPERLINK \u05D0"), 1);
  EXPECT_EQ(vyk::TextScriptClass(u"\u05D0\u0013"), 2);
  EXPECT_EQ(vyk::TextScriptClass(u"  12 "), 1);
  EXPECT_EQ(vyk::TextScriptClass(u""), 1);
  EXPECT_EQ(vyk::TextScriptClass(u"a\u05D0"), 1);
}

// A character that could end the value is written as its hex code and a blank. The blank matters:
// in A'B the B is a hex digit and would otherwise join the escape. Asking for quotes adds them
// only where something was escaped, so Times New Roman stays bare.
TEST(CssEscape, FontNamesCannotEndTheirValue) {
  struct {
    const char16_t* Name;
    bool Quote;
    const char16_t* Expected;
  } const kCases[] = {
      {u"Times New Roman", true, u"Times New Roman"},
      {u"A'B", false, u"A\\27 B"},
      {u"A'B", true, u"'A\\27 B'"},
      {u"x\"><script>", false, u"x\\22 \\3e \\3c script\\3e "},
      {u"back\\slash", false, u"back\\5c slash"},
      {u"tab\tdel\x7F", false, u"tab\\9 del\\7f "},
      {u"\u00E9t\u00E9", true, u"\u00E9t\u00E9"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(vyk::CssEscapeFontFamily(c.Name, c.Quote), c.Expected) << platform::StringToUtf8(c.Name);
  EXPECT_EQ(vyk::CssEscapeFontFace(u"O'Brien"), u"O\\27 Brien");
}

// A stand-in face of the name (Standard Symbols PS for Symbol) lacks the private-use
// codes: the meaning shows even then.
TEST(SymbolFontUnicode, AnInstalledNameStillShowsTheMeaning) {
  // The same hook answer would make SymbolFontToUnicodeText keep the private-use code; the span
  // must show U+2022, decimal 8226, regardless.
  const FamilyHook hook(EverythingInstalled);
  EXPECT_EQ(vyk::SymbolTextUnicodeSpan(u"Symbol", u"\uF0B7"), u"<span style=\"font-family: Arial\">&#8226;</span>");
}

}  // namespace
}  // namespace tests::office
