// The "cellIs" conditional-format rules of the corpus workbooks, read by
// scripts/generate/cellis_rules.py into tests/data/script/cellis-rules.tsv, compiled as the
// spreadsheet reader builds them: "value", the rule's operator and its formula. What each
// rule gives (its postfix list, or the message and position it fails with) is pinned in
// tests/data/script/cellis-outcomes.txt; under the document profile, what each rule
// gives on a table of cells in tests/data/script/cellis-document-outcomes.txt, with the
// whole library registered and every host allowed, reaching no file and no server.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/NetSession.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htinet/LoopbackServer.h"
#include "tests/vyk/htscriptparse/ExpressionDump.h"
#include "vyk/htscriptparse/CellCondition.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"

namespace vyk::tests {
namespace {

using namespace platform;

std::vector<std::string> SplitTabs(const std::string& Line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(Line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::string Unescape(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\\' || i + 1 == Text.size()) {
      out += Text[i];
      continue;
    }
    const char c = Text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// The reader's operator text: "=" for equal and for any name it does not know.
const char* OperatorText(const std::string& Name) {
  if (Name == "greaterThan") return ">";
  if (Name == "lessThan") return "<";
  if (Name == "greaterThanOrEqual") return ">=";
  if (Name == "lessThanOrEqual") return "<=";
  if (Name == "notEqual") return "<>";
  return "=";
}

std::string Outcome(const String& Text) {
  try {
    std::unique_ptr<TScriptExpression> e = TScriptExpression::CreateAndParse(Text);
    return "compiles: " + DumpItems(*e);
  } catch (const EHtScriptException& x) {
    return "fails: " + StringToUtf8(x.Message()) + " (position " + std::to_string(x.SourcePos) + ")";
  }
}

TEST(CellIsRules, EveryCorpusRuleCompilesOrFailsWithAPositionedMessage) {
  const std::string rules = ::tests::ReadFileText(::tests::DataDir() / "script" / "cellis-rules.tsv");
  std::istringstream in(rules);
  std::string line, actual;
  int32_t count = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 5u) << line;
    // The workbooks are those of the corpus, where it is at hand.
    const std::filesystem::path workbooks = ::tests::CorpusDir() / "xlsx";
    if (std::filesystem::is_directory(workbooks)) {
      EXPECT_TRUE(std::filesystem::exists(workbooks / f[0])) << f[0];
    }
    const std::string text = "value" + std::string(OperatorText(f[3])) + Unescape(f[4]);
    actual += f[0] + " " + f[1] + " " + f[2] + " " + text + " -> " + Outcome(Utf8ToString(text)) + "\n";
    ++count;
  }
  EXPECT_EQ(count, 24);
  const std::string expected = ::tests::ReadFileText(::tests::DataDir() / "script" / "cellis-outcomes.txt");
  EXPECT_EQ(actual, expected);
}

// The cells every compiled rule is tried on: numbers, texts and an empty cell.
std::vector<Variant> CellValues() {
  return {Variant(),          Variant(int32_t{0}), Variant(int32_t{1}),  Variant(int32_t{2}),   Variant(int32_t{3}),
          Variant(10.0),      Variant(499.5),      Variant(int32_t{500}), Variant(900000.0),    Variant(-3.5),
          Variant(u"std red"), Variant(u"STD RED"), Variant(u"std green"), Variant(u" "),       Variant(u""),
          Variant(u"abc"),    Variant(u"0")};
}

// The comparison a rule states, computed here apart from the engine: a spreadsheet's,
// numbers below texts, texts without letter case, an empty cell as 0 beside a number and
// as an empty text beside a text. The formula is a number or a quoted text.
bool Expected(const std::string& Operator, const std::string& Formula, const Variant& Cell) {
  int sign;
  const bool literalText = Formula.size() >= 2 && Formula.front() == '"' && Formula.back() == '"';
  if (literalText) {
    const std::string text = Formula.substr(1, Formula.size() - 2);
    if (Cell.IsText() || Cell.IsEmpty()) {
      std::string cell = Cell.IsEmpty() ? std::string() : StringToUtf8(VarToString(Cell));
      std::string lit = text;
      for (char& c : cell) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (char& c : lit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      sign = cell < lit ? -1 : cell > lit ? 1 : 0;
    } else {
      sign = -1;
    }
  } else {
    const double lit = std::stod(Formula);
    if (Cell.IsText()) {
      sign = 1;
    } else {
      const double cell = Cell.IsEmpty() ? 0.0 : VarToDouble(Cell);
      sign = cell < lit ? -1 : cell > lit ? 1 : 0;
    }
  }
  const std::string op = OperatorText(Operator);
  if (op == ">") return sign > 0;
  if (op == "<") return sign < 0;
  if (op == ">=") return sign >= 0;
  if (op == "<=") return sign <= 0;
  if (op == "<>") return sign != 0;
  return sign == 0;
}

// The network configuration of a host that allows every host, while the object lives.
class AnyHostAllowed {
 public:
  AnyHostAllowed() {
    platform::net::TNetConfiguration c;
    c.AllowedHosts = {"*"};
    platform::net::SetNetConfiguration(c);
  }
  ~AnyHostAllowed() { platform::net::SetNetConfiguration({}); }
  AnyHostAllowed(const AnyHostAllowed&) = delete;
  AnyHostAllowed& operator=(const AnyHostAllowed&) = delete;
};

// Under the document profile, as the spreadsheet reader compiles them: each rule compiles
// or is refused with its reason, and what compiles agrees on every cell with the rule's
// own comparison. Pinned in tests/data/script/cellis-document-outcomes.txt. The whole
// library is registered, its file and HTTP routines among them, the host allows every
// host, and two cells hold the address of a loopback server and the path of a file: a
// rule that reached either would show there.
TEST(CellIsRules, UnderTheDocumentProfileEveryRuleIsRefusedOrAgreesWithItsComparison) {
  // The library a host script sees is the one the rules compile against.
  EXPECT_NO_THROW(TScriptExpression::CreateAndParse(u"DeleteFile('x')"));
  EXPECT_NO_THROW(TScriptExpression::CreateAndParse(u"THtInetClient.Create.Get('x')"));
  AnyHostAllowed network;
  test::TLoopbackServer server(
      [](const test::TRecordedRequest&) { return test::HttpReply(200, {"Content-Type: text/plain"}, "1"); });
  ::tests::TempDir folder;
  const std::filesystem::path file = folder / "cell.txt";
  ::tests::WriteFileText(file, "kept");
  std::vector<Variant> cells = CellValues();
  cells.push_back(Variant(Utf8ToString(server.Url("/cell"))));
  cells.push_back(Variant(Utf8ToString(file.string())));
  const std::string rules = ::tests::ReadFileText(::tests::DataDir() / "script" / "cellis-rules.tsv");
  std::istringstream in(rules);
  std::string line, actual;
  int32_t compiled = 0, refused = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 5u) << line;
    const std::string formula = Unescape(f[4]);
    String reason;
    std::unique_ptr<THtCellCondition> rule =
        THtCellCondition::TryCreate(Utf8ToString(f[3]), Utf8ToString(formula), reason);
    actual += f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " " + formula + " -> ";
    if (!rule) {
      const std::string r = StringToUtf8(reason);
      actual += "refused: " + r.substr(0, r.find(" at line ")) + "\n";
      ++refused;
      continue;
    }
    ++compiled;
    actual += "compiled:";
    for (const Variant& cell : cells) {
      const bool matches = rule->Matches(cell);
      EXPECT_EQ(matches, Expected(f[3], formula, cell)) << line << " with " << StringToUtf8(VarToStr(cell));
      actual += matches ? " 1" : " 0";
    }
    actual += "\n";
  }
  EXPECT_EQ(compiled, 14);
  EXPECT_EQ(refused, 10);
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_EQ(::tests::ReadFileText(file), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
  const std::string expected = ::tests::ReadFileText(::tests::DataDir() / "script" / "cellis-document-outcomes.txt");
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace vyk::tests
