/*
 * Runs a small HTTP/1.1 server on a loopback port, plain or TLS, and makes the certificates for it
 * with the openssl command. The constructor opens the listening socket and starts the accept
 * thread, which gives each accepted connection a thread running Serve. Serve reads requests
 * through TChannel, stores them in FRequests and sends back what the handler returns. The atomic
 * FStop ends the loops, while FLock guards the lists the threads share. Sockets stay listed until
 * the destructor has joined the threads and closes them.
 */
#include "tests/vyk/htinet/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vyk::test {

namespace {

// Checked before each read, so the buffered data can pass this by up to one read. A connection
// whose header goes over without ending is dropped unanswered.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
constexpr int kReadTimeoutMs = 10000;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One connection's reads and writes, plain or through TLS.
struct TChannel {
  int Socket;
  SSL* Ssl = nullptr;
  const std::atomic<bool>* Stop;

  // Bytes read, 0 at the end of the stream or on a failure or time-out.
  int Read(char* buffer, int size) {
    // Bytes OpenSSL has already decrypted no longer make the socket readable, so polling while
    // some are pending could wait for data that is already here.
    if (!Ssl || SSL_pending(Ssl) == 0) {
      pollfd p{Socket, POLLIN, 0};
      int waited = 0;
      while (true) {
        const int r = poll(&p, 1, 100);
        if (r > 0) break;
        // The wait runs in slices of 100 ms so that a stop is noticed soon; 100 empty slices reach
        // the 10000 ms limit.
        if (r < 0 || Stop->load() || (waited += 100) >= kReadTimeoutMs) return 0;
      }
    }
    if (Ssl) {
      const int n = SSL_read(Ssl, buffer, size);
      return n > 0 ? n : 0;
    }
    const ssize_t n = ::recv(Socket, buffer, static_cast<size_t>(size), 0);
    return n > 0 ? static_cast<int>(n) : 0;
  }
  // Loops because a send may take only part of the data. MSG_NOSIGNAL covers the plain path;
  // SSL_write has no such flag, so Serve blocks SIGPIPE for its thread.
  bool Write(const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const int n = Ssl ? SSL_write(Ssl, data.data() + done, static_cast<int>(data.size() - done))
                        : static_cast<int>(::send(Socket, data.data() + done, data.size() - done, MSG_NOSIGNAL));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
};

}  // namespace

std::string TRecordedRequest::Header(const std::string& Name) const {
  // The colon is part of the prefix, so asking for "Content" does not match "Content-Length: 5".
  const std::string prefix = Lower(Name) + ":";
  for (const std::string& h : Headers)
    if (Lower(h.substr(0, prefix.size())) == prefix) {
      std::string v = h.substr(prefix.size());
      while (!v.empty() && v.front() == ' ') v.erase(0, 1);
      return v;
    }
  return std::string();
}

bool TRecordedRequest::HasHeader(const std::string& Name) const {
  const std::string prefix = Lower(Name) + ":";
  return std::any_of(Headers.begin(), Headers.end(),
                     [&](const std::string& h) { return Lower(h.substr(0, prefix.size())) == prefix; });
}

// Content-Length is added after the given headers, so a caller should not pass one too. With
// status 200, no headers and body "hi", the result is the status line, "Content-Length: 2", a
// blank line and "hi".
TServerReply HttpReply(int Status, const std::vector<std::string>& Headers, const std::string& Body) {
  std::string raw = "HTTP/1.1 " + std::to_string(Status) + " Reason\r\n";
  for (const std::string& h : Headers) raw += h + "\r\n";
  raw += "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
  return TServerReply{raw, false, false};
}

TLoopbackServer::TLoopbackServer(THandler Handler, const TTlsSetup* Tls) : FHandler(std::move(Handler)) {
  if (Tls) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(ctx, Tls->CertificateFile.c_str());
    SSL_CTX_use_PrivateKey_file(ctx, Tls->KeyFile.c_str(), SSL_FILETYPE_PEM);
    if (Tls->MaxVersion) SSL_CTX_set_max_proto_version(ctx, Tls->MaxVersion);
    if (!Tls->CipherList.empty()) SSL_CTX_set_cipher_list(ctx, Tls->CipherList.c_str());
    if (!Tls->ClientAuthority.empty()) {
      SSL_CTX_load_verify_locations(ctx, Tls->ClientAuthority.c_str(), nullptr);
      // Without the second flag a client that shows no certificate would still complete the
      // handshake.
      SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
      // The context takes ownership of the loaded list, so it is not freed here.
      if (Tls->NameClientAuthority) SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(Tls->ClientAuthority.c_str()));
    }
    FTlsContext = ctx;
  }
  FListen = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname reads back below; servers running
  // side by side do not collide.
  address.sin_port = 0;
  ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(FListen, 16);
  socklen_t length = sizeof address;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(address.sin_port);
  // Started last, because the thread uses the listening socket and the TLS context set up above.
  FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TLoopbackServer::~TLoopbackServer() {
  FStop = true;
  ::shutdown(FListen, SHUT_RDWR);
  // Once this thread has ended, FSockets and FThreads no longer grow, so the loops below see every
  // connection.
  FAcceptThread.join();
  {
    // The lock is released before the joins, since Serve may still need it to record a request.
    std::lock_guard lock(FLock);
    for (int s : FSockets) ::shutdown(s, SHUT_RDWR);
  }
  for (std::thread& t : FThreads) t.join();
  // Closed only after the joins; otherwise a descriptor number could be reused while a thread
  // still works with it.
  for (int s : FSockets) ::close(s);
  ::close(FListen);
  if (FTlsContext) SSL_CTX_free(static_cast<SSL_CTX*>(FTlsContext));
}

