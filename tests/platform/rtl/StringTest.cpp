/*
 * Checks the string layer: UTF-8 in both directions, comparison without regard to case,
 * placeholder formatting and the exception's two message forms. Fixed cases pin exact bytes, while
 * two wider tests build many texts from short pieces and take ICU's answer as the expected one.
 * The pieces are chosen for the places where a short path for ASCII has to give way to the full
 * rules. Malformed input in either direction turns into U+FFFD and raises no error.
 */
#include "platform/rtl/String.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "platform/rtl/Exception.h"

using platform::String;

TEST(Utf8, RoundTripsEveryPlane) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  String wide = platform::Utf8ToString(text);
  EXPECT_EQ(wide, String(u"a\u00E9\u20AC\U0001F600z"));
  EXPECT_EQ(platform::StringToUtf8(wide), text);
}

TEST(Utf8, AsciiInFrontAndAfterEncodesAsTheRest) {
  // The split literals are needed: a hex escape takes as many hex digits as follow, so "\xAC"
  // directly before "cd" would swallow both letters.
  const std::pair<String, std::string> cases[] = {
      {u"", ""},
      {u"plain ASCII only", "plain ASCII only"},
      {u"\u007F\u0080", "\x7F\xC2\x80"},
      {u"\u00E9 first", "\xC3\xA9 first"},
      {u"href#caf\u00E9 and more", "href#caf\xC3\xA9 and more"},
      {u"last \U0001F600", "last \xF0\x9F\x98\x80"},
      {u"ab\u20AC" "cd\u00E9", "ab\xE2\x82\xAC" "cd\xC3\xA9"},
  };
  for (const auto& [wide, utf8] : cases) {
    EXPECT_EQ(platform::StringToUtf8(wide), utf8);
    EXPECT_EQ(platform::Utf8ToString(utf8), wide);
  }
}

TEST(Utf8, BadBytesBecomeReplacementCharacters) {
  // One U+FFFD stands for the longest valid beginning of a sequence. E2 82 could start a
  // character, so the two bytes give one; C0 can start none, so C0 AF gives two. After ED the byte
  // A0 is not allowed, nor 90 after F4, so there each byte counts alone.
  struct Case {
    std::string in;
    String out;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                    // cut sequence at the end
      {"\xE2\x82" "b", u"\uFFFD" "b"},          // cut sequence, maximal subpart
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8ToString(c.in), c.out) << c.in;
}

TEST(Utf8, LoneSurrogatesBecomeReplacementCharacters) {
  String bad = u"x";
  bad.push_back(char16_t(0xD800));
  bad.push_back(u'y');
  EXPECT_EQ(platform::StringToUtf8(bad), "x\xEF\xBF\xBDy");
}

// The encoder against ICU's, with U+FFFD for lone surrogates, over every form a unit
// can take at every position of the leading ASCII run and after it.
TEST(Utf8, EncodesAsIcuDoes) {
  // The last form is a pair in the wrong order. With itself as the tail it reads DC00 D800 DC00
  // D800: a lone unit, a valid pair, a lone unit.
  const String forms[] = {u"a", u"\u007F", u"\u0080", u"\u07FF", u"\u0800", u"\uFFFF", u"\U0001F600", u"\U0010FFFF",
                          String(1, char16_t(0xD800)), String(1, char16_t(0xDFFF)),
                          String({char16_t(0xDBFF), u'x'}), String({char16_t(0xDC00), char16_t(0xD800)})};
  auto icu = [](const String& Text) {
    // Three bytes a unit is the most UTF-8 needs, since a surrogate pair takes four for two units.
    // The extra one leaves room for ICU's terminator, which the later resize cuts off.
    std::string out(Text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &length, Text.data(), int32_t(Text.size()), 0xFFFD, nullptr,
                       &status);
    EXPECT_TRUE(U_SUCCESS(status));
    out.resize(size_t(length));
    return out;
  };
  // The growing run of "q" moves the first special unit through ten positions, so an encoder that
  // takes ASCII in blocks meets it at different places within a block.
  for (size_t lead = 0; lead <= 9; ++lead)
    for (const String& form : forms)
      for (const String& tail : {String(), String(u"z"), String(u"\u00E9bc"), form}) {
        const String text = String(lead, u'q') + form + tail;
        EXPECT_EQ(platform::StringToUtf8(text), icu(text)) << "lead " << lead << ", form " << int(form[0]);
      }
  EXPECT_EQ(platform::StringToUtf8(u""), "");
  EXPECT_EQ(platform::StringToUtf8(u"0123456789abcdefg"), "0123456789abcdefg");
}

