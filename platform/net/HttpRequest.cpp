/*
 * Sends HTTP requests through libcurl and follows redirects itself, so that each hop passes the
 * same checks before it goes out. CrackUrl validates and splits a URL; Send takes the parts,
 * checks the host, sets the options afresh on the request's one handle, runs the transfer and
 * turns failures into ENetOSError. During the transfer libcurl calls OnHeader and OnBody, which
 * fill the response through a TTransfer, while OnCertificateAsked finds its store and reports back
 * through thread-local variables. The shared session must be open before Send; the request's
 * constructor sees to that.
 */
#include "platform/net/HttpRequest.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

#include "platform/net/CertificateStore.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/NetError.h"
#include "platform/net/NetSession.h"

namespace platform::net {

using net_detail::Curl;
using net_detail::TCurlFunctions;

namespace {

// Independent of the locale: 'A' (65) becomes 'a' (97), and bytes outside A-Z, UTF-8 ones
// included, stay as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
  return r;
}

// Only s is lowered, so the prefix must be given in lower case; "HTTP/" as a prefix would match
// nothing.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && LowerCase(s.substr(0, prefix.size())) == prefix;
}

std::string Message(std::string_view what, std::string_view detail) {
  std::string m(what);
  if (!detail.empty()) {
    m += ": ";
    m += detail;
  }
  return m;
}

// Groups libcurl's results under the codes callers inspect; a result not listed becomes
// kNetInternalError. Connecting too slowly and stalling later both arrive as
// CURLE_OPERATION_TIMEDOUT.
int32_t CodeOf(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kNetUnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
      return kNetInvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
      return kNetNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return kNetCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return kNetTimeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
      return kNetSecureFailure;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return kNetConnectionError;
    default:
      return kNetInternalError;
  }
}

// Caps the memory set aside on the strength of a Content-Length alone: an announced 60 MB reserves
// 4 MB, and the body grows past that only as bytes arrive.
constexpr int64_t kReserveBytes = 4 * 1024 * 1024;

// What one transfer gathers from libcurl's callbacks.
struct TTransfer {
  THttpResponse* Response;
  int64_t Limit;
  bool TooLarge = false;
};

// libcurl calls this once per header line, with no terminating zero. Returning the line's full
// size goes on with the transfer; any other value aborts it.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  std::string_view line(data, size * count);
  // A new status line (after an interim or redirect response) starts the header anew.
  if (StartsWithNoCase(line, "http/")) {
    t->Response->ContentLength = -1;
    t->Response->HasContentType = false;
    t->Response->ContentType.clear();
    return line.size();
  }
  const size_t colon = line.find(':');
  // The blank line that ends the header block has no colon and is passed over here.
  if (colon == std::string_view::npos) return line.size();
  const std::string name = LowerCase(line.substr(0, colon));
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  if (name == "content-type") {
    // Noted apart from the text, so that an empty Content-Type can be told from an absent one.
    t->Response->HasContentType = true;
    t->Response->ContentType = std::string(value);
  } else if (name == "content-length") {
    int64_t n = -1;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be a number: "12x" stops before the end, "-5" is negative and an
    // overflow sets ec. In those cases the length is left as it was, and OnBody still holds the
    // body to the limit.
    if (ec == std::errc() && end == value.data() + value.size() && n >= 0) t->Response->ContentLength = n;
    if (t->Response->ContentLength > t->Limit) {
      t->TooLarge = true;
      return 0;
    }
    // Room for the announced body at once, within what a short answer may waste.
    if (t->Response->ContentLength > 0)
      t->Response->Body.reserve(static_cast<size_t>(std::min<int64_t>(t->Response->ContentLength, kReserveBytes)));
  }
  return line.size();
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t n = size * count;
  // Tested before appending, so the body never grows past the limit: with a limit of 10 and 8
  // bytes held, a piece of 3 is refused whole. Returning 0 makes libcurl abort, and TooLarge tells
  // Send why.
  if (static_cast<int64_t>(t->Response->Body.size() + n) > t->Limit) {
    t->TooLarge = true;
    return 0;
  }
  t->Response->Body.append(data, n);
  return n;
}

// Whether the server of the transfer under way on this thread asked for a client
// certificate that none configured answered (libssl asks on the thread that sends), and
// the store that transfer may choose one from.
thread_local bool tCertificateAsked = false;
thread_local const TCertificateStore* tCertificateStore = nullptr;