std::string TLoopbackServer::Url(const std::string& Path) const {
  return std::string(FTlsContext ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPort) + Path;
}

std::vector<TRecordedRequest> TLoopbackServer::Requests() {
  std::lock_guard lock(FLock);
  return FRequests;
}

void TLoopbackServer::AcceptLoop() {
  while (!FStop) {
    pollfd p{FListen, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int s = ::accept(FListen, nullptr, nullptr);
    if (s < 0) continue;
    // FConnections is not lowered when a connection ends, so the limit counts connections over the
    // server's whole life: the 64th is served, the 65th is closed at once.
    if (FStop || FConnections.load() >= kMaxConnections) {
      ::close(s);
      continue;
    }
    const int id = ++FConnections;
    std::lock_guard lock(FLock);
    FSockets.push_back(s);
    FThreads.emplace_back([this, s, id] { Serve(s, id); });
  }
}

void TLoopbackServer::Serve(int Socket, int Id) {
  // TLS writes to a peer that has gone raise SIGPIPE; blocked here, such a write fails
  // with EPIPE in this thread alone.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  TChannel channel{Socket, nullptr, &FStop};
  if (FTlsContext) {
    channel.Ssl = SSL_new(static_cast<SSL_CTX*>(FTlsContext));
    SSL_set_fd(channel.Ssl, Socket);
    if (SSL_accept(channel.Ssl) <= 0) {
      ERR_clear_error();
      SSL_free(channel.Ssl);
      return;  // the socket closes with the server
    }
  }
  std::string subject;
  if (channel.Ssl)
    if (X509* peer = SSL_get1_peer_certificate(channel.Ssl)) {
      // The name is cut to fit this buffer, terminator included.
      char name[256] = {};
      X509_NAME_oneline(X509_get_subject_name(peer), name, sizeof name);
      subject = name;
      X509_free(peer);
    }
  // Kept across requests: bytes read beyond one request are the start of the next on the same
  // connection.
  std::string pending;
  char buffer[16384];
  bool open = true;
  while (open && !FStop) {
    size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
      if (pending.size() > kMaxHeaderBytes) break;
      const int n = channel.Read(buffer, sizeof buffer);
      if (n == 0) {
        open = false;
        break;
      }
      pending.append(buffer, static_cast<size_t>(n));
    }
    if (!open || end == std::string::npos) break;
    TRecordedRequest request;
    request.Connection = Id;
    request.ClientSubject = subject;
    const std::string head = pending.substr(0, end);
    pending.erase(0, end + 4);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = requestLine.find(' ', sp1 + 1);
    request.Method = requestLine.substr(0, sp1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from position 4, "/a".
    request.Target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    while (lineEnd != std::string::npos) {
      const size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      request.Headers.push_back(head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start));
    }
    // A missing header gives an empty string, which parses as 0, so the request has no body.
    const size_t length =
        std::min<size_t>(std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10), kMaxBodyBytes);
    while (pending.size() < length) {
      const int n = channel.Read(buffer, sizeof buffer);
      // A body cut short is still recorded and passed to the handler.
      if (n == 0) break;
      pending.append(buffer, static_cast<size_t>(n));
    }
    request.Body = pending.substr(0, length);
    pending.erase(0, std::min(length, pending.size()));
    {
      // Recorded before the reply goes out, so a client that has its answer finds the request in
      // Requests(). The lock ends before the handler runs; handlers of different connections may
      // run at the same time.
      std::lock_guard lock(FLock);
      FRequests.push_back(request);
    }
    TServerReply reply = FHandler(request);
    if (reply.Stall) {
      while (!FStop) ::poll(nullptr, 0, 50);
      break;
    }
    if (!channel.Write(reply.Raw) || reply.Close) break;
  }
  // Only the stream is ended here; the descriptor stays in FSockets for the destructor to close.
  if (channel.Ssl) {
    SSL_shutdown(channel.Ssl);
    SSL_free(channel.Ssl);
  }
  ::shutdown(Socket, SHUT_RDWR);
}

bool TTestCertificate::Make(const std::string& CommonName) {
  char pattern[] = "/tmp/tessivo-tls-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  // Set before openssl runs, so the destructor removes the folder even when the command fails.
  Folder = pattern;
  CertificateFile = Folder + "/cert.pem";
  KeyFile = Folder + "/key.pem";
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" + CommonName +
      "' "
      "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
      KeyFile + " -out " + CertificateFile + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(CertificateFile);
}

// Needs an earlier successful Make, whose certificate and key sign the request. Both output paths
// are set even when the result is false.
bool TTestCertificate::Issue(const std::string& Name, std::string& Certificate, std::string& Key) const {
  Certificate = Folder + "/" + Name + ".pem";
  Key = Folder + "/" + Name + ".key";
  const std::string request = Folder + "/" + Name + ".csr";
  const std::string command = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + Name +
                              " -keyout " + Key + " -out " + request + " >/dev/null 2>&1 && openssl x509 -req -in " +
                              request + " -CA " + CertificateFile + " -CAkey " + KeyFile +
                              " -CAcreateserial -days 2 -out " + Certificate + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(Certificate);
}

TTestCertificate::~TTestCertificate() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!Folder.empty()) std::filesystem::remove_all(Folder, ignored);
}

}  // namespace vyk::test
