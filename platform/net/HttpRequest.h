// A connection to one server (scheme, host and port) and a request on it (verb and
// path), kept open between sends so that the shared session's pool reuses the live
// connection. Every send applies the same rules, whoever asks:
//  - only http and https, for redirects too, at most kMaxRedirects of them, never from
//    https to http, and only to hosts the host program allows;
//  - an Authorization header goes only over https or to a loopback host, and never to
//    a host a redirect leads to;
//  - TLS 1.2 or newer, with the peer's certificate and name always verified;
//  - no proxy but the configured one, and a client certificate only from a configured
//    file, for the host it is configured for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

constexpr int kMaxRedirects = 10;
// Resolving and connecting together.
constexpr int32_t kConnectTimeoutMs = 5000;
// When the caller gives no time-out: the stall after which a send or a receive fails.
constexpr int32_t kDefaultTransferTimeoutMs = 30000;
constexpr int32_t kDefaultConnectTimeoutMs = 60000;
// The largest response body read, announced or received.
constexpr int64_t kMaxResponseBytes = 64 * 1024 * 1024;
constexpr size_t kMaxUrlLength = 8192;

// A URL split as the client needs it. Scheme lower-cased; Host without brackets;
// Path runs from the path to the end of the URL (query and fragment included), "/" when
// the URL has none.
struct TUrlParts {
  std::string Scheme;
  std::string Host;
  int Port = 0;
  std::string Origin;  // scheme://authority as written, without user information
  std::string Path;
  bool Secure() const { return Scheme == "https"; }
};
// Raises ENetOSError (kNetUnrecognizedScheme for a scheme other than http and https,
// kNetInvalidUrl for the rest).
TUrlParts CrackUrl(std::string_view Url);
bool IsLoopbackHost(std::string_view Host);

class THttpConnection {
 public:
  explicit THttpConnection(TUrlParts Parts);
  const TUrlParts& Parts() const { return FParts; }

 private:
  TUrlParts FParts;
};

struct THttpResponse {
  int32_t StatusCode = 0;
  bool HasContentType = false;
  std::string ContentType;
  // -1 when the response announced none.
  int64_t ContentLength = -1;
  std::string Body;
};

struct THttpSendOptions {
  // Header lines without their line ends, in the order they are to be sent.
  std::vector<std::string> Headers;
  std::string Body;
  // 0: the defaults above.
  int32_t TimeoutMs = 0;
  int64_t MaxResponseBytes = kMaxResponseBytes;
};

class THttpRequest {
 public:
  // Opens the shared session when it is not open yet.
  THttpRequest(THttpConnection& Connection, std::string Verb, std::string Path);
  ~THttpRequest();
  THttpRequest(const THttpRequest&) = delete;
  THttpRequest& operator=(const THttpRequest&) = delete;

  const std::string& Verb() const { return FVerb; }
  const std::string& Path() const { return FPath; }
  THttpConnection& Connection() const { return FConnection; }

  // Sends the request and reads the whole response; raises ENetOSError on every failure
  // to reach, secure, send or read, and on a response over the size limit. A response
  // that ends before its announced length gives what arrived.
  THttpResponse Send(const THttpSendOptions& Options);

 private:
  THttpConnection& FConnection;
  std::string FVerb;
  std::string FPath;
  void* FEasy = nullptr;  // CURL*
};

}  // namespace platform::net
