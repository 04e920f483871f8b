// The PostScript interpreter and its operators: programs run and the operand stack they
// leave, written as text; the failures with their messages; hostile programs ending
// within their budgets; eexec sections; font programs collected by LoadFont; and the
// calculator-function use (procedures pushed, then run per input).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htfonts/Type1Fixtures.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/PSProcessor.h"

namespace vyk::tests {
namespace {

std::string ItemText(const TPSStackItem& Item);

std::string ListText(const TPSStackItemArray& Items) {
  std::string s;
  for (const auto& i : Items) s += (s.empty() ? "" : " ") + (i ? ItemText(*i) : std::string("0"));
  return s;
}

std::string ItemText(const TPSStackItem& Item) {
  switch (Item.Kind) {
    case pkNumber: return Item.AsString();
    case pkString:
      if (auto* s = dynamic_cast<TPSString*>(Item.Object)) return "(" + std::string(s->Data.begin(), s->Data.end()) + ")";
      return "(" + Item.AsString() + ")";
    case pkProcedure: return "{" + ListText(Item.Items) + "}";
    case pkArray:
      if (auto* a = dynamic_cast<TPSArray*>(Item.Object)) return "[" + ListText(a->Items) + "]";
      return "[" + ListText(Item.Items) + "]";
    case pkName: return "/" + Item.Text;
    case pkExecutableName: return Item.Text;
    case pkDictionary: return "<<" + std::to_string(dynamic_cast<TPSDictionary*>(Item.Object)->Count()) + ">>";
    case pkFile: return "file";
    case pkMark: return "mark";
    default: return "?";
  }
}

std::string StackText(const TPSProcessor& P) { return ListText(P.Stack.Items); }

// The stack the program leaves, or "error: message".
std::string RunProgram(const std::string& Program, bool PushProcedures = false) {
  TPSProcessor p(Bytes(Program));
  p.PushProcedures = PushProcedures;
  try {
    p.Execute();
  } catch (const EPSException& e) {
    return std::string("error: ") + e.what();
  } catch (const EHtFontException& e) {
    return std::string("font error: ") + e.what();
  } catch (const platform::Exception& e) {
    return std::string("base error: ") + e.what();
  }
  return StackText(p);
}

struct TCase {
  const char* Program;
  const char* Stack;
};

void RunTable(const std::vector<TCase>& Cases) {
  for (const TCase& c : Cases) EXPECT_EQ(RunProgram(c.Program), c.Stack) << c.Program;
}

TEST(PSOperators, Arithmetic) {
  RunTable({
      {"7 2 sub", "5"},
      {"7 2 div", "3.5"},
      {"7 2 idiv", "3"},
      {"-7 2 idiv", "-3"},
      {"-7 2 mod", "-1"},
      {"3 4 add 2 mul", "14"},
      {"2.5 cvi 3.5 cvi", "2 4"},
      {"2.5 round -2.5 round", "3 -2"},
      {"-3.7 truncate -3.2 floor -3.2 ceiling", "-3 -4 -3"},
      {"-4 abs 4 neg", "4 -4"},
      {"16 sqrt", "4"},
      {"30 sin 60 cos", "0.5 0.5"},
      {"1 0 atan -1 0 atan 0 -1 atan 0 0 atan", "90 270 180 0"},
      {"2 10 exp", "1024"},
      {"100 log 1 ln", "2 0"},
      {"1 3 div", "0.3333"},
      {"(12.5) cvr (7) cvi", "12.5 7"},
  });
}

TEST(PSOperators, ComparisonsAndBits) {
  RunTable({
      {"1 2 gt 1 2 lt 2 2 ge 3 2 le", "/false /true /true /false"},
      {"(a) (a) eq 1 (1) eq /x (x) eq 1 2 eq 1 2 ne", "/true /true /true /false /true"},
      {"true false and true false or true true xor", "/false /true /false"},
      {"6 3 and 6 3 or 6 3 xor", "2 7 5"},
      {"true not /a not 5 not", "/false /true -6"},
      {"1 -1 bitshift -8 -1 bitshift 1 31 bitshift 3 33 bitshift", "0 2147483644 -2147483648 6"},
  });
}

TEST(PSOperators, StackOperators) {
  RunTable({
      {"1 2 3 3 1 roll", "3 1 2"},
      {"1 2 3 3 -1 roll", "2 3 1"},
      {"1 2 3 3 4 roll", "3 1 2"},
      {"1 2 3 0 2 roll", "1 2 3"},
      {"1 2 3 2 copy", "1 2 3 2 3"},
      {"(a) (b) copy", "(a) (b) ()"},
      {"1 2 exch 3 dup pop", "2 1 3"},
      {"1 2 3 2 index", "1 2 3 1"},
      {"1 mark 2 3 cleartomark", "1"},
      {"1 2 cleartomark", ""},
      {"/a cvlit 5 cvn (s) cvx", "/a /5 (s)"},
  });
}

TEST(PSOperators, DictionariesAndArrays) {
  RunTable({
      {"/x 5 def x 1 add", "error: PS stack index out of bounds"},  // x pushes nothing
      {"7 /x 5 def x 1 add", "8"},
      {"/p {1 2 add} def p", "3"},
      {"/readonly {1} def 5 readonly", "5"},  // operators come first
      {"2 dict begin /a 1 def currentdict /a known currentdict /b known end", "/true /false"},
      {"1 dict dup /k (v) put /k get", "(v)"},
      {"3 array dup 1 7 put", "[0 7 0]"},
      {"2 array dup 4 get", "[0 0 0 0 0] 0"},  // an array grows to the index read
      {"1 array dup 0 (x) put 0 get", "(x)"},
      {"3 string 1 get", "0"},
      {"(abc) 1 get", "98"},
      {"[ 1 2 add ]", "[1 2 add]"},
      {"[1 [2 3] (s) /n]", "[1 [2 3] (s) /n]"},
      {"[1 2 3] 2 get", "3"},
      {"/F 1 dict definefont pop /F findfont", "<<0>>"},
      {"StandardEncoding", "/WinAnsiEncoding"},
      {"systemdict FontDirectory currentfile", "<<0>> <<0>> file"},
  });
}

TEST(PSOperators, SharedItemsChangeEverywhere) {
  // Without PushProcedures dup pushes the same item: add changes both entries.
  EXPECT_EQ(RunProgram("5 dup 1 add"), "6 6");
  EXPECT_EQ(RunProgram("5 dup 1 add", true), "5 6");
}

TEST(PSOperators, Control) {
  RunTable({
      {"true {1} if false {2} if", "1"},
      {"1 2 lt {(yes)} {(no)} ifelse", "(yes)"},
      {"0 1 1 4 {add} for", "10"},
      {"0 10 -5 0 {add} for", "15"},
      {"0 0 10 {1} for", ""},  // an increment of 0 ends at once
      {"{3 4 mul} exec", "12"},
      {"/a 5 def /b {a} def b", ""},
  });
}

TEST(PSOperators, ReadStringTakesRawBytesAfterOneBlank) {
  TPSProcessor p(Bytes("10 string currentfile exch readstring 0123456789 7"));
  p.Execute();
  EXPECT_EQ(StackText(p), "(0123456789) /true 7");
}

TEST(PSOperators, Failures) {
  RunTable({
      {"pop", "font error: Pop from empty PS stack"},
      {"1 5 index", "error: PS stack index out of bounds"},
      {"1 2 ]", "error: Array end without start"},
      {"1 }", "error: Proc end witjout start"},
      {"nosuchop", "error: Unknown command nosuchop"},
      {"/F findfont", "error: Font F not found in FontDict"},
      {"5 exec", "error: Execution of non-proc"},
      {"5 6 get", "error: Get from incorrect type"},
      {"(s) not", "error: Not on inorrect type"},
      {"mark not", "error: Not on inorrect type"},
      {"/a cvi", "error: CVI on incorrect type"},
      {"(a) /b copy", "base error: copy: item types mismatch"},
      {"1 0 div", "error: div: division by zero"},
      {"1 0 idiv", "error: idiv: division by zero"},
      {"1 0 mod", "error: mod: division by zero"},
      {"-1 sqrt", "error: sqrt: operand is negative"},
      {"0 ln", "error: ln: operand is not positive"},
      {"/a 1 add", "error: add: operand is not a number"},
      {"1 /b sub", "error: sub: operand is not a number"},
      {"-1 array", "error: PS array size -1 is negative"},
      {"-1 string", "error: string: size is negative"},
      {"1 array -1 get", "error: PS array index -1 is negative"},
      {"(abc) 3 get", "error: get: index is outside the string"},
      {"[1 2] 5 get", "error: get: index is outside the array"},
      {"1 dict /k get", "error: get: key k is not in the dictionary"},
      {"5 begin", "error: begin: operand is not a dictionary"},
      {"5 /k known", "error: known: operand is not a dictionary"},
      {"1 -1 index", "error: index: count is negative"},
      {"1 2 5 1 roll", "error: PS stack index out of bounds"},
      {"1 5 copy", "error: PS stack index out of bounds"},
      {"true 5 if", "error: if: operand is not a procedure"},
      {"0 1 2 5 for", "error: for: operand is not a procedure"},
      {"5 string 5 exch readstring", "error: readstring: operand is not a file"},
      {"5 6 readstring", "error: readstring: operand is not a string buffer"},
      {"end end", "error: end: the dictionary stack is empty"},
      {"5 eexec", "error: eexec: operand is not a file"},
  });
}

TEST(PSProcessor, HostileProgramsEndWithinTheirBudgets) {
  RunTable({
      {"/a {a} def a", "error: PS procedures nest deeper than 100"},
      {"0 1 1000000000 {pop} for", "error: PS program runs past 5000000 steps"},
      {"0 1 100000 {} for", "error: PS stack holds more than 65536 items"},
      {"100000000 array", "error: PS array size 100000000 is past the limit"},
      {"1 array 100000000 0 put", "error: PS array index 100000000 is past the limit"},
      {"100000000 string", "error: string: size is past the limit"},
      {"0 1 1000 {pop 4000000 string pop} for", "error: PS program needs more than 128 MiB"},
      {"0 1 1000 {pop 1 dict begin} for", "error: PS dictionary stack holds more than 256 dictionaries"},
      {"/x {[1 2 3 4 5 6 7 8 9 10]} def 0 1 10000000 {pop x pop} for", "error: PS program runs past 5000000 steps"},
  });
}

TEST(PSProcessor, ACalculatorFunctionRunsPerInput) {
  TPSProcessor p(Bytes("{ 2 index add exch pop mul }"));
  p.PushProcedures = true;
  p.Execute();
  ASSERT_EQ(p.Stack.Count(), 1u);
  const IPSStackItem proc = p.Stack.Pop();
  EXPECT_EQ(ItemText(*proc), "{2 index add exch pop mul}");
  for (int input = 1; input <= 3; ++input) {
    p.ClearStack();
    p.Stack.PushNumber(pkNumber, input);
    p.Stack.PushNumber(pkNumber, 10);
    p.Stack.PushNumber(pkNumber, 100);
    p.ExecuteArray(proc);
    EXPECT_EQ(StackText(p), std::to_string(input * (100 + input))) << input;
  }
  TPSProcessor q(Bytes("{1 2 add}"));
  q.PushProcedures = true;
  q.Execute();
  const IPSStackItem add = q.Stack.Pop();
  q.ClearStack();
  q.ExecuteArray(add);
  EXPECT_EQ(StackText(q), "3");
}

// --- eexec ---

std::string EexecProgram(const std::string& AfterEexec, bool Trailer) {
  TBytes1 program = Bytes("1 currentfile eexec" + AfterEexec);
  const TBytes1 section = Type1Encrypt(Bytes("2 3 add "), 55665);
  program.insert(program.end(), section.begin(), section.end());
  if (Trailer) {
    program.insert(program.end(), 512, '0');
    const TBytes1 tail = Bytes("\n9");
    program.insert(program.end(), tail.begin(), tail.end());
  }
  TPSProcessor p(program);
  p.Execute();
  return StackText(p);
}

TEST(PSProcessor, EexecSectionsDecryptAfterAnyLineEnd) {
  EXPECT_EQ(EexecProgram("\r", true), "1 5 9");
  EXPECT_EQ(EexecProgram("\n", true), "1 5 9");
  EXPECT_EQ(EexecProgram("\r\n", true), "1 5 9");
  // Without a trailer the section runs to the end of the data.
  EXPECT_EQ(EexecProgram("\r", false), "1 5");
}

TEST(PSProcessor, DecryptCharStringDropsLenIVBytes) {
  const TBytes1 plain = {1, 2, 3, 250};
  for (int lenIV : {0, 4, 2}) {
    TBytes1 data = Type1Encrypt(plain, 4330, size_t(lenIV));
    TPSProcessor::DecryptCharString(data, lenIV);
    EXPECT_EQ(data, plain) << lenIV;
  }
  TBytes1 data = plain;
  TPSProcessor::DecryptCharString(data, -1);
  EXPECT_EQ(data, plain);
}

// --- LoadFont ---

TEST(PSProcessor, LoadFontCollectsAndDecryptsTheFontParts) {
  const std::map<std::string, TBytes1> chars = {{".notdef", {139, 139, 13, 14}}, {"A", {1, 2, 3}}};
  const std::map<int, std::string> encoding = {{65, "A"}};
  for (int lenIV : {4, 0, -1}) {
    TPSProcessor p(MakeType1(chars, {{11}, {12, 13}}, &encoding, lenIV));
    p.LoadFont();
    ASSERT_NE(p.FontDict, nullptr) << lenIV;
    ASSERT_NE(p.FontInfoDict, nullptr);
    EXPECT_EQ(p.FontInfoDict->GetNumber("ItalicAngle", 0), -12.5);
    EXPECT_EQ(p.FontInfoDict->GetNumber("UnderlineThickness", 50), 50);
    ASSERT_NE(p.EncodingArray, nullptr);
    EXPECT_EQ(p.EncodingArray->GetItem(65)->Text, "A");
    EXPECT_EQ(p.EncodingArray->GetItem(66)->Text, ".notdef");
    EXPECT_TRUE(p.EncodingName.empty());
    ASSERT_NE(p.PrivateDict, nullptr);
    ASSERT_NE(p.CharStringsDict, nullptr);
    EXPECT_EQ(p.CharStringsDict->Count(), 2u);
    auto bytesOf = [](const IPSStackItem& I) { return dynamic_cast<TPSString*>(I->Object)->Data; };
    EXPECT_EQ(bytesOf(p.CharStringsDict->Find("A")), (TBytes1{1, 2, 3})) << lenIV;
    ASSERT_NE(p.SubrsArray, nullptr);
    EXPECT_EQ(bytesOf(p.SubrsArray->GetItem(1)), (TBytes1{12, 13})) << lenIV;
    EXPECT_NE(p.FontDirectory->Find("TestFont"), nullptr);
  }
}

TEST(PSProcessor, LoadFontTakesAnEncodingByName) {
  TPSProcessor p(MakeType1({{".notdef", {139, 139, 13, 14}}}, {}));
  p.LoadFont();
  EXPECT_EQ(p.EncodingArray, nullptr);
  EXPECT_EQ(p.EncodingName, "WinAnsiEncoding");
}

TEST(PSProcessor, LoadFontWithoutAFontDictionaryCollectsNothing) {
  TPSProcessor p(Bytes("/a 1 def 3 dict begin /b 2 def end"));
  EXPECT_NO_THROW(p.LoadFont());
  EXPECT_EQ(p.FontDict, nullptr);
  EXPECT_EQ(p.PrivateDict, nullptr);
  EXPECT_EQ(p.CharStringsDict, nullptr);
  EXPECT_EQ(p.EncodingArray, nullptr);
}

TEST(PSProcessor, OperatorTableHoldsItsSixtyNineOperators) {
  const auto list = PSCommandList();
  ASSERT_EQ(list.size(), 69u);
  EXPECT_STREQ(list.front().Name, "add");
  EXPECT_STREQ(list.back().Name, "bitshift");
  EXPECT_EQ(PSCommands().size(), 69u);
}

}  // namespace
}  // namespace vyk::tests
