/*
 * Picks the client certificate and private key to offer in a TLS handshake from a PEM or PKCS#12
 * file. ChooseStoreCertificate loads the OpenSSL functions and brackets the work with an error
 * mark; Choose reads the file into a TStoreContents, then looks for a certificate that has its key
 * in the store and leads to an authority the server accepts. The file is read anew on each call.
 * The contents own a reference to each item and drop it at the end, so the chosen pair gets
 * references of its own for the caller.
 */
#include "platform/net/CertificateStore.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/net/NetSession.h"
#include "platform/rtl/LazyLibrary.h"

namespace platform::net_detail {

using platform::net::kMaxCertificateChain;
using platform::net::kMaxCertificateStoreBytes;
using platform::net::TCertificateStore;
using platform::net::TCertificateType;

namespace {

// Both handles are constinit, so no order of static initialisers matters to them.
constinit TLazyLibrary LibCrypto(TESSIVO_CRYPTO_SONAME);
constinit TLazyLibrary LibSsl(TESSIVO_SSL_SONAME);

// libcrypto's and libssl's calls the store needs, with the prototypes of the headers.
struct TStoreFunctions {
  decltype(&BIO_new_mem_buf) NewMemBuf;
  decltype(&BIO_free) FreeBio;
  decltype(&PEM_read_bio_X509) ReadPemCertificate;
  decltype(&PEM_read_bio_PrivateKey) ReadPemKey;
  decltype(&X509_free) FreeCertificate;
  decltype(&X509_up_ref) RefCertificate;
  decltype(&EVP_PKEY_free) FreeKey;
  decltype(&EVP_PKEY_up_ref) RefKey;
  decltype(&X509_check_private_key) KeyMatches;
  decltype(&X509_get_issuer_name) IssuerName;
  decltype(&X509_get_subject_name) SubjectName;
  decltype(&X509_NAME_cmp) CompareNames;
  decltype(&OPENSSL_sk_num) StackCount;
  decltype(&OPENSSL_sk_value) StackItem;
  decltype(&OPENSSL_sk_pop_free) StackFree;
  decltype(&d2i_PKCS12_bio) ReadPkcs12;
  decltype(&PKCS12_free) FreePkcs12;
  decltype(&PKCS12_verify_mac) VerifyMac;
  decltype(&PKCS12_unpack_authsafes) UnpackSafes;
  decltype(&PKCS12_unpack_p7data) UnpackData;
  decltype(&PKCS12_unpack_p7encdata) UnpackEncryptedData;
  decltype(&PKCS7_free) FreePkcs7;
  decltype(&PKCS12_SAFEBAG_free) FreeBag;
  decltype(&PKCS12_SAFEBAG_get_nid) BagKind;
  decltype(&PKCS12_SAFEBAG_get0_p8inf) BagKeyInfo;
  decltype(&PKCS12_decrypt_skey) DecryptBagKey;
  decltype(&PKCS12_SAFEBAG_get1_cert) BagCertificate;
  decltype(&EVP_PKCS82PKEY) KeyOfInfo;
  decltype(&PKCS8_PRIV_KEY_INFO_free) FreeKeyInfo;
  decltype(&OBJ_obj2nid) NidOf;
  decltype(&ERR_set_mark) MarkErrors;
  decltype(&ERR_pop_to_mark) DropErrorsToMark;
  decltype(&SSL_get_client_CA_list) AcceptedAuthorities;
};

// Gives the full table or null: one name that does not resolve in either library fails the whole.
// Only the list of accepted authorities comes from libssl, the rest from libcrypto.
const TStoreFunctions* Functions() {
  return ResolvedOnce<TStoreFunctions>([](TStoreFunctions& F) {
    TLazyLibrary& c = LibCrypto;
    return c.Resolve(F.NewMemBuf, "BIO_new_mem_buf") && c.Resolve(F.FreeBio, "BIO_free") &&
           c.Resolve(F.ReadPemCertificate, "PEM_read_bio_X509") && c.Resolve(F.ReadPemKey, "PEM_read_bio_PrivateKey") &&
           c.Resolve(F.FreeCertificate, "X509_free") && c.Resolve(F.RefCertificate, "X509_up_ref") &&
           c.Resolve(F.FreeKey, "EVP_PKEY_free") && c.Resolve(F.RefKey, "EVP_PKEY_up_ref") &&
           c.Resolve(F.KeyMatches, "X509_check_private_key") && c.Resolve(F.IssuerName, "X509_get_issuer_name") &&
           c.Resolve(F.SubjectName, "X509_get_subject_name") && c.Resolve(F.CompareNames, "X509_NAME_cmp") &&
           c.Resolve(F.StackCount, "OPENSSL_sk_num") && c.Resolve(F.StackItem, "OPENSSL_sk_value") &&
           c.Resolve(F.StackFree, "OPENSSL_sk_pop_free") && c.Resolve(F.ReadPkcs12, "d2i_PKCS12_bio") &&
           c.Resolve(F.FreePkcs12, "PKCS12_free") && c.Resolve(F.VerifyMac, "PKCS12_verify_mac") &&
           c.Resolve(F.UnpackSafes, "PKCS12_unpack_authsafes") && c.Resolve(F.UnpackData, "PKCS12_unpack_p7data") &&
           c.Resolve(F.UnpackEncryptedData, "PKCS12_unpack_p7encdata") && c.Resolve(F.FreePkcs7, "PKCS7_free") &&
           c.Resolve(F.FreeBag, "PKCS12_SAFEBAG_free") && c.Resolve(F.BagKind, "PKCS12_SAFEBAG_get_nid") &&
           c.Resolve(F.BagKeyInfo, "PKCS12_SAFEBAG_get0_p8inf") && c.Resolve(F.DecryptBagKey, "PKCS12_decrypt_skey") &&
           c.Resolve(F.BagCertificate, "PKCS12_SAFEBAG_get1_cert") && c.Resolve(F.KeyOfInfo, "EVP_PKCS82PKEY") &&
           c.Resolve(F.FreeKeyInfo, "PKCS8_PRIV_KEY_INFO_free") && c.Resolve(F.NidOf, "OBJ_obj2nid") &&
           c.Resolve(F.MarkErrors, "ERR_set_mark") && c.Resolve(F.DropErrorsToMark, "ERR_pop_to_mark") &&
           LibSsl.Resolve(F.AcceptedAuthorities, "SSL_get_client_CA_list");
  });
}

// What the store holds, in its order; every item holds a reference.
struct TStoreContents {
  explicit TStoreContents(const TStoreFunctions& AF) : F(AF) {}
  // Gives back the store's own references only; an item whose count was raised elsewhere lives on.
  ~TStoreContents() {
    for (X509* c : Certificates) F.FreeCertificate(c);
    for (EVP_PKEY* k : Keys) F.FreeKey(k);
  }
  TStoreContents(const TStoreContents&) = delete;
  TStoreContents& operator=(const TStoreContents&) = delete;

