// The blip store of a binary Office drawing: raster blips with one or two identifiers,
// stored and deflated metafiles, names before a blip, device-independent bitmaps with
// and without an image converter, a TIFF cut short, foreign store children, and sizes
// from the file that the bytes cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"
#include "vyk/htutils/HtZip.h"

namespace tests::office {
namespace {

using Bytes = std::vector<uint8_t>;
using vyk::TOfficeArtBse;
using vyk::TOfficeArtPicture;

// Keeps the low 16 bits, low byte first; Put32 relies on this for both of its halves.
void Put16(Bytes& B, uint32_t V) {
  B.push_back(static_cast<uint8_t>(V));
  B.push_back(static_cast<uint8_t>(V >> 8));
}
void Put32(Bytes& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}
void Append(Bytes& B, const Bytes& Tail) { B.insert(B.end(), Tail.begin(), Tail.end()); }

// The first word packs the version in its low 4 bits and the instance above them: 0x6E10 is
// version 0, instance 0x6E1. Length is written as given and not checked against the bytes that
// follow, which lets a test declare a false one.
Bytes Header(uint16_t VerInstance, uint16_t Type, uint32_t Length) {
  Bytes b;
  Put16(b, VerInstance);
  Put16(b, Type);
  Put32(b, Length);
  return b;
}

Bytes Filled(size_t N, uint8_t V) { return Bytes(N, V); }

// A raster blip: header, Identifiers x 16 bytes, the tag byte, Payload; Length as given
// (the payload's own length when 0).
Bytes RasterBlip(uint16_t Word, uint16_t Type, int32_t Identifiers, const Bytes& Payload, uint32_t Length = 0) {
  // With a payload of 1000 bytes this is 16 + 1 + 1000 = 1017 for one identifier and 1033 for two.
  // A nonzero Length changes the header alone, never the bytes written.
  const uint32_t own = static_cast<uint32_t>(16 * Identifiers + 1 + Payload.size());
  Bytes b = Header(Word, Type, Length ? Length : own);
  Append(b, Filled(16u * static_cast<size_t>(Identifiers), 0xAA));
  b.push_back(0xFF);
  Append(b, Payload);
  return b;
}

// One identifier, then 34 bytes of metafile header: uncompressed size, 16 bytes of bounds, width
// and height in EMU (1 inch by half an inch), stored size, compression and filter. Compression 0
// means deflated and 0xFE stored as is. The instance has to fit both the type and the single
// identifier, hence the two header words.
Bytes MetafileBlip(uint16_t Type, const Bytes& Stored, uint32_t Uncompressed, uint8_t Compression) {
  Bytes body = Filled(16, 0xAA);
  Put32(body, Uncompressed);
  for (int i = 0; i < 4; ++i) Put32(body, 0);
  Put32(body, 914400);
  Put32(body, 457200);
  Put32(body, static_cast<uint32_t>(Stored.size()));
  body.push_back(Compression);
  body.push_back(0xFE);
  Append(body, Stored);
  Bytes b = Header(Type == 0xF01A ? 0x3D40 : 0x2160, Type, static_cast<uint32_t>(body.size()));
  Append(b, body);
  return b;
}

// An OfficeArtFBSE record: its 36 bytes, the name, then Blip.
Bytes Entry(const Bytes& Blip, uint32_t DelayOffset = 0xFFFFFFFF, uint8_t NameLength = 0) {
  // The fixed part is 2 + 16 + 2 + 4 + 4 + 4 + 4 = 36 bytes. The type bytes are 6 (PNG) whatever
  // Blip holds, so the JPEG, EMF and WMF kinds expected below have to come from the blip's own
  // record.
  Bytes body = {6, 6};
  Append(body, Filled(16, 0x11));
  Put16(body, 0xFF);
  Put32(body, static_cast<uint32_t>(Blip.size()));
  Put32(body, 1);
  Put32(body, DelayOffset);
  body.insert(body.end(), {0, NameLength, 0, 0});
  // 0xFFFFFFFF means that the blip follows in the entry. With any other offset neither name nor
  // blip is written: NameLength is still declared, and Blip gives only its size.
  if (DelayOffset == 0xFFFFFFFF) {
    Append(body, Filled(NameLength, 'n'));
    Append(body, Blip);
  }
  Bytes b = Header(0x0062, 0xF007, static_cast<uint32_t>(body.size()));
  Append(b, body);
  return b;
}

// Without Delay the reader gets a null delay stream. Refused, when given, collects the messages in
// the order in which they are raised, so a test can match them to the entries.
std::vector<TOfficeArtPicture> ReadStore(const Bytes& Store, const Bytes* Delay = nullptr,
                                         std::vector<std::string>* Refused = nullptr) {
  platform::TMemoryStream stream(Store);
  std::unique_ptr<platform::TMemoryStream> delay;
  if (Delay) delay = std::make_unique<platform::TMemoryStream>(*Delay);
  std::vector<TOfficeArtPicture> pictures;
  vyk::ReadOfficeArtBlipStore(stream, static_cast<int64_t>(Store.size()), delay.get(), pictures,
                              [Refused](const platform::String& Message) {
                                if (Refused) Refused->push_back(platform::StringToUtf8(Message));
                              });
  return pictures;
}

// A 2 x 2 DIB of 24 bits per pixel, bottom-up, rows padded to 8 bytes.
Bytes Dib24() {
  Bytes b;
  Put32(b, 40);
  Put32(b, 2);
  Put32(b, 2);
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, 16);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  // Pixels are stored blue first: the bottom row is red and green, the top row blue and white,
  // each with two padding bytes.
  Append(b, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
  return b;
}

// The instance tells how many identifiers to skip: 0x6E0 has one, 0x6E1 and 0x46B have two. A
// wrong count would leave 0xAA bytes in front of the payload or cut its start, so Data is compared
// whole.
TEST(OfficeArtPicture, RasterBlipsWithOneAndTwoIdentifiers) {
  const Bytes payload = Filled(1000, 0x5A);
  Bytes store = Entry(RasterBlip(0x6E00, 0xF01E, 1, payload));
  Append(store, Entry(RasterBlip(0x6E10, 0xF01E, 2, payload)));
  Append(store, Entry(RasterBlip(0x46B0, 0xF01D, 2, payload)));
  const std::vector<TOfficeArtPicture> pictures = ReadStore(store);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].Kind, u"PNG");
  EXPECT_EQ(pictures[0].Data, payload);
  EXPECT_EQ(pictures[1].Kind, u"PNG");
  EXPECT_EQ(pictures[1].Data, payload);
  EXPECT_EQ(pictures[2].Kind, u"JPEG");
  EXPECT_EQ(pictures[2].Data, payload);
  // The lengths the store gave: 17 and 33 bytes more than the payload.
  EXPECT_EQ(RasterBlip(0x6E00, 0xF01E, 1, payload)[4], 1017 & 0xFF);
  // Byte 4 is the low byte of the header's length: 1033 is 0x409, so 9 is expected here, and 249
  // for 1017 above.
  EXPECT_EQ(RasterBlip(0x6E10, 0xF01E, 2, payload)[4], 1033 & 0xFF);
}

