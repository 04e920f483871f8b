// Writes BIFF record streams for the XLS reader's tests: records by type and body, the
// usual ones by their fields ([MS-XLS] 2.4), a workbook of named worksheets, and an RC4
// encryptor that protects a stream the way [MS-OFFCRYPTO] 2.3.6 describes, written
// from that text (each byte XORed with its block's key stream at its stream offset).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vyk/htutils/Digests.h"

namespace tests::sheets {

using TBytes = std::vector<uint8_t>;

inline void Put16(TBytes& B, uint32_t V) {
  B.push_back(static_cast<uint8_t>(V));
  B.push_back(static_cast<uint8_t>(V >> 8));
}
inline void Put32(TBytes& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}
inline TBytes Ascii(const std::string& S) { return TBytes(S.begin(), S.end()); }
inline TBytes Utf16(const std::u16string& S) {
  TBytes b;
  for (char16_t c : S) Put16(b, c);
  return b;
}
inline TBytes Cat(std::initializer_list<TBytes> Parts) {
  TBytes out;
  for (const TBytes& p : Parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One record: header and body.
inline TBytes Rec(uint16_t Id, const TBytes& Body) {
  TBytes b;
  Put16(b, Id);
  Put16(b, static_cast<uint32_t>(Body.size()));
  b.insert(b.end(), Body.begin(), Body.end());
  return b;
}
// BOF of a substream type: 0x0005 globals, 0x0010 worksheet, 0x0020 chart.
inline TBytes Bof(uint16_t Type, uint16_t Version = 0x0600) {
  TBytes b;
  Put16(b, Version);
  Put16(b, Type);
  b.resize(16, 0);
  return Rec(0x0809, b);
}
inline TBytes Eof() { return Rec(0x000A, {}); }
// BIFF8 BOUNDSHEET of a worksheet with a one-byte name.
inline TBytes BoundSheet8(uint32_t PlyPos, const std::string& Name) {
  TBytes b;
  Put32(b, PlyPos);
  b.push_back(0);  // visible
  b.push_back(0);  // worksheet
  b.push_back(static_cast<uint8_t>(Name.size()));
  b.push_back(0);  // one byte per character
  const TBytes name = Ascii(Name);
  b.insert(b.end(), name.begin(), name.end());
  return Rec(0x0085, b);
}
// BIFF5 BOUNDSHEET: the name's bytes in the workbook's code page.
inline TBytes BoundSheet5(uint32_t PlyPos, const TBytes& Name) {
  TBytes b;
  Put32(b, PlyPos);
  b.push_back(0);
  b.push_back(0);
  b.push_back(static_cast<uint8_t>(Name.size()));
  b.insert(b.end(), Name.begin(), Name.end());
  return Rec(0x0085, b);
}
// FONT with a weight, italic flag, character set, height (twips) and face name.
inline TBytes Font(uint16_t Weight = 400, bool Italic = false, uint8_t Charset = 0, uint16_t Height = 220,
                   const std::string& Name = "Arial") {
  TBytes b;
  Put16(b, Height);
  Put16(b, Italic ? 2 : 0);
  Put16(b, 0x7FFF);
  Put16(b, Weight);
  Put16(b, 0);
  b.push_back(0);  // underline
  b.push_back(0);  // family
  b.push_back(Charset);
  b.push_back(0);
  b.push_back(static_cast<uint8_t>(Name.size()));
  b.push_back(0);  // compressed name
  const TBytes name = Ascii(Name);
  b.insert(b.end(), name.begin(), name.end());
  return Rec(0x0031, b);
}

// A worksheet body of one LABEL cell at A1 holding Text (one byte per character, XF 15).
inline TBytes LabelAtA1(const std::string& Text) {
  TBytes b{0, 0, 0, 0, 15, 0};
  Put16(b, static_cast<uint32_t>(Text.size()));
  b.push_back(0);
  const TBytes t = Ascii(Text);
  b.insert(b.end(), t.begin(), t.end());
  return Rec(0x0204, b);
}

// Worksheet bodies of one blank cell each: a worksheet without cells makes no sheet of
// its own.
inline std::vector<TBytes> BlankCells(size_t Sheets) {
  return std::vector<TBytes>(Sheets, Rec(0x0201, {0, 0, 0, 0, 15, 0}));
}

// A workbook stream: globals BOF, Globals (records), one BOUNDSHEET per name with the
// stream position of its worksheet's BOF, EOF, then each worksheet as BOF, Body[i], EOF.
// PlyShift is added to every position (to make them lie).
inline TBytes Workbook(const TBytes& Globals, const std::vector<std::string>& Names,
                       const std::vector<TBytes>& Bodies = {}, uint16_t Version = 0x0600, uint32_t PlyShift = 0) {
  TBytes head = Cat({Bof(0x0005, Version), Globals});
  size_t boundSize = 0;
  for (const std::string& n : Names) boundSize += 4 + 8 + n.size() - (Version == 0x0600 ? 0 : 1);
  size_t pos = head.size() + boundSize + 4;
  TBytes bounds, sheets;
  for (size_t i = 0; i < Names.size(); ++i) {
    bounds = Cat({bounds, Version == 0x0600 ? BoundSheet8(static_cast<uint32_t>(pos) + PlyShift, Names[i])
                                            : BoundSheet5(static_cast<uint32_t>(pos) + PlyShift, Ascii(Names[i]))});
    const TBytes sheet = Cat({Bof(0x0010, Version), i < Bodies.size() ? Bodies[i] : TBytes{}, Eof()});
    sheets = Cat({sheets, sheet});
    pos += sheet.size();
  }
  return Cat({head, bounds, Eof(), sheets});
}

// [MS-OFFCRYPTO] 2.3.6.2 key of one block under Password.
inline vyk::THtMD5Digest BlockKey(const std::u16string& Password, const uint8_t (&Salt)[16], uint32_t Block) {
  const vyk::THtMD5Digest h0 = vyk::HtMD5(Utf16(Password));
  TBytes units;
  for (int i = 0; i < 16; ++i) {
    units.insert(units.end(), h0.begin(), h0.begin() + 5);
    units.insert(units.end(), Salt, Salt + 16);
  }
  const vyk::THtMD5Digest h1 = vyk::HtMD5(units);
  TBytes key(h1.begin(), h1.begin() + 5);
  Put32(key, Block);
  return vyk::HtMD5(key);
}

// Length bytes of the RC4 key stream of Key, written independently of the library's.
inline TBytes KeyStream(const vyk::THtMD5Digest& Key, size_t Length) {
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + Key[static_cast<size_t>(i) % 16]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  TBytes out(Length);
  for (size_t n = 0, i = 0, j = 0; n < Length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    out[n] = s[(s[i] + s[j]) & 0xFF];
  }
  return out;
}

// The FILEPASS record of RC4 encryption under Password with a fixed salt and verifier.
inline TBytes FilePassRc4(const std::u16string& Password, uint16_t Major = 1) {
  uint8_t salt[16], verifier[16];
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<uint8_t>(0x30 + 7 * i), verifier[i] = static_cast<uint8_t>(i * 13);
  const vyk::THtMD5Digest hash = vyk::HtMD5(verifier, 16);
  const TBytes stream = KeyStream(BlockKey(Password, salt, 0), 32);
  TBytes b;
  Put16(b, 1);
  Put16(b, Major);
  Put16(b, 1);
  b.insert(b.end(), salt, salt + 16);
  for (int i = 0; i < 16; ++i) b.push_back(verifier[i] ^ stream[static_cast<size_t>(i)]);
  for (int i = 0; i < 16; ++i) b.push_back(hash[static_cast<size_t>(i)] ^ stream[16 + static_cast<size_t>(i)]);
  return Rec(0x002F, b);
}

// The salt FilePassRc4 writes.
inline void FixedSalt(uint8_t (&Salt)[16]) {
  for (int i = 0; i < 16; ++i) Salt[i] = static_cast<uint8_t>(0x30 + 7 * i);
}

// Encrypts, under Password, the body of every record after the first FILEPASS except
// BOF bodies and the first 4 bytes of BOUNDSHEET bodies: each byte at stream offset p is XORed with byte p mod 1024 of the key
// stream of block p / 1024.
inline TBytes EncryptAfterFilePass(TBytes Stream, const std::u16string& Password) {
  uint8_t salt[16];
  FixedSalt(salt);
  std::vector<TBytes> blocks;
  const auto keyByte = [&](size_t P) {
    const size_t block = P / 1024;
    while (blocks.size() <= block)
      blocks.push_back(KeyStream(BlockKey(Password, salt, static_cast<uint32_t>(blocks.size())), 1024));
    return blocks[block][P % 1024];
  };
  bool armed = false;
  for (size_t pos = 0; pos + 4 <= Stream.size();) {
    const uint16_t id = static_cast<uint16_t>(Stream[pos] | Stream[pos + 1] << 8);
    const size_t size = static_cast<size_t>(Stream[pos + 2] | Stream[pos + 3] << 8);
    // [MS-XLS] 2.2.10: the stream position of a BOUNDSHEET stays in clear too.
    const size_t clear = id == 0x0085 ? 4 : 0;
    if (armed && id != 0x0809)
      for (size_t i = pos + 4 + clear; i < pos + 4 + size && i < Stream.size(); ++i) Stream[i] ^= keyByte(i);
    if (id == 0x002F) armed = true;
    pos += 4 + size;
  }
  return Stream;
}

}  // namespace tests::sheets