  // Refers to the shared table and does not copy it, so the table must outlive the contents.
  const TStoreFunctions& F;
  std::vector<X509*> Certificates;
  std::vector<EVP_PKEY*> Keys;
};

// A stack's items freed by Free when the holder goes.
template <class TItem>
struct TStack {
  // Takes over the stack and its items. A null stack is allowed and acts as an empty one, so the
  // result of a failed unpack can be passed straight in.
  TStack(const TStoreFunctions& AF, OPENSSL_STACK* AStack, void (*AFree)(TItem*)) : F(AF), Stack(AStack), Free(AFree) {}
  ~TStack() {
    if (Stack) F.StackFree(Stack, reinterpret_cast<OPENSSL_sk_freefunc>(Free));
  }
  TStack(const TStack&) = delete;
  TStack& operator=(const TStack&) = delete;
  int Count() const { return Stack ? F.StackCount(Stack) : 0; }
  TItem* At(int I) const { return static_cast<TItem*>(F.StackItem(Stack, I)); }

  const TStoreFunctions& F;
  OPENSSL_STACK* Stack;
  void (*Free)(TItem*);
};

// Password callback for the certificate pass. -1 means no password, so an encrypted block fails;
// without a callback OpenSSL would ask at the terminal and hold up the program.
int NoPrompt(char*, int, int, void*) { return -1; }

void ReadPem(const std::vector<char>& Bytes, const TCertificateStore& Store, TStoreContents& Out) {
  const TStoreFunctions& F = Out.F;
  // Two passes: certificates and keys may stand in any order, and each reader passes
  // over the blocks of the other kind.
  for (int pass = 0; pass < 2; ++pass) {
    // A fresh BIO for each pass, since the first pass has read the earlier one to its end. It
    // reads Bytes in place, so the buffer must stay unchanged until FreeBio.
    BIO* bio = F.NewMemBuf(Bytes.data(), static_cast<int>(Bytes.size()));
    if (!bio) return;
    // At most 1000 items are taken in a pass, which bounds the work on a file of many blocks.
    for (size_t n = 0; n < 1000; ++n) {
      if (pass == 0) {
        X509* c = F.ReadPemCertificate(bio, nullptr, NoPrompt, nullptr);
        if (!c) break;
        Out.Certificates.push_back(c);
      } else {
        // With no callback given, OpenSSL takes the last argument as the password, a string ending
        // in a zero byte. A key that is not encrypted ignores it.
        EVP_PKEY* k = F.ReadPemKey(bio, nullptr, nullptr, const_cast<char*>(Store.Password.c_str()));
        // Null means the end of the data or a key that cannot be read, such as one under another
        // password. Either ends the pass and keeps the keys found so far.
        if (!k) break;
        Out.Keys.push_back(k);
      }
    }
    F.FreeBio(bio);
  }
}

// Adds the keys and certificates of one safe to Out. A bag that cannot be decoded is passed over,
// and the others still count.
void ReadBags(const TStack<PKCS12_SAFEBAG>& Bags, const TCertificateStore& Store, TStoreContents& Out) {
  const TStoreFunctions& F = Out.F;
  const char* pass = Store.Password.c_str();
  const int passLength = static_cast<int>(Store.Password.size());
  for (int i = 0; i < Bags.Count(); ++i) {
    PKCS12_SAFEBAG* bag = Bags.At(i);
    switch (F.BagKind(bag)) {
      case NID_keyBag:
        // This key info belongs to the bag and must not be freed here, unlike the decrypted one of
        // the next case.
        if (const PKCS8_PRIV_KEY_INFO* info = F.BagKeyInfo(bag))
          if (EVP_PKEY* k = F.KeyOfInfo(info)) Out.Keys.push_back(k);
        break;
      case NID_pkcs8ShroudedKeyBag:
        if (PKCS8_PRIV_KEY_INFO* info = F.DecryptBagKey(bag, pass, passLength)) {
          if (EVP_PKEY* k = F.KeyOfInfo(info)) Out.Keys.push_back(k);
          // Decrypting made a new object, so it is freed whether or not a key came out of it.
          F.FreeKeyInfo(info);
        }
        break;
      case NID_certBag:
        // The get1 call returns a reference of its own, which Out takes over; the certificate
        // therefore outlives the bag.
        if (X509* c = F.BagCertificate(bag)) Out.Certificates.push_back(c);
        break;
      // Other kinds, such as revocation lists, have no part in the choice.
      default:
        break;
    }
  }
}

void ReadPkcs12(const std::vector<char>& Bytes, const TCertificateStore& Store, TStoreContents& Out) {
  const TStoreFunctions& F = Out.F;
  BIO* bio = F.NewMemBuf(Bytes.data(), static_cast<int>(Bytes.size()));
  if (!bio) return;
  PKCS12* p12 = F.ReadPkcs12(bio, nullptr);
  // The parsed structure holds its own copy of the data, so the BIO can go before the result is
  // looked at.
  F.FreeBio(bio);
  if (!p12) return;
  const char* pass = Store.Password.c_str();
  const int passLength = static_cast<int>(Store.Password.size());
  // A store whose integrity does not check out under the password offers nothing.
  if (F.VerifyMac(p12, pass, passLength) == 1) {
    const TStack<PKCS7> safes(F, reinterpret_cast<OPENSSL_STACK*>(F.UnpackSafes(p12)), F.FreePkcs7);
    for (int i = 0; i < safes.Count(); ++i) {
      PKCS7* safe = safes.At(i);
      const int kind = F.NidOf(safe->type);
      // Stays null for a safe of another kind or one that fails to unpack; held then counts 0 bags
      // and the loop moves on.
      STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
      if (kind == NID_pkcs7_data)
        bags = F.UnpackData(safe);
      else if (kind == NID_pkcs7_encrypted)
        bags = F.UnpackEncryptedData(safe, pass, passLength);
      // Frees the bags at the end of each round, after ReadBags has taken its own keys and
      // certificates from them.
      const TStack<PKCS12_SAFEBAG> held(F, reinterpret_cast<OPENSSL_STACK*>(bags), F.FreeBag);
      ReadBags(held, Store, Out);
    }
  }
  F.FreePkcs12(p12);
}

// An empty file counts as a failure, like one that cannot be opened or is over the limit. The size
// is checked after reading, so Bytes may be filled even when the answer is false.
bool ReadStoreFile(const std::string& File, std::vector<char>& Bytes) {
  std::ifstream in(File, std::ios::binary);
  if (!in) return false;
  Bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !Bytes.empty() && Bytes.size() <= kMaxCertificateStoreBytes;
}

}  // namespace

namespace {

// Certificate and Key are written only when the answer is true. The first certificate in store
// order that fits wins, so the order within the file decides between several.
bool Choose(const TStoreFunctions& F, const TCertificateStore& Store, void* Ssl, void** Certificate, void** Key) {
  std::vector<char> bytes;
  if (!ReadStoreFile(Store.File, bytes)) return false;
  TStoreContents store(F);
  if (Store.Type == TCertificateType::ctPKCS12)
    ReadPkcs12(bytes, Store, store);
  else
    ReadPem(bytes, Store, store);

  // The authorities the server accepts; it owns the list.
  const auto* accepted = reinterpret_cast<const OPENSSL_STACK*>(F.AcceptedAuthorities(static_cast<SSL*>(Ssl)));
  // A server may send no list, or an empty one; both count as 0.
  const int acceptedCount = accepted ? F.StackCount(accepted) : 0;
  const auto isAccepted = [&](const X509_NAME* Name) {
    for (int i = 0; i < acceptedCount; ++i)
      if (F.CompareNames(static_cast<const X509_NAME*>(F.StackItem(accepted, i)), Name) == 0) return true;
    return false;
  };
  // The certificate of the store whose subject is Name, other than C itself.
  const auto issuerOf = [&](const X509* C) -> X509* {
    // Leaving out C itself keeps a self-signed certificate from being its own next link. Names
    // alone are compared here; no signature is checked.
    const X509_NAME* issuer = F.IssuerName(C);
    for (X509* other : store.Certificates)
      if (other != C && F.CompareNames(F.SubjectName(other), issuer) == 0) return other;
    return nullptr;
  };
  // Walks up by issuer name. Say the leaf was issued by A, A by B, and the server accepts B: the
  // leaf's issuer A is not in the list, so the walk moves to A's certificate, whose issuer B is.
  // B's own certificate need not be in the store, but without A's the walk ends in false.
  const auto reachesAccepted = [&](X509* C) {
    // A server that names no authorities leaves the choice open, so any certificate with a key
    // will do.
    if (acceptedCount == 0) return true;
    const X509* link = C;
    // The depth limit also ends the walk when two certificates name each other as issuer.
    for (int depth = 0; link && depth < kMaxCertificateChain; ++depth, link = issuerOf(link))
      if (isAccepted(F.IssuerName(link))) return true;
    return false;
  };
  for (X509* c : store.Certificates) {
    EVP_PKEY* key = nullptr;
    // Keys are paired by content, not by position, so the file may list them in any order.
    for (EVP_PKEY* k : store.Keys)
      if (F.KeyMatches(c, k) == 1) {
        key = k;
        break;
      }
    // Authority certificates usually stand in the store without a key; they are passed over here
    // but still serve as links for issuerOf.
    if (!key || !reachesAccepted(c)) continue;
    // Must come before the return, where the store's destructor drops its own references. The
    // caller then owns one reference to each and has to free both.
    F.RefCertificate(c);
    F.RefKey(key);
    *Certificate = c;
    *Key = key;
    return true;
  }
  return false;
}

}  // namespace

// Answers false, with both outputs untouched, when the libraries cannot be loaded, no file is
// named or there is no session. These cases return before the mark is set, so no mark is left
// behind.
bool ChooseStoreCertificate(const TCertificateStore& Store, void* Ssl, void** Certificate, void** Key) {
  const TStoreFunctions* f = Functions();
  if (!f || Store.File.empty() || !Ssl) return false;
  // Reading leaves errors behind (the PEM reader's last "no start line", a key that does
  // not match): the handshake goes on after this, and libssl takes an error left in the
  // thread's queue for its own.
  f->MarkErrors();
  const bool chosen = Choose(*f, Store, Ssl, Certificate, Key);
  // Removes only what was added since the mark; errors queued before the call stay. Choose reports
  // failure by its result and not through the queue, so nothing needed is lost.
  f->DropErrorsToMark();
  return chosen;
}

}  // namespace platform::net_detail
