#include "vyk/htinet/HtInetClient.h"

#include "platform/net/HttpRequest.h"
#include "platform/net/NetError.h"
#include "platform/net/NetSession.h"
#include "platform/rtl/CodePage.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

using platform::net::THttpConnection;
using platform::net::THttpRequest;
using platform::net::THttpResponse;

namespace {

constexpr const char* kVerbGet = "GET";
constexpr const char* kVerbPost = "POST";
constexpr const char* kVerbDelete = "DELETE";
constexpr char16_t kDefaultPostContentType[] = u"text/html; charset=utf-8";

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

// Restores the client's ContentType when a Post or Delete ends, however it ends.
class TContentTypeScope {
 public:
  TContentTypeScope(String& Field, String Value) : FField(Field), FSaved(std::move(Field)) {
    FField = std::move(Value);
  }
  ~TContentTypeScope() { FField = std::move(FSaved); }

 private:
  String& FField;
  String FSaved;
};

}  // namespace

String ContentTypeCharset(const String& AContentType) {
  const String lower = platform::LowerCase(AContentType);
  const size_t at = lower.find(u"charset=");
  if (at == String::npos) return String();
  const size_t start = at + 8;
  size_t end = lower.find(u';', start);
  if (end == String::npos) end = lower.size();
  size_t first = start;
  while (first < end && IsSpace(lower[first])) ++first;
  while (end > first && IsSpace(lower[end - 1])) --end;
  return lower.substr(first, end - first);
}

String HtDecodeResponseText(const std::string& Bytes, const String& Charset) {
  // Deliberately by the charset's label, not only the exact text "utf-8": "utf8" and the
  // other labels of UTF-8 are UTF-8, and a body in KOI8-R is not read as Windows-1252.
  if (const THtCharsetEncoding* encoding = Charset.empty() ? nullptr : HtEncodingForLabel(Charset)) {
    if (encoding->CodePage == 65001) return platform::Utf8ToString(Bytes);
    String text;
    if (encoding->CodePage != 0 && encoding->CodePage != 1252 && HtDecodeCodePage(encoding->CodePage, Bytes, text))
      return text;
  }
  return platform::AnsiToString(Bytes);
}

THtInetClient::THtInetClient() {
  // The shared session opens with the first client, as the original does.
  platform::net::OpenNetSession();
}

THtInetClient::~THtInetClient() { CloseHandles(); }

void THtInetClient::CloseHandles() {
  delete Request;
  Request = nullptr;
  delete Connect;
  Connect = nullptr;
}

void THtInetClient::SendRequest(const String& AURL, const std::string& AVerb, const std::string& ABody) {
  if (AURL != LastURL || !Request || Request->Verb() != AVerb) {
    platform::net::TUrlParts parts = platform::net::CrackUrl(platform::StringToUtf8(AURL));
    const String host = platform::Utf8ToString(parts.Host);
    // Unlike the original, which compares host and scheme only, the port counts too: a
    // connection to one port cannot carry a request meant for another.
    const bool sameConnection =
        Connect && host == LastHost && Connect->Parts().Scheme == parts.Scheme && Connect->Parts().Port == parts.Port;
    if (!sameConnection) {
      CloseHandles();
      Connect = new THttpConnection(parts);
      LastHost = host;
      LastPath.clear();
    }
    const String path = platform::Utf8ToString(parts.Path);
    if (!Request || LastPath != path || Request->Verb() != AVerb) {
      delete Request;
      Request = nullptr;
      Request = new THttpRequest(*Connect, AVerb, parts.Path);
      LastPath = path;
    }
    LastURL = AURL;
  }

  platform::net::THttpSendOptions options;
  if (!Password.empty()) {
    const std::string credentials = platform::StringToUtf8(User + u":" + Password);
    options.Headers.push_back("Authorization: Basic " +
                              platform::StringToUtf8(HtBase64Encode(THtBytes(credentials.begin(), credentials.end()))));
  }
  if (!Referer.empty()) options.Headers.push_back("Referer: " + platform::StringToUtf8(Referer));
  if (!ContentType.empty()) options.Headers.push_back("Content-Type: " + platform::StringToUtf8(ContentType));
  if (!ABody.empty()) options.Headers.push_back("Content-Length: " + std::to_string(ABody.size()));
  options.Headers.push_back("User-Agent: Mozilla/5.0");
  options.Headers.push_back("Connection: keep-alive");
  // Header values come from the host's script: a line break would start a header of its own.
  for (const std::string& h : options.Headers)
    if (h.find_first_of("\r\n") != std::string::npos)
      throw EHtInetException(std::string_view("A request header holds a line break"));
  options.Body = ABody;
  options.TimeoutMs = TimeOut > 0 ? TimeOut : 0;
  FResponse.reset();
  try {
    FResponse = std::make_unique<THttpResponse>(Request->Send(options));
  } catch (const platform::net::ENetOSError& e) {
    // Unlike the original, no certificate is taken from a store: only the host's
    // configured file, for the host it names, answers a server's request for one.
    if (e.ErrorCode == platform::net::kNetClientCertificateNeeded)
      throw EHtInetException(std::string_view("No SSL certificates found"));
    throw;
  }
}

String THtInetClient::ReadResponseText() {
  if (!FResponse) return String();
  // Deliberately the whole header, so that a long one never leaves the last one standing.
  ResponseContentType = FResponse->HasContentType ? platform::Utf8ToString(FResponse->ContentType) : String();
  String text = HtDecodeResponseText(FResponse->Body, ContentTypeCharset(ResponseContentType));
  ResponseCode = static_cast<uint32_t>(FResponse->StatusCode);
  if (ResponseCode == 401) throw EHtInetException(u"401: " + text);
  return text;
}

String THtInetClient::Get(const String& AURL) {
  ResponseContentType.clear();
  // The original retries a failed secure channel through a second network stack; there
  // is none here, and a secure failure is reported as one.
  SendRequest(AURL, kVerbGet, std::string());
  return ReadResponseText();
}

std::vector<uint8_t> THtInetClient::GetBytes(const String& AURL) {
  if (AURL.size() > kMaxGetBytesUrlLength) return {};
  SendRequest(AURL, kVerbGet, std::string());
  // Unlike the original, the status is kept and the bytes are those that arrived, with
  // no zero padding up to an announced length the server did not send.
  ResponseCode = static_cast<uint32_t>(FResponse->StatusCode);
  return std::vector<uint8_t>(FResponse->Body.begin(), FResponse->Body.end());
}

String THtInetClient::SendWithBody(const String& AURL, const char* AVerb, const std::string& query,
                                   const String& AContentType) {
  // Unlike the original, the content type is this request's only: a later GET of the
  // same client sends none.
  TContentTypeScope scope(ContentType, AContentType.empty() ? String(kDefaultPostContentType) : AContentType);
  SendRequest(AURL, AVerb, query);
  return ReadResponseText();
}

String THtInetClient::Post(const String& AURL, const std::string& query, const String& AContentType) {
  return SendWithBody(AURL, kVerbPost, query, AContentType);
}

String THtInetClient::Delete(const String& AURL, const std::string& query, const String& AContentType) {
  return SendWithBody(AURL, kVerbDelete, query, AContentType);
}

void FinalizeHtInet() { platform::net::CloseNetSession(); }

}  // namespace vyk