// Texts of ASCII are compared without ICU; every pair of pieces, ASCII or not, in
// every order must still answer as ICU's full case folding does.
TEST(SameText, AnswersAsIcusCaseFoldingDoes) {
  // "@" and "`", like "[" and "{", differ only in the bit that separates upper from lower case,
  // yet are not letters. The others fold outside ASCII: the Kelvin sign to "k", the long s to "s",
  // the sharp s to "ss".
  const String pieces[] = {u"",        u"a",      u"A",       u"z",     u"Z",      u"@",      u"[",      u"`",
                           u"{",       u"s",      u"ss",      u"SS",    u"\u00DF", u"k",      u"K",      u"\u212A",
                           u"\u017F",  u"ff",     u"\uFB00",  u"I",     u"\u0130", u"\u0131", u"i\u0307", u"Item",
                           u"ITEM",    u"iTeM1",  u"\u00C9t\u00E9", u"\u00E9T\u00C9", u"\U0001F600",
                           String(1, char16_t(0xD800)), u"\x7F",  u"\x80"};
  auto icu = [](const String& A, const String& B) {
    UErrorCode status = U_ZERO_ERROR;
    const int r = u_strCaseCompare(A.data(), int32_t(A.size()), B.data(), int32_t(B.size()), U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && r == 0;
  };
  int same = 0;
  for (const String& a1 : pieces)
    for (const String& a2 : pieces)
      for (const String& b1 : pieces)
        for (const String& b2 : {String(), String(u"s"), String(u"A"), String(u"\u00E9")}) {
          // Joining pieces lets a match cross the seam: "s" + "s" equals the single sharp s.
          const String a = a1 + a2, b = b1 + b2;
          const bool expected = icu(a, b);
          same += expected;
          ASSERT_EQ(platform::SameText(a, b), expected) << platform::StringToUtf8(a) << " / " << platform::StringToUtf8(b);
        }
  // Keeps the test from passing on unequal pairs alone.
  EXPECT_GT(same, 300);
  EXPECT_TRUE(platform::SameText(u"TObject", u"tobject"));
  EXPECT_FALSE(platform::SameText(u"TObject", u"TObjects"));
  // Six units against seven: outside ASCII, texts of different length can still be the same, so
  // length alone must not decide.
  EXPECT_TRUE(platform::SameText(u"stra\u00DFe", u"STRASSE"));
}

TEST(FormatString, FillsPlaceholdersInOrder) {
  EXPECT_EQ(platform::FormatString(u"%s, ClassID: %s", {u"Class not registered", u"{1}"}),
            u"Class not registered, ClassID: {1}");
  // "%%" gives one percent sign, and a placeholder with no argument left gives empty text, hence
  // the blank at the end.
  EXPECT_EQ(platform::FormatString(u"100%% %s %s", {u"a"}), u"100% a ");
}

TEST(Exception, CarriesMessageInBothForms) {
  try {
    throw platform::EInOutError(String(u"caf\u00E9"), 5);
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"caf\u00E9");
    EXPECT_STREQ(e.what(), "caf\xC3\xA9");
    // The reference form of dynamic_cast throws if the caught object is not an EInOutError, so the
    // derived type is checked as well.
    EXPECT_EQ(dynamic_cast<const platform::EInOutError&>(e).ErrorCode, 5);
  }
}
