// libcurl's functions, opened the first time a client needs them: a program that never
// fetches anything loads neither libcurl nor the TLS, directory and Kerberos libraries
// it brings.
#pragma once

#include <curl/curl.h>

namespace platform::net_detail {

struct TCurlFunctions {
  CURLcode (*GlobalInit)(long);
  CURL* (*EasyInit)();
  void (*EasyCleanup)(CURL*);
  CURLcode (*EasySetopt)(CURL*, CURLoption, ...);
  CURLcode (*EasyPerform)(CURL*);
  void (*EasyReset)(CURL*);
  CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*EasyStrerror)(CURLcode);
  curl_slist* (*SlistAppend)(curl_slist*, const char*);
  void (*SlistFreeAll)(curl_slist*);
  CURLSH* (*ShareInit)();
  CURLSHcode (*ShareSetopt)(CURLSH*, CURLSHoption, ...);
  CURLSHcode (*ShareCleanup)(CURLSH*);
};

// libssl's one call the client needs, from the library libcurl itself runs on: a hook
// that tells when a server asks for a client certificate. Null when it cannot be found.
using TClientCertCallback = int (*)(void* Ssl, void** Certificate, void** Key);
using TSetClientCertCallback = void (*)(void* SslContext, TClientCertCallback Callback);
TSetClientCertCallback SetClientCertCallback();

// Raises ENetOSError (kNetInternalError) when libcurl cannot be loaded; calls
// curl_global_init once.
const TCurlFunctions& Curl();

}  // namespace platform::net_detail
