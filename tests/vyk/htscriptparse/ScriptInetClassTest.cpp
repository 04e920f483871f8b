// THtInetClient as host scripts see it, against a loopback server the test starts.
#include <gtest/gtest.h>

#include <memory>

#include "platform/net/NetSession.h"
#include "platform/rtl/Variant.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htinet/LoopbackServer.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using ::tests::ExceptionMessage;

class ScriptInetClass : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::net::TNetConfiguration c;
    c.AllowedHosts = {"127.0.0.1"};
    platform::net::SetNetConfiguration(c);
  }
  void TearDown() override { platform::net::SetNetConfiguration({}); }

  static std::unique_ptr<THtScriptParser> Ran(const std::string& Text) {
    HtScriptGlobal();
    auto p = std::make_unique<THtScriptParser>(platform::Utf8ToString(Text));
    p->Run();
    return p;
  }
};

// The body repeats the method, the target and the request body, so one string shows what arrived.
// The two bytes at its end are one character in UTF-8, which tells decoded text from raw bytes.
test::TServerReply Answer(const test::TRecordedRequest& r) {
  return test::HttpReply(r.Target == "/missing" ? 404 : 200, {"Content-Type: text/plain; charset=utf-8"},
                         r.Method + " " + r.Target + " " + r.Body + " \xC3\xA9");
}

TEST_F(ScriptInetClass, HostScriptsFetchAndSend) {
  test::TLoopbackServer server(Answer);
  const std::string base = server.Url("");
  std::unique_ptr<THtScriptParser> p =
      Ran("var c: THtInetClient; b: TBytes;\n"
          "begin\n"
          "  c := THtInetClient.Create;\n"
          "  c.User := 'u'; c.Password := 'p'; c.Referer := 'r';\n"
          "  g := c.Get('" +
          base +
          "/a');\n"
          "  t := c.ResponseContentType;\n"
          "  p := c.Post('" +
          base +
          "/a', 'x=\xC3\xA9', '');\n"
          "  d := c.Delete('" +
          base +
          "/missing', '', 'text/plain');\n"
          "  code := c.ResponseCode;\n"
          "  b := c.GetBytes('" +
          base +
          "/b');\n"
          "  n := Length(b);\n"
          "  host := c.LastHost; path := c.LastPath;\n"
          "  c.Free;\n"
          "end");
  // The request body is empty, so the spaces on both sides of it meet and two stand before the
  // accented letter.
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"g")), u"GET /a  \u00e9");
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"t")), u"text/plain; charset=utf-8");
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"p")), u"POST /a x=\u00e9 \u00e9");
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"d")), u"DELETE /missing  \u00e9");
  // The 404 raises nothing: Delete still returned the reply's body, and the status is read
  // afterwards.
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"code")), u"404");
  // "GET /b  " and the two bytes of the e with its accent.
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"n")), u"10");
  // Host and path are those of the last request, the GetBytes of /b.
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"host")), u"127.0.0.1");
  EXPECT_EQ(platform::VarToStr(p->GetVar(u"path")), u"/b");
  std::vector<test::TRecordedRequest> got = server.Requests();
  ASSERT_EQ(got.size(), 4u);
  // User and Password go out with the first request; the count of four shows that no try without
  // them came before it.
  EXPECT_EQ(got[0].Header("Authorization"), "Basic dTpw");
  // Post was given an empty content type, and this default is sent in its place.
  EXPECT_EQ(got[1].Header("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(ScriptInetClass, ScriptsCannotReadTheCredentials) {
  for (const char* member : {"User", "Password"}) {
    const std::string text = std::string("var c: THtInetClient; begin c := THtInetClient.Create; c.") + member +
                             " := 'secret'; s := c." + member + "; c.Free end";
    // The parser is made and run inside the captured call, so a refusal counts whether it comes
    // while compiling or while running.
    const std::string message = ExceptionMessage([&] { Ran(text); });
    EXPECT_NE(message.find(std::string(member) + " cannot be read"), std::string::npos) << message;
    EXPECT_EQ(message.find("secret"), std::string::npos) << message;
  }
}

TEST_F(ScriptInetClass, DocumentsHaveNoClient) {
  for (const char16_t* text :
       {u"THtInetClient.Create", u"THtInetClient.Create.Get('http://127.0.0.1/')", u"value + THtInetClient"}) {
    EXPECT_FALSE(
        ExceptionMessage([&] { TScriptExpression::CreateAndParse(text, TScriptProfile::spDocument); }).empty());
  }
}

}  // namespace
}  // namespace vyk::tests
