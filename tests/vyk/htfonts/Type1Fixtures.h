// Type 1 programs made in memory for the font toolkit's tests: the eexec and charstring
// ciphers, charstring byte builders, and a small font program around them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vyk::tests {

using TBytes1 = std::vector<uint8_t>;

// The cipher of the Type 1 format with a key: four lead bytes, then Plain.
inline TBytes1 Type1Encrypt(const TBytes1& Plain, uint16_t Key, size_t Lead = 4) {
  TBytes1 in(Lead, 0xA5);
  in.insert(in.end(), Plain.begin(), Plain.end());
  TBytes1 out;
  uint16_t r = Key;
  for (uint8_t p : in) {
    const uint8_t c = uint8_t(p ^ (r >> 8));
    out.push_back(c);
    r = uint16_t((c + r) * 52845 + 22719);
  }
  return out;
}

inline TBytes1 Bytes(const std::string& Text) { return TBytes1(Text.begin(), Text.end()); }

// Charstring bytes: numbers in the shortest encoding, operators by their codes
// (escaped ones as 12 x).
struct TCharStringBuilder {
  TBytes1 B;
  TCharStringBuilder& N(int32_t V) {
    if (V >= -107 && V <= 107) {
      B.push_back(uint8_t(V + 139));
    } else if (V >= 108 && V <= 1131) {
      V -= 108;
      B.push_back(uint8_t(247 + V / 256));
      B.push_back(uint8_t(V % 256));
    } else if (V <= -108 && V >= -1131) {
      V = -V - 108;
      B.push_back(uint8_t(251 + V / 256));
      B.push_back(uint8_t(V % 256));
    } else {
      B.push_back(255);
      for (int k = 3; k >= 0; --k) B.push_back(uint8_t(uint32_t(V) >> (8 * k)));
    }
    return *this;
  }
  TCharStringBuilder& Op(int Code) {
    B.push_back(uint8_t(Code));
    return *this;
  }
  TCharStringBuilder& Esc(int Code) {
    B.push_back(12);
    B.push_back(uint8_t(Code));
    return *this;
  }
};

// A Type 1 program: FontInfo, Encoding (StandardEncoding, or an array of the given
// code-name pairs), and an eexec section with Private (lenIV when not 4), Subrs and the
// charstrings (plain; encrypted here unless lenIV is -1).
inline TBytes1 MakeType1(const std::map<std::string, TBytes1>& CharStrings, const std::vector<TBytes1>& Subrs,
                         const std::map<int, std::string>* Encoding = nullptr, int LenIV = 4,
                         const std::string& AfterEexec = "\r") {
  std::string clear = "%!PS-AdobeFont-1.0: Test 1.0\n10 dict begin\n/FontName /TestFont def\n";
  clear += "/FontInfo 5 dict dup begin\n/FullName (Test Font) readonly def\n/ItalicAngle -12.5 def\n";
  clear += "/UnderlinePosition -90 def\nend readonly def\n/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] def\n";
  if (Encoding) {
    clear += "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
    for (const auto& [code, name] : *Encoding) clear += "dup " + std::to_string(code) + " /" + name + " put\n";
    clear += "readonly def\n";
  } else {
    clear += "/Encoding StandardEncoding def\n";
  }
  clear += "currentdict end\ncurrentfile eexec" + AfterEexec;
  auto encode = [LenIV](const TBytes1& Plain) {
    return LenIV < 0 ? Plain : Type1Encrypt(Plain, 4330, size_t(LenIV));
  };
  TBytes1 section = Bytes("dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
                          "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n");
  if (LenIV != 4) {
    const TBytes1 l = Bytes("/lenIV " + std::to_string(LenIV) + " def\n");
    section.insert(section.end(), l.begin(), l.end());
  }
  auto append = [&section](const std::string& S) { section.insert(section.end(), S.begin(), S.end()); };
  append("/Subrs " + std::to_string(Subrs.size()) + " array\n");
  for (size_t i = 0; i < Subrs.size(); ++i) {
    const TBytes1 e = encode(Subrs[i]);
    append("dup " + std::to_string(i) + " " + std::to_string(e.size()) + " RD ");
    section.insert(section.end(), e.begin(), e.end());
    append(" NP\n");
  }
  append("ND\n2 index /CharStrings " + std::to_string(CharStrings.size()) + " dict dup begin\n");
  for (const auto& [name, plain] : CharStrings) {
    const TBytes1 e = encode(plain);
    append("/" + name + " " + std::to_string(e.size()) + " RD ");
    section.insert(section.end(), e.begin(), e.end());
    append(" ND\n");
  }
  append("end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n");
  TBytes1 out = Bytes(clear);
  const TBytes1 encrypted = Type1Encrypt(section, 55665);
  out.insert(out.end(), encrypted.begin(), encrypted.end());
  for (int line = 0; line < 8; ++line) {
    out.insert(out.end(), 64, '0');
    out.push_back('\r');
  }
  const TBytes1 tail = Bytes("cleartomark\n");
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace vyk::tests
