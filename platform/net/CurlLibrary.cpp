/*
 * Hands out libcurl's functions from a table filled at run time, and libssl's client certificate
 * hook. Curl() resolves the table, runs libcurl's global set-up once and checks its result on each
 * call, so a caller gets either the table or an ENetOSError. SetClientCertCallback uses a library
 * object of its own.
 */
#include "platform/net/CurlLibrary.h"

#include <mutex>
#include <string_view>

#include "platform/net/NetError.h"
#include "platform/rtl/LazyLibrary.h"

namespace platform::net_detail {

namespace {

constinit TLazyLibrary LibCurl(TESSIVO_CURL_SONAME);
constinit TLazyLibrary LibSsl(TESSIVO_SSL_SONAME);
std::once_flag gGlobalInit;
CURLcode gGlobalInitResult = CURLE_OK;

}  // namespace

const TCurlFunctions& Curl() {
  // The && chain stops at the first name that does not resolve, so one absent function fails the
  // whole table.
  const TCurlFunctions* table = ResolvedOnce<TCurlFunctions>([](TCurlFunctions& F) {
    TLazyLibrary& l = LibCurl;
    return l.Resolve(F.GlobalInit, "curl_global_init") && l.Resolve(F.EasyInit, "curl_easy_init") &&
           l.Resolve(F.EasyCleanup, "curl_easy_cleanup") && l.Resolve(F.EasySetopt, "curl_easy_setopt") &&
           l.Resolve(F.EasyPerform, "curl_easy_perform") && l.Resolve(F.EasyReset, "curl_easy_reset") &&
           l.Resolve(F.EasyGetinfo, "curl_easy_getinfo") && l.Resolve(F.EasyStrerror, "curl_easy_strerror") &&
           l.Resolve(F.SlistAppend, "curl_slist_append") && l.Resolve(F.SlistFreeAll, "curl_slist_free_all") &&
           l.Resolve(F.ShareInit, "curl_share_init") && l.Resolve(F.ShareSetopt, "curl_share_setopt") &&
           l.Resolve(F.ShareCleanup, "curl_share_cleanup");
  });
  if (!table)
    throw platform::net::ENetOSError(platform::net::kNetInternalError,
                                     "The HTTP client is not available: libcurl cannot be loaded");
  // curl_global_init is not safe to run on two threads at once.
  std::call_once(gGlobalInit, [table] { gGlobalInitResult = table->GlobalInit(CURL_GLOBAL_DEFAULT); });
  // Kept in a global because call_once runs the set-up for the first caller only; later callers
  // must see its failure too.
  if (gGlobalInitResult != CURLE_OK)
    throw platform::net::ENetOSError(platform::net::kNetInternalError, table->EasyStrerror(gGlobalInitResult));
  return *table;
}

TSetClientCertCallback SetClientCertCallback() {
  // Looked up once; a null result is kept as well.
  static const TSetClientCertCallback set =
      LibSsl.Function<void(void*, TClientCertCallback)>("SSL_CTX_set_client_cert_cb");
  return set;
}

}  // namespace platform::net_detail
