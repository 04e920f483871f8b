/*
 * Checks how PDF bytes split into tokens and how the tokenizer finds its way around a file. A
 * table of inputs is dumped to one line of text per case and compared, which covers strings,
 * names, numbers, keywords and comments. The separate tests drive a tokenizer by hand for what the
 * dump does not assert: packed bytes, errors, the token history, the literal string window, and
 * the searches for header, startxref and trailer. These share one read position, so the order of
 * calls within a test matters.
 */
#include "vyk/htoffice/pdf/PDFTokenizer.h"

#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::pdf {
namespace {

using namespace vyk;

struct TTokenCase {
  const char* Name;
  // A std::string with an explicit length, as two cases hold a NUL byte at which a char pointer
  // would end.
  std::string Input;
  const char* Tokens;
};

class TokenDump : public ::testing::TestWithParam<TTokenCase> {};

TEST_P(TokenDump, GivesTheTokens) { EXPECT_EQ(DumpTokens(GetParam().Input), GetParam().Tokens); }

// Some expected values follow from cut-offs. Octal 777 is 511, whose low byte is FF. A missing or
// bad second hex digit counts as 0, so 414 gives 41 40, "A@". After the bad pair in "<41 4x42>"
// the string is over: 42 reads as a number and the ">" left behind as an empty string. A seventh
// decimal is dropped, not rounded. The integer 2814749767106559 stops at 281474976710655 (2^48 -
// 1), and its last 9 starts a number of its own.
const TTokenCase kTokenCases[] = {
    {"NestedParentheses", "(a(b)c)", "string a(b)c"},
    {"ParenthesisAtLineEndCloses", "(a(b)\nx", "string a(b | keyword x"},
    {"OctalEscape", "(x\\101y)", "string xAy"},
    {"EightIsNoOctalDigit", "(x\\8y)", "string x8y"},
    {"LineContinuation", "(ab\\\ncd) (ef\\\r\ngh) (ij\\\rkl)", "string abcd | string efgh | string ijkl"},
    {"NamedEscapes", "(\\n\\r\\t\\b\\f\\(\\)\\\\)", "string \\x0A\\x0D\\x09\\x08\\x0C()\\"},
    {"OctalKeepsTheLowByte", "(\\777\\0a\\12)", "string \\xFF\\x00a\\x0A"},
    {"UnterminatedStringEndsWithTheData", "(abc", "string abc"},
    {"HexWithBlanks", "<48 65 6C6C 6F>", "hex Hello"},
    {"HexWithAnOddDigit", "<414>", "hex A@"},
    {"HexStopsAtItsFirstBadPair", "<41 4x42>", "hex A@ | number 42 | string "},
    {"HexSkipsOtherBytesBeforeADigit", "<4 1zz42>", "hex AB"},
    {"NameWithEscape", "/A#42C", "name /ABC"},
    {"EmptyNameAndDelimiters", "/ /a/b(c)/d[", "name / | name /a | name /b | string c | name /d | ["},
    {"NulEndsAName", std::string("/ab\0cd", 6), "name /ab | keyword cd"},
    {"NulDoesNotEndAKeyword", std::string("ab\0cd x", 7), "keyword ab\\x00cd | keyword x"},
    {"NegativeFraction", "-.5", "number -0.5 (int 0)"},
    {"SixDecimalsCount", "3.1415926", "number 3.141592 (int 3)"},
    {"DigitsThenLetters", "12abc", "number 12 | keyword abc"},
    {"SignOrPointAloneIsZero", "- . +", "number 0 | number 0 | number 0"},
    {"SecondPointStartsANumber", "1.2.3", "number 1.2 (int 1) | number 0.3 (int 0)"},
    {"IntegerDigitsStopAtTheLimit", "2814749767106559", "number 281474976710655 | number 9"},
    {"Keywords", "stream endstream null obj endobj R true false Tj",
     "stream | endstream | null | obj | endobj | R | true | false | keyword Tj"},
    {"FirstFourBytesDecide", "truex falsey nullz streamy endobjx", "true | false | null | stream | endobj"},
    {"RAndObjStandAlone", "Rx objx ob", "keyword Rx | keyword objx | keyword ob"},
    {"OneByteOperatorsAndBrackets", "' \" [ ] << >>", "keyword ' | keyword \" | [ | ] | << | >>"},
    {"LoneGreaterThanIsAnEmptyString", "> x", "string  | keyword x"},
    {"StrayBytesAreBlanks", ") } { * \x80\xFF x", "keyword x"},
    {"TwoCommentLines", "%first\n%second\r\n1", "comment second | number 1"},
    {"CommentLineEndsTakeOneMoreLineFeed", "%a\n%b\n\nx", "comment b | keyword x"},
    {"EmptyComment", "%a\n%\nx", "comment  | keyword x"},
    {"OperatorAfterNumber", "1 0 0 1 0 0 cm T*", "number 1 | number 0 | number 0 | number 1 | number 0 | number 0 | "
                                                 "keyword cm | keyword T*"},
};

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits alone.
INSTANTIATE_TEST_SUITE_P(Tokenizer, TokenDump, ::testing::ValuesIn(kTokenCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

std::shared_ptr<const THtBytes> Shared(std::string_view Text) { return std::make_shared<const THtBytes>(Bytes(Text)); }

TEST(PDFTokenizer, KindsCarryTheirNumbersAndPackedBytes) {
  TPDFTokenizer t(Shared("endstream endobj Rx truex <41 42> <4142> ["));
  // Keywords pack their first four bytes, the first in the lowest byte; "Rx" has two, so the upper
  // half stays 0. "endstream" and "endobj" differ only in the fourth byte, s or o. The hex string
  // with a blank between its digits carries 1, the one without carries 0, and a bracket carries
  // its own character code.
  const std::pair<uint8_t, uint32_t> expected[] = {
      {10, 'e' | 'n' << 8 | 'd' << 16 | uint32_t{'s'} << 24},
      {15, 'e' | 'n' << 8 | 'd' << 16 | uint32_t{'o'} << 24},
      {19, 'R' | 'x' << 8},
      {17, 't' | 'r' << 8 | 'u' << 16 | uint32_t{'e'} << 24},
      {2, 1},
      {2, 0},
      {3, '['},
  };
  for (const auto& [kind, packed] : expected) {
    ASSERT_TRUE(t.NextToken());
    EXPECT_EQ(t.Current().Kind, kind);
    EXPECT_EQ(t.Current().Packed, packed) << int(kind);
  }
  EXPECT_FALSE(t.NextToken());
  EXPECT_TRUE(t.FEof);
}

TEST(PDFTokenizer, ABadNameEscapeRaisesAndTheReadGoesOnPastIt) {
  TPDFTokenizer t(Shared("/A#4G /B"));
  try {
    t.NextToken();
    FAIL() << "no exception";
  } catch (const EHtOfficeFileCorrupted& e) {
    EXPECT_STREQ(e.what(), "Incorrect Hex string");
  }
  // On past the "#": the rest reads as the number 4 and the keyword G.
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Current().IntValue, 4);
  std::string error;
  // TryNextToken turns the exception into false and a text that starts with the exception's class
  // name. The end of the data gives false too, but with an empty error, so a caller needs both to
  // tell them apart. A later success clears the error.
  TPDFTokenizer u(Shared("/x# /y"));
  EXPECT_FALSE(u.TryNextToken(error));
  EXPECT_EQ(error, "EHtOfficeFileCorrupted: Incorrect Hex string");
  EXPECT_TRUE(u.TryNextToken(error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(u.Current().Name, "y");
  EXPECT_FALSE(u.TryNextToken(error));
  EXPECT_EQ(error, "");
}

TEST(PDFTokenizer, TheHistoryLooksBackUntilItIsReset) {
  TPDFTokenizer t(Shared("1 2 3 re"));
  // Nothing has been read yet, so even the newest token does not exist.
  EXPECT_THROW(t.Token(0), EHtOfficeException);
  while (t.NextToken()) {
  }
  EXPECT_EQ(t.Count(), 4);
  EXPECT_EQ(t.Token(0).Text(), "re");
  // Index 0 is the newest token and negative ones go back. With four tokens read, -3 is the oldest
  // and -4 is outside, as is 1.
  EXPECT_EQ(t.Token(-1).IntValue, 3);
  EXPECT_EQ(t.Token(-3).IntValue, 1);
  try {
    t.Token(-4);
    FAIL() << "no exception";
  } catch (const EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "PDF token index is outside token history");
  }
  EXPECT_THROW(t.Token(1), EHtOfficeException);
  t.ResetHistory();
  EXPECT_THROW(t.Token(0), EHtOfficeException);
  // The current token is still the last one read.
  EXPECT_EQ(t.Current().Text(), "re");
}

TEST(PDFTokenizer, AHistoryNeverResetKeepsItsNewerHalf) {
  std::string text;
  for (int i = 0; i < TPDFTokenizer::kMaxHistory + 10; ++i) text += std::to_string(i % 1000) + " ";
  TPDFTokenizer t(Shared(text));
  int32_t read = 0;
  while (t.NextToken()) ++read;
  EXPECT_EQ(read, TPDFTokenizer::kMaxHistory + 10);
  // The read after the history is full drops the older half, and the last ten tokens are added to
  // the half that stays. Indices still count from the newest token, so short looks back are not
  // disturbed.
  EXPECT_EQ(t.Count(), TPDFTokenizer::kMaxHistory / 2 + 10);
  EXPECT_EQ(t.Token(0).IntValue, (TPDFTokenizer::kMaxHistory + 9) % 1000);
  EXPECT_EQ(t.Token(-1).IntValue, (TPDFTokenizer::kMaxHistory + 8) % 1000);
}

TEST(PDFTokenizer, ALiteralStringIsReadOverItsWindow) {
  // A string longer than the window keeps the window's bytes; the byte at the window's
  // end is stepped over and the rest reads as tokens.
  std::string text = "(" + std::string(TPDFTokenizer::kLiteralWindow, 'a') + "X bc)";
  // The window begins after the opening parenthesis, so it holds exactly the a's, and X is the
  // byte at its end.
  TPDFTokenizer t(Shared(text));
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Current().Bytes.size(), TPDFTokenizer::kLiteralWindow);
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Current().Text(), "bc");
  // Escapes all through a string at the window's size are assembled in the token's bytes.
  std::string escaped = "(";
  while (escaped.size() < TPDFTokenizer::kLiteralWindow - 4) escaped += "\\101b";
  // The loop stops early enough for this closing parenthesis to fall inside the window.
  escaped += ")";
  TPDFTokenizer u(Shared(escaped));
  ASSERT_TRUE(u.NextToken());
  const THtBytes& bytes = u.Current().Bytes;
  // Without the two parentheses, every five source bytes (an octal escape and a b) give two bytes,
  // "Ab".
  ASSERT_EQ(bytes.size(), (escaped.size() - 2) / 5 * 2);
  EXPECT_EQ(Text(std::span(bytes).first(4)), "AbAb");
  EXPECT_EQ(bytes.back(), 'b');
}

TEST(PDFTokenizer, FindsTheHeaderAfterJunk) {
  TPDFTokenizer t(Shared("junk\n%PDF-1.7\n1 0 obj"));
  EXPECT_TRUE(t.FindHeader());
  // The base is where the percent sign of the header stands, after the five bytes of junk. Without
  // a header it becomes the position the search started from, and the position stays.
  EXPECT_EQ(t.FBase, 5u);
  EXPECT_EQ(t.Current().Text(), "PDF-1.7");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Current().IntValue, 1);
  TPDFTokenizer none(Shared("1 0 obj"));
  none.SetPosition(2);
  EXPECT_FALSE(none.FindHeader());
  EXPECT_EQ(none.FBase, 2u);
  EXPECT_EQ(none.Position(), 2u);
}

