// The client certificate store: a PEM or PKCS#12 file holding certificates and their
// private keys, read with OpenSSL (the library libcurl runs on) when a server asks for a
// certificate during the handshake. The first certificate with a key of its own whose
// chain (through the store's other certificates) reaches an authority the server accepts
// is chosen, as the original's chain search by issuer does; a server that names no
// authority takes the first.
#pragma once

#include <cstddef>
#include <string>

namespace platform::net {

struct TCertificateStore;

// The largest store file read.
constexpr size_t kMaxCertificateStoreBytes = 4 * 1024 * 1024;
// The longest chain followed from a certificate to its authority.
constexpr int kMaxCertificateChain = 10;

}  // namespace platform::net

namespace platform::net_detail {

// For the handshake under way on Ssl (an SSL*): the store's chosen certificate and key
// (X509*, EVP_PKEY*, each with a reference the caller hands on to libssl); false when the
// store cannot be read or holds no certificate the server accepts.
bool ChooseStoreCertificate(const platform::net::TCertificateStore& Store, void* Ssl, void** Certificate, void** Key);

}  // namespace platform::net_detail
