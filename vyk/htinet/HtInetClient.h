// THtInetClient: the HTTP and HTTPS client host scripts fetch and send data with. It
// keeps its connection and request open between calls so that the next call to the same
// server reuses them; every request goes through the network layer's rules (allowed
// hosts, https-only redirects, verified TLS 1.2+, Authorization kept to safe roads).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace platform::net {
class THttpConnection;
class THttpRequest;
struct THttpResponse;
}  // namespace platform::net

namespace vyk {

using platform::String;

class EHtInetException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The longest URL GetBytes sends.
constexpr size_t kMaxGetBytesUrlLength = 4096;

// The charset a content type names: the text after "charset=" up to the next ";",
// trimmed, in lower case; empty when it names none.
String ContentTypeCharset(const String& AContentType);
// Response bytes as text in the charset a content type names: a label of UTF-8 as
// UTF-8, another label the code pages know in its code page, anything else in the ANSI
// code page (Windows-1252).
String HtDecodeResponseText(const std::string& Bytes, const String& Charset);

class THtInetClient : public TObject {
 public:
  THtInetClient();
  ~THtInetClient() override;
  THtInetClient(const THtInetClient&) = delete;
  THtInetClient& operator=(const THtInetClient&) = delete;

  // --- fields, in the design's order ---
  String LastHost;
  String LastPath;
  String LastURL;
  platform::net::THttpConnection* Connect = nullptr;
  platform::net::THttpRequest* Request = nullptr;
  // Send and receive time-out in milliseconds; 0 for the network layer's defaults.
  int32_t TimeOut = 0;
  String User;
  String Password;
  String Referer;
  String ContentType;
  String ResponseContentType;
  uint32_t ResponseCode = 0;

  String Get(const String& AURL);
  // The bytes received; empty without a request for a URL over kMaxGetBytesUrlLength.
  std::vector<uint8_t> GetBytes(const String& AURL);
  // query's bytes are the body; AContentType (empty: "text/html; charset=utf-8") is
  // sent with this request only.
  String Post(const String& AURL, const std::string& query, const String& AContentType);
  String Delete(const String& AURL, const std::string& query, const String& AContentType);

  // Sets the handles up as the reuse rules say, sends and reads the response; raises
  // platform::net::ENetOSError when the network layer fails.
  void SendRequest(const String& AURL, const std::string& AVerb, const std::string& ABody);
  // The last response's body as text; sets ResponseContentType and ResponseCode; a 401
  // raises EHtInetException "401: " and the body.
  String ReadResponseText();

 private:
  String SendWithBody(const String& AURL, const char* AVerb, const std::string& query, const String& AContentType);
  void CloseHandles();

  std::unique_ptr<platform::net::THttpResponse> FResponse;
};

// Module shut-down: the shared session closes (it opens with the first client).
void FinalizeHtInet();

}  // namespace vyk
