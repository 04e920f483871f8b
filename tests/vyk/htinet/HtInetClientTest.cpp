#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/net/HttpRequest.h"
#include "platform/net/NetError.h"
#include "platform/net/NetSession.h"
#include "tests/vyk/htinet/LoopbackServer.h"
#include "vyk/htinet/HtInetClient.h"

namespace vyk {
namespace {

using platform::net::ENetOSError;
using test::HttpReply;
using test::TLoopbackServer;
using test::TRecordedRequest;
using test::TServerReply;

// The header lines of a request without Host, which the network layer puts first.
std::vector<std::string> HeadersAfterHost(const TRecordedRequest& r) {
  std::vector<std::string> lines;
  for (const std::string& h : r.Headers)
    if (h.rfind("Host:", 0) != 0) lines.push_back(h);
  return lines;
}

int ErrorCodeOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const ENetOSError& e) {
    return e.ErrorCode;
  }
  return 0;
}

TServerReply Echo(const TRecordedRequest& r) {
  return HttpReply(200, {"Content-Type: text/plain; charset=utf-8"}, r.Method + " " + r.Target);
}

class HtInetClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FCertificate = new test::TTestCertificate;
    FCertificateMade = FCertificate->Make();
  }
  static void TearDownTestSuite() {
    delete FCertificate;
    FCertificate = nullptr;
  }
  void SetUp() override { Configure(true); }
  void TearDown() override { platform::net::SetNetConfiguration({}); }

  void Configure(bool TrustTestAuthority) {
    platform::net::TNetConfiguration c;
    c.AllowedHosts = {"127.0.0.1", "localhost"};
    if (TrustTestAuthority) c.CAFile = FCertificate->CertificateFile;
    platform::net::SetNetConfiguration(c);
  }
  test::TTlsSetup Tls() const { return {FCertificate->CertificateFile, FCertificate->KeyFile, 0, {}, {}}; }
  static String U(const std::string& s) { return platform::Utf8ToString(s); }

  static test::TTestCertificate* FCertificate;
  static bool FCertificateMade;
};

test::TTestCertificate* HtInetClientTest::FCertificate = nullptr;
bool HtInetClientTest::FCertificateMade = false;

TEST_F(HtInetClientTest, ReusesTheRequestForTheSameUrlAndTheConnectionForTheSameServer) {
  ASSERT_TRUE(FCertificateMade);
  TLoopbackServer plain(Echo);
  const test::TTlsSetup tls = Tls();
  TLoopbackServer secure(Echo, &tls);
  THtInetClient client;
  EXPECT_EQ(client.Get(U(plain.Url("/a?x=1"))), u"GET /a?x=1");
  auto* connect = client.Connect;
  auto* request = client.Request;
  EXPECT_EQ(client.LastHost, u"127.0.0.1");
  EXPECT_EQ(client.LastPath, u"/a?x=1");
  client.Get(U(plain.Url("/a?x=1")));
  EXPECT_EQ(client.Request, request);
  EXPECT_EQ(client.Connect, connect);
  client.Get(U(plain.Url("/b")));
  // A new request (its address may be the old one's again).
  EXPECT_EQ(client.Request->Path(), "/b");
  EXPECT_EQ(client.Connect, connect);
  EXPECT_EQ(client.LastPath, u"/b");
  // The three requests came on one live connection.
  std::vector<TRecordedRequest> got = plain.Requests();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].Connection, got[2].Connection);
  EXPECT_EQ(plain.Connections(), 1);

  EXPECT_EQ(client.Get(U(secure.Url("/b"))), u"GET /b");
  EXPECT_EQ(client.Connect->Parts().Scheme, "https");
  EXPECT_EQ(client.Get(U(plain.Url("/b"))), u"GET /b");
  EXPECT_EQ(client.Connect->Parts().Scheme, "http");
  EXPECT_EQ(secure.Requests().size(), 1u);
  EXPECT_EQ(plain.Requests().size(), 4u);
  // Another port of the same host and scheme is another connection too.
  TLoopbackServer other(Echo);
  EXPECT_EQ(client.Get(U(other.Url("/b"))), u"GET /b");
  EXPECT_EQ(client.Connect->Parts().Port, other.Port());
  EXPECT_EQ(other.Requests().size(), 1u);
}