TEST(OfficeArtPicture, MetafilesStoredAndDeflated) {
  Bytes emf = Filled(300, 0);
  for (size_t i = 0; i < emf.size(); ++i) emf[i] = static_cast<uint8_t>(i * 7);
  vyk::THtBytes deflated;
  vyk::THtZIP::ZCompress(emf, deflated, false);
  // The 9999 is false on purpose: for a stored metafile the uncompressed size must not matter, and
  // the 300 bytes come back as they are.
  Bytes store = Entry(MetafileBlip(0xF01A, emf, 9999, 0xFE));
  Append(store, Entry(MetafileBlip(0xF01A, deflated, static_cast<uint32_t>(emf.size()), 0)));
  Append(store, Entry(MetafileBlip(0xF01B, deflated, static_cast<uint32_t>(emf.size()), 0)));
  const std::vector<TOfficeArtPicture> pictures = ReadStore(store);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].Kind, u"EMF");
  EXPECT_EQ(pictures[0].Data, emf);
  EXPECT_EQ(pictures[0].Width, 914400);
  EXPECT_EQ(pictures[0].Height, 457200);
  EXPECT_EQ(pictures[1].Kind, u"EMF");
  EXPECT_EQ(pictures[1].Data, emf);
  EXPECT_EQ(pictures[2].Kind, u"WMF");
  EXPECT_EQ(pictures[2].Data, emf);
}

TEST(OfficeArtPicture, SizesTheBytesCannotHoldLeaveThePictureEmpty) {
  Bytes emf = Filled(64, 1);
  vyk::THtBytes deflated;
  vyk::THtZIP::ZCompress(emf, deflated, false);
  // Far past the ratio to the stored bytes, past the inflate limit, a stored size past
  // the end, and a raster length past the end: each empty, each still an index.
  Bytes store = Entry(MetafileBlip(0xF01A, deflated, 200u << 20, 0));
  Append(store, Entry(MetafileBlip(0xF01A, deflated, 0xFFFFFFF0u, 0)));
  Bytes longStored = MetafileBlip(0xF01A, emf, 64, 0xFE);
  // The index is 8 bytes of record header, 16 of identifier, then 4 + 16 + 8 of metafile header
  // before the stored size.
  longStored[16 + 8 + 28] = 0xFF;  // the stored size's low byte: 64 -> 255
  Append(store, Entry(longStored));
  Append(store, Entry(RasterBlip(0x6E00, 0xF01E, 1, Filled(10, 1), 5000)));
  Append(store, Entry(RasterBlip(0x6E00, 0xF01E, 1, Filled(10, 2))));
  std::vector<std::string> refused;
  const std::vector<TOfficeArtPicture> pictures = ReadStore(store, nullptr, &refused);
  ASSERT_EQ(pictures.size(), 5u);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(pictures[i].Data.empty()) << i;
  EXPECT_EQ(pictures[4].Data, Filled(10, 2));
  ASSERT_EQ(refused.size(), 4u);
  EXPECT_NE(refused[0].find("too large"), std::string::npos) << refused[0];
  // 4983 is the declared 5000 less the 16-byte identifier and the tag byte, where only 10 bytes of
  // payload exist.
  EXPECT_NE(refused[3].find("4983"), std::string::npos) << refused[3];
}