// Returns 1 when the store supplied a certificate and key. Otherwise it only sets the flag: the
// server may accept a client without a certificate, so Send looks at the flag only once the
// transfer has failed.
int OnCertificateAsked(void* Ssl, void** Certificate, void** Key) {
  if (tCertificateStore && net_detail::ChooseStoreCertificate(*tCertificateStore, Ssl, Certificate, Key)) return 1;
  tCertificateAsked = true;
  return 0;  // none: the handshake goes on without one
}

// The store of the transfer under way, for the handshake's question.
class TStoreScope {
 public:
  // Holds a bare pointer, so the store must outlive the scope; the destructor clears it even when
  // the transfer is left by an exception.
  explicit TStoreScope(const TCertificateStore* Store) { tCertificateStore = Store; }
  ~TStoreScope() { tCertificateStore = nullptr; }
  TStoreScope(const TStoreScope&) = delete;
  TStoreScope& operator=(const TStoreScope&) = delete;
};

// Without the hook from libssl the transfer still runs, but the store is not consulted and
// tCertificateAsked stays false.
CURLcode OnSslContext(CURL*, void* context, void*) {
  if (net_detail::TSetClientCertCallback set = net_detail::SetClientCertCallback()) set(context, OnCertificateAsked);
  return CURLE_OK;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsAuthorization(const std::string& header) { return StartsWithNoCase(header, "authorization:"); }

// The first entry for the host wins, compared without letter case. The pointer leads into config,
// which the caller must keep alive while using it.
const TClientCertificate* CertificateFor(const TNetConfiguration& config, const std::string& host) {
  for (const TClientCertificate& c : config.ClientCertificates)
    if (LowerCase(c.Host) == LowerCase(host)) return &c;
  return nullptr;
}

}  // namespace

bool IsLoopbackHost(std::string_view Host) {
  const std::string h = LowerCase(Host);
  if (h == "localhost" || h == "::1") return true;
  // Only an address literal: "127.0.0.1.example.org" is a name like any other.
  in_addr address{};
  return inet_pton(AF_INET, h.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

TUrlParts CrackUrl(std::string_view Url) {
  if (Url.size() > kMaxUrlLength) throw ENetOSError(kNetInvalidUrl, "The URL is too long");
  // A control character could end the request line and start a header of its own.
  for (char c : Url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw ENetOSError(kNetInvalidUrl, "The URL holds a control character");
  const size_t sep = Url.find("://");
  if (sep == std::string_view::npos || sep == 0) throw ENetOSError(kNetInvalidUrl, "The URL is invalid");
  TUrlParts p;
  p.Scheme = LowerCase(Url.substr(0, sep));
  if (p.Scheme != "http" && p.Scheme != "https")
    throw ENetOSError(kNetUnrecognizedScheme, Message("The URL scheme is not http or https", p.Scheme));
  const size_t authStart = sep + 3;
  size_t authEnd = Url.find_first_of("/?#", authStart);
  if (authEnd == std::string_view::npos) authEnd = Url.size();
  std::string_view authority = Url.substr(authStart, authEnd - authStart);
  // Cut at the last '@', as user information may hold one itself: "a@b@host:81" leaves "host:81".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  for (char c : authority)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\\') throw ENetOSError(kNetInvalidUrl, "The URL is invalid");
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 literal has colons of its own, so its port is sought only after the bracket:
  // "[::1]:8443" gives host "::1" and port "8443".
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) throw ENetOSError(kNetInvalidUrl, "The URL is invalid");
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!port.empty() && port.front() != ':') throw ENetOSError(kNetInvalidUrl, "The URL is invalid");
    if (!port.empty()) port.remove_prefix(1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty()) throw ENetOSError(kNetInvalidUrl, "The URL has no host");
  p.Host = LowerCase(host);
  p.Port = p.Secure() ? 443 : 80;
  if (!port.empty()) {
    int n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535)
      throw ENetOSError(kNetInvalidUrl, "The URL's port is invalid");
    p.Port = n;
  }
  p.Origin = p.Scheme + "://" + std::string(authority);
  p.Path = authEnd < Url.size() ? std::string(Url.substr(authEnd)) : std::string("/");
  if (p.Path.front() != '/') p.Path.insert(0, "/");
  return p;
}