TEST_F(HtInetClientTest, PostAfterGetOfTheSameUrlSendsPost) {
  TLoopbackServer server(Echo);
  THtInetClient client;
  const String url = U(server.Url("/form"));
  EXPECT_EQ(client.Get(url), u"GET /form");
  EXPECT_EQ(client.Post(url, "a=1", u"application/x-www-form-urlencoded"), u"POST /form");
  EXPECT_EQ(client.Delete(url, "id=2", String()), u"DELETE /form");
  std::vector<TRecordedRequest> got = server.Requests();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].Method, "POST");
  EXPECT_EQ(got[1].Body, "a=1");
  EXPECT_EQ(got[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got[2].Method, "DELETE");
  EXPECT_EQ(got[2].Body, "id=2");
}

TEST_F(HtInetClientTest, AuthorizationNeedsAPassword) {
  TLoopbackServer server(Echo);
  THtInetClient client;
  client.User = u"user";
  client.Get(U(server.Url("/")));
  client.Password = u"pass";
  client.Get(U(server.Url("/")));
  std::vector<TRecordedRequest> got = server.Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].HasHeader("Authorization"));
  EXPECT_EQ(got[1].Header("Authorization"), "Basic dXNlcjpwYXNz");
}

TEST_F(HtInetClientTest, PostContentTypeIsThatRequestsOnly) {
  TLoopbackServer server(Echo);
  THtInetClient client;
  client.Post(U(server.Url("/p")), "x", String());
  client.Get(U(server.Url("/p")));
  client.ContentType = u"text/plain";
  client.Post(U(server.Url("/p")), "y", u"application/json");
  std::vector<TRecordedRequest> got = server.Requests();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_FALSE(got[1].HasHeader("Content-Type"));
  EXPECT_EQ(got[2].Header("Content-Type"), "application/json");
  EXPECT_EQ(client.ContentType, u"text/plain");
}

TEST_F(HtInetClientTest, TheHeaderBlockKeepsItsOrder) {
  TLoopbackServer server(Echo);
  THtInetClient client;
  client.User = u"us\u00e9r";
  client.Password = u"p";
  client.Referer = u"http://127.0.0.1/from";
  client.Post(U(server.Url("/h")), "abc", u"text/plain");
  client.User = String();
  client.Password = String();
  client.Referer = String();
  client.Get(U(server.Url("/h")));
  std::vector<TRecordedRequest> got = server.Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Headers.front(), "Host: 127.0.0.1:" + std::to_string(server.Port()));
  // Base64 of the UTF-8 bytes of "usér:p".
  EXPECT_EQ(HeadersAfterHost(got[0]),
            (std::vector<std::string>{"Authorization: Basic dXPDqXI6cA==", "Referer: http://127.0.0.1/from",
                                      "Content-Type: text/plain", "Content-Length: 3", "User-Agent: Mozilla/5.0",
                                      "Connection: keep-alive"}));
  EXPECT_EQ(HeadersAfterHost(got[1]), (std::vector<std::string>{"User-Agent: Mozilla/5.0", "Connection: keep-alive"}));
}

TEST_F(HtInetClientTest, AHeaderValueWithALineBreakIsRefused) {
  TLoopbackServer server(Echo);
  THtInetClient client;
  client.Referer = u"x\r\nX-Injected: 1";
  EXPECT_THROW(client.Get(U(server.Url("/"))), EHtInetException);
  EXPECT_TRUE(server.Requests().empty());
}

struct TDecodeCase {
  const char* ContentType;  // null: no Content-Type header
  std::string Body;
  const char16_t* Text;
};

