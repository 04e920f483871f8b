#include "platform/rtl/CodePage.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/rtl/Exception.h"

namespace platform {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

const char* IcuNameFor(int codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "US-ASCII";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 28597: return "ISO-8859-7";
    case 28605: return "ISO-8859-15";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 932: return "windows-31j";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 54936: return "GB18030";
    default: return nullptr;
  }
}

// Null when ICU has no converter for the number.
ConverterPtr TryOpenConverter(int codePage) {
  UErrorCode status = U_ZERO_ERROR;
  std::string name;
  if (const char* known = IcuNameFor(codePage)) {
    name = known;
  } else {
    name = "windows-" + std::to_string(codePage);
  }
  ConverterPtr conv(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status) || !conv) {
    status = U_ZERO_ERROR;
    name = "cp" + std::to_string(codePage);
    conv.reset(ucnv_open(name.c_str(), &status));
  }
  if (U_FAILURE(status)) conv.reset();
  return conv;
}

ConverterPtr OpenConverter(int codePage) {
  ConverterPtr conv = TryOpenConverter(codePage);
  if (!conv) throw EInOutError("Unknown code page " + std::to_string(codePage));
  return conv;
}

// The pages ICU lacks that glibc's iconv decodes as Windows does. glibc's MAC-IS is an
// older Icelandic table (0xA0 a dagger, not Y acute), so 10079 stays unknown.
const char* IconvNameFor(int codePage) {
  switch (codePage) {
    case 1361: return "CP1361";
    case 10017: return "MAC-UK";
    default: return nullptr;
  }
}

struct IconvCloser {
  void operator()(void* h) const { iconv_close(static_cast<iconv_t>(h)); }
};
using IconvPtr = std::unique_ptr<void, IconvCloser>;

IconvPtr TryOpenIconv(int codePage) {
  const char* name = IconvNameFor(codePage);
  if (!name) return nullptr;
  iconv_t h = iconv_open("UTF-16LE", name);
  if (h == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvPtr(h);
}

// A byte that starts no valid sequence gives U+FFFD and is passed over.
String IconvDecode(void* handle, std::string_view bytes) {
  iconv_t h = static_cast<iconv_t>(handle);
  iconv(h, nullptr, nullptr, nullptr, nullptr);
  String out;
  out.reserve(bytes.size());
  std::string in(bytes);
  char* src = in.data();
  size_t left = in.size();
  char buffer[1024];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    const size_t r = iconv(h, &src, &left, &dst, &room);
    const size_t made = static_cast<size_t>(dst - buffer) / 2;
    for (size_t i = 0; i < made; ++i)
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[2 * i]) |
                                          static_cast<unsigned char>(buffer[2 * i + 1]) << 8));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back(u'\uFFFD');
      ++src;
      --left;
      iconv(h, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

String IcuDecodeWith(UConverter* conv, std::string_view bytes) {
  ucnv_reset(conv);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  String out(bytes.size() * 2 + 16, u'\0');
  status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n) + 1, u'\0');
    status = U_ZERO_ERROR;
    n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) throw EInOutError("Code page conversion failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string IcuEncode(int codePage, std::u16string_view text) {
  ConverterPtr conv = OpenConverter(codePage);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  status = U_ZERO_ERROR;
  ucnv_setSubstChars(conv.get(), "?", 1, &status);  // not every converter takes it; ignore
  std::string out(text.size() * 4 + 16, '\0');
  status = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n) + 1, '\0');
    status = U_ZERO_ERROR;
    n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                        static_cast<int32_t>(text.size()), &status);
  }
  if (U_FAILURE(status)) throw EInOutError("Code page conversion failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

// Windows-1252 tables, built once from ICU's mapping; the unassigned bytes are
// filled with their C1 control so the byte round trip is lossless.
struct AnsiTables {
  std::array<char16_t, 256> toUnicode{};
  std::unordered_map<char16_t, unsigned char> fromUnicode;
  std::array<unsigned char, 256> lower{};

  AnsiTables() {
    ConverterPtr conv = OpenConverter(kAnsiCodePage);
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      UChar out[4];
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(conv.get());
      ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
      status = U_ZERO_ERROR;
      int32_t n = ucnv_toUChars(conv.get(), out, 4, &byte, 1, &status);
      char16_t c = (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A) || b == 0x1A
                       ? static_cast<char16_t>(out[0])
                       : static_cast<char16_t>(b);
      toUnicode[b] = c;
    }
    for (int b = 0; b < 256; ++b) fromUnicode.emplace(toUnicode[b], static_cast<unsigned char>(b));
    for (int b = 0; b < 256; ++b) {
      char16_t l = static_cast<char16_t>(u_tolower(toUnicode[b]));
      auto it = fromUnicode.find(l);
      lower[b] = it != fromUnicode.end() ? it->second : static_cast<unsigned char>(b);
    }
  }
};