THttpConnection::THttpConnection(TUrlParts Parts) : FParts(std::move(Parts)) {}

// Keeps a reference to the connection, which must outlive the request. Opening the session first
// ensures that Send finds a share handle.
THttpRequest::THttpRequest(THttpConnection& Connection, std::string Verb, std::string Path)
    : FConnection(Connection), FVerb(std::move(Verb)), FPath(std::move(Path)) {
  OpenNetSession();
  FEasy = Curl().EasyInit();
  if (!FEasy) throw ENetOSError(kNetInternalError, "An HTTP request cannot be opened");
}

THttpRequest::~THttpRequest() {
  if (FEasy) Curl().EasyCleanup(static_cast<CURL*>(FEasy));
}

THttpResponse THttpRequest::Send(const THttpSendOptions& Options) {
  const TCurlFunctions& curl = Curl();
  CURL* easy = static_cast<CURL*>(FEasy);
  // A copy, so a configuration set by another thread meanwhile cannot change the rules between
  // hops or free the strings and store used below.
  const TNetConfiguration config = NetConfiguration();
  void* share = net_detail::NetShareHandle();
  if (!share) throw ENetOSError(kNetInternalError, "The HTTP session is closed");

  TUrlParts hop = FConnection.Parts();
  std::string url = hop.Origin + FPath;
  std::string verb = FVerb;
  bool withBody = true;
  const std::string origin = hop.Host;
  THttpResponse response;

  for (int redirects = 0;; ++redirects) {
    // Tested on every pass, the first included, before anything is sent to the host.
    if (!NetHostAllowed(config, hop.Host))
      throw ENetOSError(kNetHostNotAllowed, Message("The host is not allowed", hop.Host));
    const bool sendAuthorization = hop.Host == origin && (hop.Secure() || IsLoopbackHost(hop.Host));
    const std::string& body = withBody ? Options.Body : std::string();

    curl_slist* headers = nullptr;
    for (const std::string& h : Options.Headers) {
      if (IsAuthorization(h) && !sendAuthorization) continue;
      if (!withBody && (StartsWithNoCase(h, "content-length:") || StartsWithNoCase(h, "content-type:"))) continue;
      headers = curl.SlistAppend(headers, h.c_str());
    }
    // None of libcurl's own additions: the header block is the caller's.
    headers = curl.SlistAppend(headers, "Accept:");
    headers = curl.SlistAppend(headers, "Expect:");
    // An empty "Content-Type:" keeps libcurl from adding its form type to a POST. It is also
    // needed when a redirect dropped the body, since the caller's own line was skipped above.
    if (std::none_of(Options.Headers.begin(), Options.Headers.end(),
                     [](const std::string& h) { return StartsWithNoCase(h, "content-type:"); }) ||
        !withBody)
      headers = curl.SlistAppend(headers, "Content-Type:");

    response = THttpResponse();
    TTransfer transfer{&response, Options.MaxResponseBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    // Clears what the previous hop or send set, such as verb, body and certificate, but keeps live
    // connections. Every option needed must therefore be set again below.
    curl.EasyReset(easy);
    curl.EasySetopt(easy, CURLOPT_SHARE, share);
    curl.EasySetopt(easy, CURLOPT_URL, url.c_str());
    curl.EasySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The loop follows redirects instead, so that each target goes through CrackUrl and the host
    // check.
    curl.EasySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl.EasySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.EasySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl.EasySetopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // An empty proxy turns off the environment's proxy variables.
    curl.EasySetopt(easy, CURLOPT_PROXY, config.Proxy.c_str());
    curl.EasySetopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl.EasySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.EasySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.CAFile.empty()) curl.EasySetopt(easy, CURLOPT_CAINFO, config.CAFile.c_str());
    const TClientCertificate* cert = hop.Secure() ? CertificateFor(config, hop.Host) : nullptr;
    // The store is the fallback: the hook is installed only when no certificate is configured for
    // this host.
    if (hop.Secure() && !cert) curl.EasySetopt(easy, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    if (cert) {
      curl.EasySetopt(easy, CURLOPT_SSLCERT, cert->File.c_str());
      curl.EasySetopt(easy, CURLOPT_SSLCERTTYPE, cert->Type == TCertificateType::ctPKCS12 ? "P12" : "PEM");
      if (!cert->KeyFile.empty()) curl.EasySetopt(easy, CURLOPT_SSLKEY, cert->KeyFile.c_str());
      if (!cert->Password.empty()) curl.EasySetopt(easy, CURLOPT_KEYPASSWD, cert->Password.c_str());
    }
    const int32_t transferMs = Options.TimeoutMs > 0 ? Options.TimeoutMs : kDefaultTransferTimeoutMs;
    curl.EasySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(Options.TimeoutMs > 0 ? kConnectTimeoutMs : kDefaultConnectTimeoutMs));
    // libcurl knows no send or receive time-out of its own: a transfer that moves no
    // byte for that long (in whole seconds) fails.
    curl.EasySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds: 1500 ms gives 2, and 1 ms gives 1 rather than 0, which would
    // turn the check off.
    curl.EasySetopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((transferMs + 999) / 1000));
    curl.EasySetopt(easy, CURLOPT_HTTPHEADER, headers);
    if (verb == "GET") {
      curl.EasySetopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
      curl.EasySetopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      curl.EasySetopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
      if (!body.empty() || verb == "POST") {
        // The size is given explicitly so that a body holding zero bytes goes out whole. libcurl
        // does not copy POSTFIELDS, so body must live until the transfer ends.
        curl.EasySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl.EasySetopt(easy, CURLOPT_POSTFIELDS, body.data());
      }
    }
    curl.EasySetopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl.EasySetopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.EasySetopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl.EasySetopt(easy, CURLOPT_WRITEDATA, &transfer);

    // Cleared for each hop, or an earlier transfer on this thread could make a later failure look
    // like a certificate request.
    tCertificateAsked = false;
    CURLcode code;
    {
      const TStoreScope store(config.ClientCertificateStore.File.empty() ? nullptr : &config.ClientCertificateStore);
      code = curl.EasyPerform(easy);
    }
    const std::string detail = errorText;
    curl.SlistFreeAll(headers);
    // The list is freed and errorText ends with this pass, so the handle must not keep pointers to
    // either.
    curl.EasySetopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl.EasySetopt(easy, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    // Comes first because the abort by a callback reaches code as a plain write error, which
    // CodeOf would report as kNetInternalError.
    if (transfer.TooLarge)
      throw ENetOSError(kNetResponseTooLarge, "The response is larger than the client reads (" +
                                                  std::to_string(Options.MaxResponseBytes) + " bytes)");
    // A response cut short of its announced length gives what arrived.
    if (code != CURLE_OK && code != CURLE_PARTIAL_FILE && tCertificateAsked)
      throw ENetOSError(kNetClientCertificateNeeded,
                        Message("The server asks for a client certificate and none is configured or stored for it",
                                hop.Host));
    if (code != CURLE_OK && code != CURLE_PARTIAL_FILE)
      throw ENetOSError(CodeOf(code), Message(curl.EasyStrerror(code), detail));
    long status = 0;
    curl.EasyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.StatusCode = static_cast<int32_t>(status);
    char* location = nullptr;
    // libcurl gives the target as an absolute URL, even for a relative Location. A redirect status
    // without a target is returned to the caller as an ordinary response.
    if (!IsRedirect(status) || curl.EasyGetinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
      return response;

    // Counts redirects already followed: with a maximum of 10, the eleventh is refused after
    // eleven requests.
    if (redirects >= kMaxRedirects)
      throw ENetOSError(kNetRedirectFailed, "Too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
    TUrlParts next;
    try {
      // location belongs to the handle; CrackUrl copies what it needs before the next pass resets
      // it.
      next = CrackUrl(location);
    } catch (const ENetOSError& e) {
      throw ENetOSError(kNetRedirectFailed, Message("A redirect is refused", e.what()));
    }
    if (hop.Secure() && !next.Secure())
      throw ENetOSError(kNetRedirectFailed, "A redirect from https to http is refused");
    // As browsers do: 303, and 301 and 302 after a POST, continue as a GET without a body.
    if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
      // A HEAD stays a HEAD. withBody is not set back, so a later 307 also goes without the body;
      // a 307 or 308 by itself changes neither verb nor body.
      if (verb != "HEAD") verb = "GET";
      withBody = false;
    }
    // From its parts: user information a Location carries is never sent.
    url = next.Origin + next.Path;
    // After url is built, because the move empties next.
    hop = std::move(next);
  }
}

}  // namespace platform::net
