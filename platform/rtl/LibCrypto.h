// libcrypto, opened the first time one of its functions is wanted, for the digests here
// and the ciphers of platform/crypto alike.
#pragma once

namespace platform {

// The named function of libcrypto, or null when the library or the name is missing. The
// library is started without the system's OpenSSL configuration file: a conversion needs
// none of its settings, and a document must not make the program read files it was not
// given.
void* LibCryptoSymbol(const char* Name);

}  // namespace platform