const AnsiTables& Ansi() {
  static const AnsiTables tables;
  return tables;
}

}  // namespace

String AnsiToString(std::string_view bytes) {
  const AnsiTables& t = Ansi();
  String out(bytes.size(), u'\0');
  char16_t* d = out.data();
  for (char b : bytes) *d++ = t.toUnicode[static_cast<unsigned char>(b)];
  return out;
}

std::string StringToAnsi(std::u16string_view text) {
  const AnsiTables& t = Ansi();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    auto it = t.fromUnicode.find(c);
    if (it != t.fromUnicode.end()) {
      out.push_back(static_cast<char>(it->second));
    } else {
      // A surrogate pair is one character: one "?" for it.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      out.push_back('?');
    }
  }
  return out;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& lower = Ansi().lower;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower[static_cast<unsigned char>(a[i])] != lower[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

std::string AnsiLowerCase(std::string_view text) {
  const auto& lower = Ansi().lower;
  std::string out(text);
  for (char& c : out) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
  return out;
}

struct TCodePageDecoder::Impl {
  ConverterPtr icu;
  IconvPtr glibc;
};

TCodePageDecoder::TCodePageDecoder(int codePage, std::unique_ptr<Impl> impl)
    : codePage_(codePage), impl_(std::move(impl)) {}

TCodePageDecoder::~TCodePageDecoder() = default;

std::unique_ptr<TCodePageDecoder> TCodePageDecoder::Open(int codePage) {
  auto impl = std::make_unique<Impl>();
  // 1252 and UTF-8 decode by table; the others by ICU, then iconv.
  if (codePage != kAnsiCodePage && codePage != 65001) {
    impl->icu = TryOpenConverter(codePage);
    if (!impl->icu) impl->glibc = TryOpenIconv(codePage);
    if (!impl->icu && !impl->glibc) return nullptr;
  }
  return std::unique_ptr<TCodePageDecoder>(new TCodePageDecoder(codePage, std::move(impl)));
}

String TCodePageDecoder::Decode(std::string_view bytes) {
  if (codePage_ == kAnsiCodePage) return AnsiToString(bytes);
  if (codePage_ == 65001) return Utf8ToString(bytes);
  if (impl_->icu) return IcuDecodeWith(impl_->icu.get(), bytes);
  return IconvDecode(impl_->glibc.get(), bytes);
}

bool IsKnownCodePage(int codePage) { return TCodePageDecoder::Open(codePage) != nullptr; }

String DecodeCodePage(int codePage, std::string_view bytes) {
  if (codePage == kAnsiCodePage) return AnsiToString(bytes);
  if (codePage == 65001) return Utf8ToString(bytes);
  std::unique_ptr<TCodePageDecoder> decoder = TCodePageDecoder::Open(codePage);
  if (!decoder) throw EInOutError("Unknown code page " + std::to_string(codePage));
  return decoder->Decode(bytes);
}

String DecodeCodePageOrEmpty(int codePage, std::string_view bytes) {
  std::unique_ptr<TCodePageDecoder> decoder = TCodePageDecoder::Open(codePage);
  return decoder ? decoder->Decode(bytes) : String();
}

bool DecodeCodePageOneToOne(int codePage, std::string_view bytes, String& out) {
  std::unique_ptr<TCodePageDecoder> decoder = TCodePageDecoder::Open(codePage);
  out = decoder ? decoder->Decode(bytes) : String();
  return decoder && out.size() == bytes.size();
}

std::string EncodeCodePage(int codePage, std::u16string_view text) {
  if (codePage == kAnsiCodePage) return StringToAnsi(text);
  if (codePage == 65001) return StringToUtf8(text);
  return IcuEncode(codePage, text);
}

}  // namespace platform