TEST(PDFTokenizer, FindsTheLastStartXRef) {
  const std::string file = "%PDF-1.4\nxref\n0 1\nstartxref\n9\n%%EOF\nxref\n0 1\nstartxref\n36\n%%EOF\n";
  TPDFTokenizer t(Shared("junk" + file));
  t.FindHeader();
  ASSERT_TRUE(t.FindStartXRef());
  // Offsets in the file count from the header. The second xref is 36 bytes into the PDF part, so
  // with four bytes of junk before it the position is 40.
  EXPECT_EQ(t.FXRefOffset, 36);
  EXPECT_EQ(t.Position(), 4u + 36u);
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Current().Text(), "xref");
}

TEST(PDFTokenizer, AStartXRefPastTheEndFindsTheLastXRefBytes) {
  const std::string file = "%PDF-1.4\n1 0 obj\nnull\nendobj\nxref\n0 2\ntrailer\n<<>>\nstartxref\n999999\n%%EOF\n";
  TPDFTokenizer t(Shared(file));
  t.FindHeader();
  ASSERT_TRUE(t.FindStartXRef());
  // FXRefOffset is replaced by the place found. The "xref" inside the word startxref does not
  // count, which is why the next tokenizer finds nothing.
  EXPECT_EQ(static_cast<size_t>(t.FXRefOffset), file.find("xref\n0 2"));
  EXPECT_EQ(t.Position(), file.find("xref\n0 2"));
  // Without any earlier xref bytes the answer is no.
  TPDFTokenizer u(Shared("%PDF-1.4\nstartxref\n999999\n%%EOF"));
  u.FindHeader();
  EXPECT_FALSE(u.FindStartXRef());
  TPDFTokenizer v(Shared("%PDF-1.4\nstartxref\n12\n"));
  EXPECT_FALSE(v.FindStartXRef());
}

