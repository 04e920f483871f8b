#include "platform/net/NetSession.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/net/CurlLibrary.h"
#include "platform/net/NetError.h"

namespace platform::net {

namespace {

std::mutex gConfigLock;
TNetConfiguration gConfiguration;

// The session opens once under its lock; shut-down closes it and a later client (a test
// run that starts the modules again) opens a fresh one.
std::mutex gSessionLock;
CURLSH* gShare = nullptr;
// One lock per kind of shared data, as libcurl asks for them.
std::array<std::mutex, CURL_LOCK_DATA_LAST> gShareLocks;

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) { gShareLocks[data].lock(); }
void UnlockShare(CURL*, curl_lock_data data, void*) { gShareLocks[data].unlock(); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameHost(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

void SetNetConfiguration(TNetConfiguration Configuration) {
  std::lock_guard lock(gConfigLock);
  gConfiguration = std::move(Configuration);
}

TNetConfiguration NetConfiguration() {
  std::lock_guard lock(gConfigLock);
  return gConfiguration;
}

bool NetHostAllowed(const TNetConfiguration& Configuration, const std::string& Host) {
  return std::any_of(Configuration.AllowedHosts.begin(), Configuration.AllowedHosts.end(),
                     [&](const std::string& h) { return h == "*" || SameHost(h, Host); });
}

void OpenNetSession() {
  std::lock_guard lock(gSessionLock);
  if (gShare) return;
  const net_detail::TCurlFunctions& curl = net_detail::Curl();
  CURLSH* share = curl.ShareInit();
  if (!share) throw ENetOSError(kNetInternalError, "The HTTP session cannot be opened");
  curl.ShareSetopt(share, CURLSHOPT_LOCKFUNC, LockShare);
  curl.ShareSetopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
  for (curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    if (curl.ShareSetopt(share, CURLSHOPT_SHARE, data) != CURLSHE_OK) {
      curl.ShareCleanup(share);
      throw ENetOSError(kNetInternalError, "The HTTP session cannot share its connections");
    }
  }
  gShare = share;
}

bool NetSessionOpen() {
  std::lock_guard lock(gSessionLock);
  return gShare != nullptr;
}

void CloseNetSession() {
  std::lock_guard lock(gSessionLock);
  if (!gShare) return;
  // Fails only while a handle still uses the share; clients are gone by shut-down.
  net_detail::Curl().ShareCleanup(gShare);
  gShare = nullptr;
}

}  // namespace platform::net

namespace platform::net_detail {

void* NetShareHandle() {
  std::lock_guard lock(platform::net::gSessionLock);
  return platform::net::gShare;
}

}  // namespace platform::net_detail
