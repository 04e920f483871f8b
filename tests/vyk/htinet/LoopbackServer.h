// An HTTP server on 127.0.0.1 that tests start themselves: it records every request it
// receives (with the connection it came on) and answers with what the test's handler
// gives. Plain or TLS; connections are served on threads of their own, bounded in
// number, with read time-outs, and all end when the server is destroyed.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vyk::test {

struct TRecordedRequest {
  int Connection = 0;
  std::string Method;
  std::string Target;
  // Header lines as received, without their line ends.
  std::vector<std::string> Headers;
  std::string Body;
  // The subject of the certificate the client showed ("/CN=..."), empty when none.
  std::string ClientSubject;

  // The value of the first header of the name (no letter case); empty when none.
  std::string Header(const std::string& Name) const;
  bool HasHeader(const std::string& Name) const;
};

struct TServerReply {
  std::string Raw;  // the whole response as sent
  bool Close = false;
  // Sends nothing and holds the connection until the server stops.
  bool Stall = false;
};

// A response with a Content-Length of the body; Headers are whole lines.
TServerReply HttpReply(int Status, const std::vector<std::string>& Headers, const std::string& Body);

struct TTlsSetup {
  std::string CertificateFile;
  std::string KeyFile;
  // 0 for OpenSSL's default; e.g. TLS1_1_VERSION for a server stuck on TLS 1.1.
  int MaxVersion = 0;
  std::string CipherList;
  // When set, clients must show a certificate this authority issued.
  std::string ClientAuthority;
  // The authority's name is sent to the client among those the server accepts (else
  // the server names none).
  bool NameClientAuthority = false;
};

class TLoopbackServer {
 public:
  using THandler = std::function<TServerReply(const TRecordedRequest&)>;
  static constexpr int kMaxConnections = 64;

  explicit TLoopbackServer(THandler Handler, const TTlsSetup* Tls = nullptr);
  ~TLoopbackServer();

  int Port() const { return FPort; }
  // "http://127.0.0.1:port" + Path (https for a TLS server).
  std::string Url(const std::string& Path) const;
  std::vector<TRecordedRequest> Requests();
  int Connections() const { return FConnections.load(); }

 private:
  void AcceptLoop();
  void Serve(int Socket, int Id);

  THandler FHandler;
  void* FTlsContext = nullptr;  // SSL_CTX*
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FConnections{0};
  std::mutex FLock;
  std::vector<TRecordedRequest> FRequests;
  std::vector<int> FSockets;
  std::vector<std::thread> FThreads;
  std::thread FAcceptThread;
};

// A self-signed certificate for 127.0.0.1 and localhost made with the openssl program in
// a fresh folder; its certificate file is also the authority a client may trust.
struct TTestCertificate {
  std::string Folder;
  std::string CertificateFile;
  std::string KeyFile;
  // False when openssl could not make it. An authority that serves no host may have a
  // name of its own (two authorities of one name are one authority to a server).
  bool Make(const std::string& CommonName = "127.0.0.1");
  // A certificate for a client, with subject /CN=Name, issued by this one as an
  // authority; its files in this folder (Name.pem, Name.key). False on failure.
  bool Issue(const std::string& Name, std::string& Certificate, std::string& Key) const;
  ~TTestCertificate();
};

}  // namespace vyk::test