TEST_F(HtInetClientTest, DecodesTheBodyByItsCharset) {
  const std::string fiftyChars = "text/html; charset=utf-8; x-padding=0123456789abcd";
  ASSERT_EQ(fiftyChars.size(), 50u);
  const std::string longType = "text/html; charset=utf-8; p=" + std::string(300, 'x');
  const TDecodeCase cases[] = {
      {"text/html; charset=UTF-8", "\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
      {"text/html; charset=utf8", "\xC3\xA9", u"\u00e9"},
      // A quoted label is no label: the bytes fall back to Windows-1252.
      {"text/html; charset=\"unicode-1-1-utf-8\"", "\xC3\xA9", u"\u00c3\u00a9"},
      {"text/html", "\xE9\x80", u"\u00e9\u20ac"},
      {nullptr, "\xE9", u"\u00e9"},
      {"text/plain; charset=koi8-r", "\xC1", u"\u0430"},
      {"text/plain; charset=no-such-charset", "\xE9", u"\u00e9"},
      {fiftyChars.c_str(), "\xC3\xA9", u"\u00e9"},
      {longType.c_str(), "\xC3\xA9", u"\u00e9"},
  };
  size_t index = 0;
  TLoopbackServer server([&](const TRecordedRequest&) {
    const TDecodeCase& c = cases[index];
    if (!c.ContentType) return HttpReply(200, {}, c.Body);
    return HttpReply(200, {std::string("Content-Type: ") + c.ContentType}, c.Body);
  });
  THtInetClient client;
  for (index = 0; index < std::size(cases); ++index) {
    const TDecodeCase& c = cases[index];
    SCOPED_TRACE(c.ContentType ? c.ContentType : "(none)");
    const String text = client.Get(U(server.Url("/" + std::to_string(index))));
    EXPECT_EQ(text, String(c.Text));
    EXPECT_EQ(client.ResponseContentType, c.ContentType ? U(c.ContentType) : String());
    EXPECT_EQ(client.ResponseCode, 200u);
  }
}

TEST_F(HtInetClientTest, Status401RaisesAndOtherStatusesReturnTheBody) {
  TLoopbackServer server([](const TRecordedRequest& r) {
    return r.Target == "/secret" ? HttpReply(401, {}, "denied") : HttpReply(404, {}, "not here");
  });
  THtInetClient client;
  try {
    client.Get(U(server.Url("/secret")));
    ADD_FAILURE() << "no exception";
  } catch (const EHtInetException& e) {
    EXPECT_EQ(e.Message(), u"401: denied");
  }
  EXPECT_EQ(client.ResponseCode, 401u);
  EXPECT_EQ(client.Get(U(server.Url("/missing"))), u"not here");
  EXPECT_EQ(client.ResponseCode, 404u);
}

TEST_F(HtInetClientTest, GetBytesReturnsTheBytesReceived) {
  TLoopbackServer server([](const TRecordedRequest& r) {
    if (r.Target == "/short")  // announces 100 bytes, sends 10 and closes
      return TServerReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", true, false};
    if (r.Target == "/huge")  // announces more than the client reads
      return TServerReply{
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(platform::net::kMaxResponseBytes + 1) + "\r\n\r\nabc",
          true, false};
    return HttpReply(203, {"Content-Type: application/octet-stream"}, std::string("\0\x01\xFF", 3));
  });
  THtInetClient client;
  client.ResponseContentType = u"kept";
  EXPECT_EQ(client.GetBytes(U(server.Url("/bin"))), (std::vector<uint8_t>{0, 1, 0xFF}));
  EXPECT_EQ(client.ResponseCode, 203u);
  EXPECT_EQ(client.ResponseContentType, u"kept");
  const std::vector<uint8_t> got = client.GetBytes(U(server.Url("/short")));
  EXPECT_EQ(std::string(got.begin(), got.end()), "0123456789");
  try {
    client.GetBytes(U(server.Url("/huge")));
    ADD_FAILURE() << "no exception";
  } catch (const ENetOSError& e) {
    EXPECT_EQ(e.ErrorCode, platform::net::kNetResponseTooLarge);
  }
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(HtInetClientTest, ABodyWithoutALengthIsCutOffAtTheLimit) {
  TLoopbackServer server([](const TRecordedRequest&) {
    return TServerReply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'), true, false};
  });
  platform::net::THttpConnection connection(platform::net::CrackUrl(server.Url("/")));
  platform::net::THttpRequest request(connection, "GET", "/stream");
  platform::net::THttpSendOptions options;
  options.MaxResponseBytes = 1000;
  EXPECT_EQ(ErrorCodeOf([&] { request.Send(options); }), platform::net::kNetResponseTooLarge);
  options.MaxResponseBytes = 5000;
  EXPECT_EQ(request.Send(options).Body.size(), 5000u);
}

TEST_F(HtInetClientTest, GetBytesSendsNothingForAnOverlongUrl) {
  TLoopbackServer server(Echo);
  THtInetClient client;
  std::string url = server.Url("/");
  url += std::string(kMaxGetBytesUrlLength + 1 - url.size(), 'a');
  ASSERT_EQ(url.size(), 4097u);
  EXPECT_TRUE(client.GetBytes(U(url)).empty());
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(client.Request, nullptr);
  url.pop_back();
  EXPECT_EQ(client.GetBytes(U(url)).size(), 4 + url.size() - server.Url("").size());
}

TEST_F(HtInetClientTest, RefusesOtherSchemesAndHostsNotAllowed) {
  TLoopbackServer server(Echo);
  THtInetClient client;
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(u"file:///etc/passwd"); }), platform::net::kNetUnrecognizedScheme);
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(u"ftp://127.0.0.1/"); }), platform::net::kNetUnrecognizedScheme);
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(u"http:///nohost"); }), platform::net::kNetInvalidUrl);
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(server.Url("/a\r\nX-Injected: 1"))); }), platform::net::kNetInvalidUrl);
  platform::net::TNetConfiguration c;
  c.AllowedHosts = {"localhost"};
  platform::net::SetNetConfiguration(c);
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(server.Url("/"))); }), platform::net::kNetHostNotAllowed);
  platform::net::SetNetConfiguration({});
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(server.Url("/"))); }), platform::net::kNetHostNotAllowed);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HtInetClientTest, RedirectsStayOnSafeRoads) {
  ASSERT_TRUE(FCertificateMade);
  TLoopbackServer plain([](const TRecordedRequest& r) {
    if (r.Target == "/loop") return HttpReply(302, {"Location: /loop"}, "");
    if (r.Target == "/away")
      return HttpReply(307, {"Location: http://localhost:" + r.Header("Host").substr(10) + "/there"}, "");
    if (r.Target == "/file") return HttpReply(302, {"Location: file:///etc/passwd"}, "");
    if (r.Target == "/seeother") return HttpReply(303, {"Location: /there"}, "");
    if (r.Target == "/userinfo")
      return HttpReply(302, {"Location: http://evil:secret@" + r.Header("Host") + "/there"}, "");
    return Echo(r);
  });
  const int plainPort = plain.Port();
  const test::TTlsSetup tls = Tls();
  TLoopbackServer secure(
      [plainPort](const TRecordedRequest&) {
        return HttpReply(302, {"Location: http://127.0.0.1:" + std::to_string(plainPort) + "/down"}, "");
      },
      &tls);
  THtInetClient client;
  client.User = u"u";
  client.Password = u"p";
  // Another host (another name of the loopback address) gets no Authorization.
  EXPECT_EQ(client.Get(U(plain.Url("/away"))), u"GET /there");
  std::vector<TRecordedRequest> got = plain.Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].HasHeader("Authorization"));
  EXPECT_EQ(got[1].Header("Host"), "localhost:" + std::to_string(plainPort));
  EXPECT_FALSE(got[1].HasHeader("Authorization"));
  // A 303 after a POST goes on as a GET without the body.
  EXPECT_EQ(client.Post(U(plain.Url("/seeother")), "body", String()), u"GET /there");
  got = plain.Requests();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3].Body, "");
  EXPECT_FALSE(got[3].HasHeader("Content-Type"));

  // User information in a Location is not sent (nor is the client's own over it).
  THtInetClient anonymous;
  EXPECT_EQ(anonymous.Get(U(plain.Url("/userinfo"))), u"GET /there");
  got = plain.Requests();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_FALSE(got[5].HasHeader("Authorization"));

  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(secure.Url("/up"))); }), platform::net::kNetRedirectFailed);
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(plain.Url("/file"))); }), platform::net::kNetRedirectFailed);
  const size_t before = plain.Requests().size();
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(plain.Url("/loop"))); }), platform::net::kNetRedirectFailed);
  got = plain.Requests();
  EXPECT_EQ(got.size(), before + 1 + platform::net::kMaxRedirects);
  EXPECT_TRUE(std::none_of(got.begin(), got.end(), [](const TRecordedRequest& r) { return r.Target == "/down"; }));
}

