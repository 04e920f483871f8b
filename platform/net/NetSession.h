// The process's one HTTP session: a pool of connections, name look-ups and TLS sessions
// that every client shares, and what the host program allows clients to do.
#pragma once

#include <string>
#include <vector>

namespace platform::net {

enum class TCertificateType { ctPEM, ctPKCS12 };

// A client certificate the host offers to one host only, when that host asks for one.
struct TClientCertificate {
  std::string Host;
  TCertificateType Type = TCertificateType::ctPEM;
  // The certificate (PEM: with its key unless KeyFile names it; PKCS#12: both).
  std::string File;
  std::string KeyFile;
  std::string Password;
};

// A store of client certificates with their keys (PEM: certificates and private keys in
// any order; PKCS#12: its certificate and key bags, under Password). When a server asks
// for a certificate and none is configured for its host, one is chosen from the store
// (CertificateStore.h). Empty File: no store.
struct TCertificateStore {
  TCertificateType Type = TCertificateType::ctPEM;
  std::string File;
  std::string Password;
};

// What the host program configures; nothing here is ever read from the environment.
struct TNetConfiguration {
  // The hosts requests and redirects may go to, without letter case; "*" allows any.
  // Empty: none, so a program that configures nothing reaches nothing.
  std::vector<std::string> AllowedHosts;
  // A PEM file of the authorities to trust instead of the system's.
  std::string CAFile;
  // "scheme://host:port" of a proxy; empty for none.
  std::string Proxy;
  std::vector<TClientCertificate> ClientCertificates;
  TCertificateStore ClientCertificateStore;
};

void SetNetConfiguration(TNetConfiguration Configuration);
TNetConfiguration NetConfiguration();
bool NetHostAllowed(const TNetConfiguration& Configuration, const std::string& Host);

// Opens the shared session when it is not open yet (from any thread, once); raises
// ENetOSError when libcurl cannot be set up.
void OpenNetSession();
bool NetSessionOpen();
// At the module's shut-down: the pool's connections close.
void CloseNetSession();

}  // namespace platform::net

namespace platform::net_detail {
// The open session's share handle (a CURLSH*); OpenNetSession first.
void* NetShareHandle();
}  // namespace platform::net_detail