TEST(PDFTokenizer, FindsTheLastTrailer) {
  const std::string file = "trailer << /A 1 >> trailer << /B 2 >>\n%%EOF\n";
  TPDFTokenizer t(Shared(file));
  ASSERT_TRUE(t.FindLastTrailer());
  EXPECT_EQ(t.Position(), file.rfind("trailer"));
  // The search starts ten bytes before the end: a trailer keyword in those is not seen.
  TPDFTokenizer u(Shared("trailer\n"));
  // Data shorter than those ten bytes are still searched: these are 8 bytes long. The next input
  // has 14, so its search starts at 4, before the keyword at 7.
  EXPECT_TRUE(u.FindLastTrailer());
  TPDFTokenizer w(Shared("x <<>> trailer"));
  EXPECT_FALSE(w.FindLastTrailer());
}

TEST(PDFTokenizer, SearchesLeaveThePositionOnAMatchOrWhereItWas) {
  TPDFTokenizer t(Shared("abcabc"));
  t.SetPosition(1);
  EXPECT_TRUE(t.SearchForward("abc"));
  EXPECT_EQ(t.Position(), 3u);
  EXPECT_FALSE(t.SearchForward("abcd"));
  EXPECT_EQ(t.Position(), 3u);
  EXPECT_FALSE(t.SearchForward(""));
  // A match that starts at the position itself counts, so a caller looking for an earlier one has
  // to move the position back first.
  EXPECT_TRUE(t.SearchBackward("abc"));
  EXPECT_EQ(t.Position(), 3u);
  t.SetPosition(2);
  EXPECT_TRUE(t.SearchBackward("bc"));
  EXPECT_EQ(t.Position(), 1u);
  EXPECT_FALSE(t.SearchBackward("x"));
  EXPECT_EQ(t.Position(), 1u);
  // From the end, the text's length before it.
  t.SetPosition(6);
  EXPECT_TRUE(t.SearchBackward("bc"));
  EXPECT_EQ(t.Position(), 4u);
  EXPECT_FALSE(t.SearchBackward("abcabcx"));
}