TEST_F(HtInetClientTest, TlsIsVerifiedAndAtLeastVersion12) {
  ASSERT_TRUE(FCertificateMade);
  const test::TTlsSetup tls = Tls();
  TLoopbackServer secure(Echo, &tls);
  THtInetClient client;
  EXPECT_EQ(client.Get(U(secure.Url("/ok"))), u"GET /ok");
  // Without the test's authority its certificate is a stranger's.
  Configure(false);
  THtInetClient stranger;
  EXPECT_EQ(ErrorCodeOf([&] { stranger.Get(U(secure.Url("/self-signed"))); }), platform::net::kNetSecureFailure);
  Configure(true);
  test::TTlsSetup old = tls;
  old.MaxVersion = TLS1_1_VERSION;
  old.CipherList = "DEFAULT:@SECLEVEL=0";
  TLoopbackServer legacy(Echo, &old);
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(legacy.Url("/old"))); }), platform::net::kNetSecureFailure);
  EXPECT_EQ(secure.Requests().size(), 1u);
  EXPECT_TRUE(legacy.Requests().empty());
}

TEST_F(HtInetClientTest, AClientCertificateGoesOnlyToTheHostItIsConfiguredFor) {
  ASSERT_TRUE(FCertificateMade);
  test::TTestCertificate mine;
  ASSERT_TRUE(mine.Make());
  test::TTlsSetup tls = Tls();
  tls.ClientAuthority = mine.CertificateFile;
  TLoopbackServer secure(Echo, &tls);
  platform::net::TNetConfiguration c = platform::net::NetConfiguration();
  const auto noCertificate = [&](const char* Path) {
    THtInetClient client;
    try {
      client.Get(U(secure.Url(Path)));
      ADD_FAILURE() << "no exception";
    } catch (const EHtInetException& e) {
      EXPECT_EQ(e.Message(), u"No SSL certificates found");
    }
  };
  noCertificate("/none");
  c.ClientCertificates = {
      {"localhost", platform::net::TCertificateType::ctPEM, mine.CertificateFile, mine.KeyFile, ""}};
  platform::net::SetNetConfiguration(c);
  noCertificate("/other-host");
  EXPECT_TRUE(secure.Requests().empty());
  c.ClientCertificates[0].Host = "127.0.0.1";
  platform::net::SetNetConfiguration(c);
  THtInetClient client;
  EXPECT_EQ(client.Get(U(secure.Url("/mine"))), u"GET /mine");
  ASSERT_EQ(secure.Requests().size(), 1u);
}