TEST(OfficeArtPicture, NamesAreSkippedOnlyBeforeAFollowingBlip) {
  const Bytes payload = Filled(40, 0x33);
  const Bytes blip = RasterBlip(0x6E00, 0xF01E, 1, payload);
  Bytes delay = Filled(7, 0);
  const uint32_t offset = static_cast<uint32_t>(delay.size());
  Append(delay, blip);
  Bytes store = Entry(blip, 0xFFFFFFFF, 10);
  // The blip starts at offset 7, behind the filler. This entry declares a 10-byte name that has no
  // bytes, so skipping it would miss the blip or the next entry.
  Append(store, Entry(blip, offset, 10));
  // A delayed blip without its stream stays empty, and counts.
  Append(store, Entry(blip, 0, 0));
  const std::vector<TOfficeArtPicture> pictures = ReadStore(store, &delay);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].Data, payload);
  EXPECT_EQ(pictures[1].Data, payload);
  const std::vector<TOfficeArtPicture> without = ReadStore(Entry(blip, offset, 10));
  ASSERT_EQ(without.size(), 1u);
  EXPECT_TRUE(without[0].Data.empty());
}

TEST(OfficeArtPicture, DibBecomesGifWithoutConverterAndPngWithOne) {
  const Bytes store = Entry(RasterBlip(0x7A80, 0xF01F, 1, Dib24()));
  {
    // The block ends this scope before the converter's scope below begins, so each read meets just
    // one of the two settings.
    vyk::tests::TPDFTestImageConverter::TNoneScope none;
    const std::vector<TOfficeArtPicture> pictures = ReadStore(store);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].Kind, u"GIF");
    ASSERT_GE(pictures[0].Data.size(), 6u);
    EXPECT_EQ(std::string(pictures[0].Data.begin(), pictures[0].Data.begin() + 3), "GIF");
    EXPECT_EQ(pictures[0].Width, 2);
    EXPECT_EQ(pictures[0].Height, 2);
  }
  vyk::tests::TPDFTestImageConverter::TScope converter;
  const std::vector<TOfficeArtPicture> pictures = ReadStore(store);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Kind, u"PNG");
  ASSERT_GE(pictures[0].Data.size(), 8u);
  EXPECT_EQ(pictures[0].Data[1], 'P');
  // A DIB whose pixels are a PNG file keeps them.
  Bytes pngDib = Dib24();
  // Only the 40-byte header stays, and compression 5 at offset 16 says that the pixels are a PNG
  // file. The 12 bytes are no real PNG, so getting them back shows that they are copied and not
  // decoded.
  pngDib.resize(40);
  pngDib[16] = 5;
  Append(pngDib, Filled(12, 0x77));
  const std::vector<TOfficeArtPicture> carried = ReadStore(Entry(RasterBlip(0x7A80, 0xF01F, 1, pngDib)));
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_EQ(carried[0].Kind, u"PNG");
  EXPECT_EQ(carried[0].Data, Filled(12, 0x77));
}

TEST(OfficeArtPicture, TiffPastTheEndKeepsWhatIsThere) {
  Bytes store = Entry(RasterBlip(0x6E40, 0xF029, 1, Filled(30, 9)));
  // The entry claims more than the store holds: the blip's length runs past the end.
  const size_t lengthAt = 8 + 36 + 4;
  // The length becomes 0x1000, 4096 bytes, instead of 16 + 1 + 30 = 47. Unlike the PNG with a
  // false length above, a TIFF keeps the 30 bytes that are present.
  store[lengthAt] = 0x00;
  store[lengthAt + 1] = 0x10;
  const std::vector<TOfficeArtPicture> pictures = ReadStore(store);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Kind, u"TIFF");
  EXPECT_EQ(pictures[0].Data, Filled(30, 9));
}

TEST(OfficeArtPicture, ForeignChildrenTakeNoIndexAndOtherBlipsStayEmpty) {
  Bytes store = Entry(RasterBlip(0x6E00, 0xF01E, 1, Filled(5, 1)));
  Append(store, Header(0x0003, 0xF00B, 4));
  Append(store, Filled(4, 0));
  // This type is no known picture, but it stands inside a store entry, so it takes index 1 and the
  // next picture gets 2. The 0xF00B record before it is no entry and is passed over by its length;
  // counting it would shift the later indexes that shapes refer to.
  Append(store, Entry(RasterBlip(0x0000, 0xF123, 1, Filled(5, 2))));
  Append(store, Entry(RasterBlip(0x6E00, 0xF01E, 1, Filled(5, 3))));
  const std::vector<TOfficeArtPicture> pictures = ReadStore(store);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].Data, Filled(5, 1));
  EXPECT_TRUE(pictures[1].Data.empty());
  EXPECT_TRUE(pictures[1].Kind.empty());
  EXPECT_EQ(pictures[2].Data, Filled(5, 3));
}

}  // namespace
}  // namespace tests::office
