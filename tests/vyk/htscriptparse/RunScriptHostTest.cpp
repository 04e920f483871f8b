// The script runner as a host program: the scripts of tests/data/script/host use the
// host's library (texts, lists, dates, the HTML helpers, an HTTP client) and print the
// globals their .expected files name. The client talks only to the loopback server the
// test starts, and only when the runner names its host with --allow-host.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htinet/LoopbackServer.h"

namespace vyk::tests {
namespace {

#ifdef TESSIVO_RUNSCRIPT

struct TRunResult {
  int Code = -1;
  std::string Out;
  std::string Err;
};

std::string Quoted(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TRunResult RunScript(const std::vector<std::string>& Arguments) {
  ::tests::TempDir dir;
  std::string command = Quoted(TESSIVO_RUNSCRIPT);
  for (const std::string& a : Arguments) command += " " + Quoted(a);
  command += " 2>" + Quoted((dir / "err").string());
  TRunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.Out.append(buffer, n);
  const int status = pclose(pipe);
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Err = ::tests::ReadFileText(dir / "err");
  return r;
}

std::filesystem::path HostScripts() { return ::tests::DataDir() / "script" / "host"; }

// The names an expected output prints, in its order, for --print.
std::string PrintedNames(const std::string& Expected) {
  static const std::regex kName("^([A-Za-z0-9_]+)=", std::regex::multiline);
  std::string names;
  for (auto it = std::sregex_iterator(Expected.begin(), Expected.end(), kName); it != std::sregex_iterator(); ++it)
    names += (names.empty() ? "" : ",") + (*it)[1].str();
  return names;
}

// What the loopback server answers on each path the client script asks for.
test::TServerReply Answer(const test::TRecordedRequest& R) {
  if (R.Target == "/greeting")
    return test::HttpReply(200, {"Content-Type: text/plain; charset=utf-8"}, "Gr\xC3\xBC\xC3\x9F" "e aus dem Loopback");
  if (R.Target == "/form") return test::HttpReply(200, {"Content-Type: text/plain"}, "got " + R.Method + " " + R.Body);
  if (R.Target == "/bytes")
    return test::HttpReply(200, {"Content-Type: application/octet-stream"}, std::string("\x00\x01\x02\xFE\xFF", 5));
  return test::HttpReply(404, {"Content-Type: text/plain"}, "not here");
}

// Runs host/<Name>.pas printing the globals of <Name>.expected, which it must print.
void ExpectPrintsItsExpectedResults(const std::string& Name) {
  const std::string expected = ::tests::ReadFileText(HostScripts() / (Name + ".expected"));
  const TRunResult r = RunScript({(HostScripts() / (Name + ".pas")).string(), "--print=" + PrintedNames(expected)});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, expected);
}

TEST(RunScriptHost, LibraryScriptPrintsItsExpectedResults) { ExpectPrintsItsExpectedResults("library"); }

// The runner opens ICU only when a text needs it; the answers are those of a program
// linked with ICU (unicode.expected was printed by one).
TEST(RunScriptHost, TextsBeyondAsciiAnswerAsWithIcuLinked) { ExpectPrintsItsExpectedResults("unicode"); }

TEST(RunScriptHost, ClientScriptTalksToTheAllowedLoopbackServer) {
  test::TLoopbackServer server(Answer);
  const std::string expected = ::tests::ReadFileText(HostScripts() / "inet.expected");
  // The option repeats: each names one more host.
  const TRunResult r =
      RunScript({(HostScripts() / "inet.pas").string(), "--allow-host=localhost", "--allow-host=127.0.0.1",
                 "--print=" + PrintedNames(expected), "base=" + server.Url("")});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, expected);
  const std::vector<test::TRecordedRequest> got = server.Requests();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].Method + " " + got[0].Target, "GET /greeting");
  EXPECT_EQ(got[0].Header("Referer"), "https://example.test/");
  EXPECT_EQ(got[1].Method + " " + got[1].Target, "POST /form");
  EXPECT_EQ(got[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got[1].Body, "name=a+b%2f%c3%a9");
  EXPECT_EQ(got[2].Method + " " + got[2].Target, "GET /bytes");
  EXPECT_EQ(got[3].Method + " " + got[3].Target, "GET /missing");
  // The Post's content type was its own: the GETs after it send none.
  EXPECT_FALSE(got[2].HasHeader("Content-Type"));
  EXPECT_FALSE(got[3].HasHeader("Content-Type"));
}

// Without --allow-host the runner allows no host, and one that names another host does
// not open the loopback address either: the script raises before anything is sent.
TEST(RunScriptHost, ClientReachesNoHostTheRunnerDidNotName) {
  test::TLoopbackServer server(Answer);
  const std::string script = (HostScripts() / "inet.pas").string();
  const std::string base = "base=" + server.Url("");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{script, base}, std::vector<std::string>{script, "--allow-host=localhost", base},
        std::vector<std::string>{script, "--allow-host=127.0.0.2", base}}) {
    const TRunResult r = RunScript(arguments);
    EXPECT_EQ(r.Code, 1) << arguments[1];
    EXPECT_EQ(r.Err.rfind("The host is not allowed", 0), 0u) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  EXPECT_EQ(server.Requests().size(), 0u);
  EXPECT_EQ(server.Connections(), 0);
}

TEST(RunScriptHost, AllowHostWithoutAHostIsAWrongArgument) {
  const TRunResult r = RunScript({(HostScripts() / "library.pas").string(), "--allow-host="});
  EXPECT_EQ(r.Code, 2);
  EXPECT_EQ(r.Err, "--allow-host names no host\n");
}

#else

TEST(RunScriptHost, NeedsTheRunner) { GTEST_SKIP() << "the benchmark programs are not built"; }

#endif

}  // namespace
}  // namespace vyk::tests