// When a server asks for a client certificate and none is configured for its host, the
// configured store (PEM or PKCS#12) offers one: the first certificate with its key whose
// issuer the server names among the authorities it accepts, or the first of all when it
// names none. Without one "No SSL certificates found", as before.
TEST_F(HtInetClientTest, AClientCertificateIsChosenFromTheStoreByTheAuthoritiesTheServerAccepts) {
  ASSERT_TRUE(FCertificateMade);
  test::TTestCertificate a, b;
  ASSERT_TRUE(a.Make("Test authority A"));
  ASSERT_TRUE(b.Make("Test authority B"));
  std::string alice, aliceKey, bob, bobKey;
  ASSERT_TRUE(a.Issue("alice", alice, aliceKey));
  ASSERT_TRUE(b.Issue("bob", bob, bobKey));
  const std::string folder = a.Folder;
  const auto read = [](const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Bob's key stands apart from his certificate, after Alice's pair.
  const std::string pem = folder + "/store.pem";
  std::ofstream(pem, std::ios::binary) << read(bob) << read(alice) << read(aliceKey) << read(bobKey);
  const std::string onlyBob = folder + "/bob-only.pem";
  std::ofstream(onlyBob, std::ios::binary) << read(bob) << read(bobKey);
  const std::string p12 = folder + "/store.p12";
  ASSERT_EQ(std::system(("openssl pkcs12 -export -in " + alice + " -inkey " + aliceKey + " -certfile " +
                         a.CertificateFile + " -passout pass:secret -out " + p12 + " >/dev/null 2>&1")
                            .c_str()),
            0);

  const struct {
    const char* Name;
    platform::net::TCertificateType Type;
    std::string File, Password;
    const test::TTestCertificate* Authority;
    bool Named;
    const char* Subject;  // nullptr: "No SSL certificates found"
  } cases[] = {
      {"PEM, A named", platform::net::TCertificateType::ctPEM, pem, "", &a, true, "/CN=alice"},
      {"PEM, B named", platform::net::TCertificateType::ctPEM, pem, "", &b, true, "/CN=bob"},
      {"PEM, none named", platform::net::TCertificateType::ctPEM, pem, "", &b, false, "/CN=bob"},
      {"PEM without A's", platform::net::TCertificateType::ctPEM, onlyBob, "", &a, true, nullptr},
      {"PKCS#12, A named", platform::net::TCertificateType::ctPKCS12, p12, "secret", &a, true, "/CN=alice"},
      {"PKCS#12, B named", platform::net::TCertificateType::ctPKCS12, p12, "secret", &b, true, nullptr},
      {"PKCS#12, wrong password", platform::net::TCertificateType::ctPKCS12, p12, "wrong", &a, true, nullptr},
      {"no such store", platform::net::TCertificateType::ctPEM, folder + "/missing.pem", "", &a, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTlsSetup tls = Tls();
    tls.ClientAuthority = c.Authority->CertificateFile;
    tls.NameClientAuthority = c.Named;
    TLoopbackServer secure(Echo, &tls);
    platform::net::TNetConfiguration config = platform::net::NetConfiguration();
    config.ClientCertificateStore = {c.Type, c.File, c.Password};
    platform::net::SetNetConfiguration(config);
    THtInetClient client;
    if (c.Subject) {
      String text;
      try {
        text = client.Get(U(secure.Url("/stored")));
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      EXPECT_EQ(text, u"GET /stored");
      ASSERT_EQ(secure.Requests().size(), 1u);
      EXPECT_EQ(secure.Requests()[0].ClientSubject, c.Subject);
    } else {
      try {
        client.Get(U(secure.Url("/stored")));
        ADD_FAILURE() << "no exception";
      } catch (const EHtInetException& e) {
        EXPECT_EQ(e.Message(), u"No SSL certificates found");
      }
      EXPECT_TRUE(secure.Requests().empty());
    }
  }
}

TEST_F(HtInetClientTest, TimeOutEndsAStalledResponse) {
  TLoopbackServer server([](const TRecordedRequest&) { return TServerReply{"", false, true}; });
  THtInetClient client;
  client.TimeOut = 1000;
  EXPECT_EQ(ErrorCodeOf([&] { client.Get(U(server.Url("/stall"))); }), platform::net::kNetTimeout);
}

TEST_F(HtInetClientTest, ProxiesComeFromTheConfigurationOnly) {
  TLoopbackServer server(Echo);
  // A proxy the environment names (nothing listens there) is not used.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  THtInetClient client;
  const String text = client.Get(U(server.Url("/direct")));
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");
  EXPECT_EQ(text, u"GET /direct");
}

TEST(ContentTypeCharset, TakesTheTextAfterCharsetUpToASemicolon) {
  EXPECT_EQ(ContentTypeCharset(u"text/html; charset=UTF-8"), u"utf-8");
  EXPECT_EQ(ContentTypeCharset(u"text/html;CHARSET= koi8-r ;q=1"), u"koi8-r");
  EXPECT_EQ(ContentTypeCharset(u"text/html"), u"");
  EXPECT_EQ(ContentTypeCharset(u"charset="), u"");
  EXPECT_EQ(ContentTypeCharset(u"text/plain; charset=\"utf-8\""), u"\"utf-8\"");
}

TEST(NetUrl, CrackUrlSplitsHostPortAndPath) {
  const platform::net::TUrlParts p = platform::net::CrackUrl("HTTPS://user:pw@[::1]:8443/a/b?q=1#f");
  EXPECT_EQ(p.Scheme, "https");
  EXPECT_EQ(p.Host, "::1");
  EXPECT_EQ(p.Port, 8443);
  EXPECT_EQ(p.Origin, "https://[::1]:8443");
  EXPECT_EQ(p.Path, "/a/b?q=1#f");
  EXPECT_EQ(platform::net::CrackUrl("http://Example.org?x").Path, "/?x");
  EXPECT_EQ(platform::net::CrackUrl("http://example.org").Port, 80);
  for (const char* bad : {"http://h:0/", "http://h:99999/", "http://h:x/", "http://[::1/", "//h/", "http://a b/"})
    EXPECT_THROW(platform::net::CrackUrl(bad), ENetOSError) << bad;
  EXPECT_TRUE(platform::net::IsLoopbackHost("127.0.0.1"));
  EXPECT_TRUE(platform::net::IsLoopbackHost("::1"));
  EXPECT_TRUE(platform::net::IsLoopbackHost("LOCALHOST"));
  EXPECT_TRUE(platform::net::IsLoopbackHost("127.1.2.3"));
  EXPECT_FALSE(platform::net::IsLoopbackHost("127.0.0.1.example.org"));
  EXPECT_FALSE(platform::net::IsLoopbackHost("10.0.0.1"));
}

}  // namespace
}  // namespace vyk
