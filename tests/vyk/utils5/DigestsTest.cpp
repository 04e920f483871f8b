#include "vyk/htutils/Digests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vyk {
namespace {

THtBytes Bytes(std::string_view s) { return THtBytes(s.begin(), s.end()); }

std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", p[i]);
    out += buf;
  }
  return out;
}

std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

TEST(DigestsTest, Base64FollowsRfc4648) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, coded] : vectors) {
    EXPECT_EQ(U8(HtBase64Encode(Bytes(plain))), coded);
    EXPECT_EQ(HtBase64Decode(platform::AsciiToString(coded)), Bytes(plain));
  }
  EXPECT_EQ(U8(HtBase64Encode(THtBytes{0xFB, 0xFF, 0xBF})), "+/+/");
}

TEST(DigestsTest, Base64RoundTripsEveryByte) {
  THtBytes all(256 * 3 + 1);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
  for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{100}, all.size()}) {
    const THtBytes part(all.begin(), all.begin() + static_cast<long>(n));
    const String coded = HtBase64Encode(part);
    EXPECT_EQ(coded.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(HtBase64Decode(coded), part);
    EXPECT_EQ(HtBase64Decode(HtBase64EncodeBytesNet(part)), part);
  }
}

TEST(DigestsTest, Base64LineBreaks) {
  const THtBytes sixty(60, 'x');
  const String flat = HtBase64Encode(sixty);
  EXPECT_EQ(flat.size(), 80u);
  EXPECT_EQ(flat.find(u'\n'), String::npos);
  const String net = HtBase64EncodeBytesNet(sixty);
  ASSERT_EQ(net.size(), 82u);
  EXPECT_EQ(net.substr(0, 76), flat.substr(0, 76));
  EXPECT_EQ(net.substr(76, 2), u"\r\n");
  EXPECT_EQ(net.substr(78), flat.substr(76));
  EXPECT_EQ(HtBase64EncodeBytesNet(THtBytes(57, 'x')).size(), 76u);  // one full line, no break after it
  EXPECT_EQ(U8(HtBase64EncodeStr(u"\u00E9")), "w6k=");
  EXPECT_EQ(HtBase64Decode(u"Zm9v\r\nYmFy"), Bytes("foobar"));
  EXPECT_EQ(HtBase64Decode(u"Zm8"), Bytes("fo"));  // padding missing
}

TEST(DigestsTest, MD5) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (auto [text, digest] : vectors) {
    const THtMD5Digest d = HtMD5(Bytes(text));
    EXPECT_EQ(Hex(d.data(), d.size()), digest) << text;
  }
}

TEST(DigestsTest, RC4) {
  struct Case {
    const char *key, *plain, *cipher;
  };
  const Case cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
  };
  for (const Case& c : cases) {
    const THtBytes key = Bytes(c.key);
    THtRC4State state;
    HtRC4Init(state, key.data(), static_cast<int32_t>(key.size()));
    THtBytes data = Bytes(c.plain);
    HtRC4CryptBytes(state, data);
    EXPECT_EQ(Hex(data.data(), data.size()), c.cipher);
    // The same key stream decrypts.
    HtRC4Init(state, key.data(), static_cast<int32_t>(key.size()));
    HtRC4CryptBytes(state, data);
    EXPECT_EQ(data, Bytes(c.plain));
  }
}

TEST(DigestsTest, RC4ContinuesTheStreamAcrossCalls) {
  const THtBytes key = Bytes("Secret");
  THtRC4State whole, pieces;
  HtRC4Init(whole, key.data(), 6);
  HtRC4Init(pieces, key.data(), 6);
  THtBytes a = Bytes("Attack at dawn"), b = a;
  HtRC4Crypt(whole, a.data(), a.size());
  HtRC4Crypt(pieces, b.data(), 5);
  HtRC4Crypt(pieces, b.data() + 5, b.size() - 5);
  EXPECT_EQ(a, b);
  THtRC4State empty;
  HtRC4Init(empty, nullptr, 0);  // no key: no crash
  EXPECT_EQ(empty.I, 0u);
}

TEST(DigestsTest, StringCRC32) {
  EXPECT_EQ(HtStrCRC32(u"123456789"), 0x340BC6D9u);
  EXPECT_EQ(HtStrCRC32(u"123456789") ^ 0xFFFFFFFFu, 0xCBF43926u);
  EXPECT_EQ(HtStrCRC32(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(HtStrCRC32(u""), 0xFFFFFFFFu);
  EXPECT_EQ(HtStrCRC32(u"\u0131"), HtStrCRC32(u"1"));  // the low byte of each unit
  EXPECT_NE(HtStrCRC32(u"ab"), HtStrCRC32(u"ba"));
}

}  // namespace
}  // namespace vyk