TEST(PDFTokenizer, ReadsANumberAtAPositionAndSkipsLineBlanks) {
  TPDFTokenizer t(Shared("0000000017 00000 n\r\n \t12"));
  t.ReadNumber();
  EXPECT_EQ(t.Current().IntValue, 17);
  // The read stops at the blank after the ten digits, and leading zeros do not change the value.
  EXPECT_EQ(t.Position(), 10u);
  EXPECT_EQ(t.Count(), 1);
  t.SetPosition(18);
  t.SkipLineBlanks();
  // A tab is not a line blank.
  EXPECT_EQ(t.Position(), 21u);
  // Both pointers are inclusive: 11 to 15 are five characters. A last pointer before the first
  // gives an empty string.
  EXPECT_EQ(TPDFTokenizer::BytesToString(t.Data() + 11, t.Data() + 15), "00000");
  EXPECT_EQ(TPDFTokenizer::BytesToString(t.Data() + 3, t.Data() + 2), "");
}

TEST(PDFTokenizer, EmptyDataHaveNoTokens) {
  TPDFTokenizer t(std::shared_ptr<const THtBytes>{});
  EXPECT_TRUE(t.FEof);
  EXPECT_FALSE(t.NextToken());
  EXPECT_FALSE(t.FindHeader());
  EXPECT_FALSE(t.FindStartXRef());
  EXPECT_FALSE(t.FindLastTrailer());
  TPDFTokenizer blanks(Shared(" \r\n%only a comment"));
  // The end shows only once a read has found nothing more, unlike with null data, where it is set
  // from the start.
  EXPECT_FALSE(blanks.FEof);
  EXPECT_FALSE(blanks.NextToken());
  EXPECT_TRUE(blanks.FEof);
}

TEST(PDFTokenizer, TheClassTableIsTheStartUpOne) {
  // The test environment ran the office module's start-up.
  EXPECT_EQ(PdfCharClasses['%'], 0);
  EXPECT_EQ(PdfCharClasses['('], 1);
  EXPECT_EQ(PdfCharClasses[')'], 12);
  EXPECT_EQ(PdfCharClasses['['], 3);
  EXPECT_EQ(PdfCharClasses['/'], 5);
  EXPECT_EQ(PdfCharClasses['7'], 6);
  EXPECT_EQ(PdfCharClasses['+'], 6);
  EXPECT_EQ(PdfCharClasses['<'], 7);
  EXPECT_EQ(PdfCharClasses['>'], 8);
  EXPECT_EQ(PdfCharClasses['"'], 19);
  EXPECT_EQ(PdfCharClasses['z'], 20);
  EXPECT_EQ(PdfCharClasses[0], 12);
  EXPECT_EQ(PdfCharClasses['{'], 12);
  EXPECT_EQ(PdfCharClasses[0xE9], 12);
  // One slot for each class from 0 to 20. The totals notice a changed byte that no check above
  // names: 52 letters, 13 number characters (the ten digits and three more, "+" among them), nine
  // bytes in other classes, and the remaining 182 in class 12.
  int counts[21] = {};
  for (const uint8_t c : PdfCharClasses) ++counts[c];
  EXPECT_EQ(counts[20], 52);
  EXPECT_EQ(counts[6], 13);
  EXPECT_EQ(counts[12], 256 - 52 - 13 - 2 - 7);
}

}  // namespace
}  // namespace tests::pdf
