/*
 * Opens an ITSF help file in two stages: the constructor checks the headers and notes where the
 * directory chunks and the content begin, and Load later turns the chunks into a look-up table by
 * lower-cased name. The other loaders fetch their input through that table, so the directory has
 * to come first. A read goes from name to entry to section: section 0 is copied straight from the
 * file, while another section is found through further entries and decompressed when it has a
 * reset table. Reads share one stream and its position, so two calls on a document must not
 * overlap.
 */
#include "vyk/htoffice/chm/CHMDocument.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/chm/LZXDecoder.h"
#include "vyk/htoffice/chm/StreamClone.h"
#include "vyk/htxml/SAXParser.h"

namespace vyk {

namespace {

// The views point into the object's own Key, so they hold only while the object lives and Key is
// unchanged. ReadChunk and LoadTOC set Key before they file an object.
std::u16string_view EntryKey(const TObject* Obj) { return static_cast<const TCHMContentObject*>(Obj)->Key; }
std::u16string_view TOCKey(const TObject* Obj) { return static_cast<const TCHMTOCItem*>(Obj)->Key; }

// Built from single bytes, so neither alignment nor the host's byte order matters: 34 12 gives
// 0x1234. There is no length check here; callers make sure the bytes exist.
uint16_t LE16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
uint32_t LE32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}
uint64_t LE64(const uint8_t* P) { return uint64_t{LE32(P)} | uint64_t{LE32(P + 4)} << 32; }

// ENCINT: big-endian groups of 7 bits, the high bit set while another byte follows, at
// most nine bytes. False when it passes End or does not fit a non-negative 32-bit value.
bool ReadEncInt(const uint8_t* Data, int32_t& Pos, int32_t End, int32_t& Value) {
  // Nine groups of 7 bits are 63 bits, so v cannot overflow before the range test. The bytes 81 00
  // give 1, then 1 << 7 | 0 = 128.
  uint64_t v = 0;
  for (int32_t k = 0; k < 9; ++k) {
    if (Pos >= End) return false;
    const uint8_t b = Data[Pos++];
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) {
      if (v > INT32_MAX) return false;
      Value = static_cast<int32_t>(v);
      return true;
    }
  }
  return false;
}

// A zero-terminated string of at most Max bytes from Data.
std::string_view CString(const uint8_t* Data, size_t Size, size_t Max) {
  const char* p = reinterpret_cast<const char*>(Data);
  // Without a zero in the first limit bytes, the string is those limit bytes. The result is a view
  // into Data and copies nothing.
  const size_t limit = std::min(Size, Max);
  return std::string_view(p, static_cast<size_t>(std::find(p, p + limit, '\0') - p));
}

// Files Obj under Key, replacing an object filed there before; Keys keeps the order in
// which keys were first filed.
void FileUnder(THtObjectDictionary& Dictionary, std::vector<String>& Keys, const String& Key, TObject* Obj) {
  TObject* present = nullptr;
  // The look-up has to come before Add, after which the key would be found each time and never
  // reach Keys. A repeated key keeps its first place in the order, though its object is the later
  // one.
  if (!Dictionary.TryGetValue(Key, present)) Keys.push_back(Key);
  Dictionary.Add(Key, Obj);
}

// Appended to a section's storage path. Whether this entry exists decides in ReadSectionData
// between a plain copy and LZX decoding.
const char16_t kResetTablePath[] = u"Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";

// The ITSF header: version 3 names the content offset, version 2 puts the content
// right after the directory.
constexpr int64_t kITSFHeaderV2 = 0x58;
// The part of the directory header read here. The chunks start after the length that the header
// itself states, not after this many bytes.
constexpr int64_t kITSPHeader = 0x54;
// Entries in a listing chunk start after this many bytes.
constexpr int32_t kChunkHeader = 20;
// The system file's names are read as at most this many bytes.
constexpr size_t kMaxSystemName = 511;

}  // namespace

TCHMDocument::TCHMDocument(platform::TStream* AStream, bool AOwnsStream, const String& AFileName)
    : FStream(AStream),
      FOwnsStream(AOwnsStream),
      FFileName(AFileName),
      FDirectory(0, true, EntryKey),
      FTOC(4096, true, TOCKey) {
  // Throwing from the constructor means the destructor does not run, which is why a refused stream
  // is not deleted even when AOwnsStream is set.
  auto damaged = [](std::string_view Why) {
    return EHtOfficeFileCorrupted("The help file is damaged: " + std::string(Why) + ".");
  };
  if (!FStream) throw damaged("there is no input");
  FFileSize = FStream->Size();
  uint8_t itsf[0x60] = {};
  if (!ReadAt(0, itsf, kITSFHeaderV2) || std::memcmp(itsf, "ITSF", 4) != 0) throw damaged("it has no ITSF header");
  const uint32_t version = LE32(itsf + 4), headerLength = LE32(itsf + 8);
  const uint64_t directoryOffset = LE64(itsf + 0x48), directoryLength = LE64(itsf + 0x50);
  // Each value is held to the file size on its own first, so the sum below cannot wrap around 64
  // bits.
  if (directoryOffset > static_cast<uint64_t>(FFileSize) || directoryLength > static_cast<uint64_t>(FFileSize))
    throw damaged("its directory lies outside the file");
  uint64_t content = directoryOffset + directoryLength;
  // The first read stopped at 0x58, so the last 8 bytes of the buffer are filled only for a header
  // long enough to have them. Otherwise the content offset stays at the directory's end.
  if (version >= 3 && headerLength >= 0x60 && ReadAt(0x58, itsf + 0x58, 8)) content = LE64(itsf + 0x58);
  if (content > static_cast<uint64_t>(FFileSize)) throw damaged("its content lies outside the file");
  FContentOffset = static_cast<int64_t>(content);

  uint8_t itsp[kITSPHeader] = {};
  if (!ReadAt(static_cast<int64_t>(directoryOffset), itsp, kITSPHeader) || std::memcmp(itsp, "ITSP", 4) != 0)
    throw damaged("it has no ITSP directory header");
  const uint32_t itspLength = LE32(itsp + 8), chunkSize = LE32(itsp + 0x10), chunkCount = LE32(itsp + 0x2C);
  // A chunk must be larger than its own 20-byte header, or ReadChunk's free-space limit would have
  // no valid range. The upper limit bounds the buffer LoadDirectory allocates.
  if (chunkSize <= kChunkHeader || chunkSize > kMaxChunkSize || itspLength > static_cast<uint64_t>(FFileSize))
    throw damaged("its directory chunk size is out of range");
  FDirectoryOffset = static_cast<int64_t>(directoryOffset + itspLength);
  // The division bounds the count before it is multiplied. With a file of 100000 bytes and chunks
  // of 4096, at most 24 chunks pass; the second test then takes the directory's start into
  // account.
  if (chunkCount > static_cast<uint64_t>(FFileSize) / chunkSize ||
      FDirectoryOffset + int64_t{chunkCount} * chunkSize > FFileSize)
    throw damaged("its directory chunks pass the end of the file");
  FChunkSize = static_cast<int32_t>(chunkSize);
  FChunkCount = static_cast<int32_t>(chunkCount);
}

TCHMDocument::~TCHMDocument() {
  if (FOwnsStream) delete FStream;
}

bool TCHMDocument::ReadAt(int64_t Position, void* Buffer, int64_t Count) {
  // Count is compared with the bytes left rather than added to Position, so large values cannot
  // overflow. A range outside the file fails before the stream is touched.
  if (Position < 0 || Count < 0 || Position > FFileSize || Count > FFileSize - Position) return false;
  if (Count == 0) return true;
  try {
    FStream->Seek(Position, platform::SeekOrigin::Beginning);
    FStream->ReadBuffer(Buffer, static_cast<size_t>(Count));
  } catch (const platform::EInOutError&) {
    return false;
  }
  return true;
}

// --- the directory

void TCHMDocument::Load() {
  if (FLoaded) return;
  // Set before the work starts, so a later Load returns at once even if this one found nothing or
  // was cut short by an exception. LoadSystem runs before LoadWindows because the latter fills
  // only names that are still empty, and LoadTOC needs the file name they settle.
  FLoaded = true;
  LoadDirectory();
  LoadSystem();
  LoadWindows();
  LoadTOC();
}

void TCHMDocument::LoadDirectory() {
  std::vector<uint8_t> chunk(static_cast<size_t>(FChunkSize));
  for (int32_t i = 0; i < FChunkCount && FDirectory.Count() < kMaxEntries; ++i) {
    if (!ReadAt(FDirectoryOffset + int64_t{i} * FChunkSize, chunk.data(), FChunkSize)) break;
    // Only listing chunks hold entries; index chunks ("PMGI", "AOLI") and the
    // alternative listings are passed over.
    if (std::memcmp(chunk.data(), "PMGL", 4) == 0) ReadChunk(chunk.data());
  }
  // Runs after the chunks because the name list is itself looked up in the directory.
  ReadSectionNames();
}

void TCHMDocument::ReadChunk(const uint8_t* Chunk) {
  const uint32_t freeSpace = LE32(Chunk + 4);
  // The free space lies at the chunk's end and its size bounds the entries: 500 free bytes in a
  // chunk of 4096 put end at 3596. The test keeps end from falling below the chunk header.
  if (freeSpace > static_cast<uint32_t>(FChunkSize - kChunkHeader)) return;
  const int32_t end = FChunkSize - static_cast<int32_t>(freeSpace);
  int32_t pos = kChunkHeader;
  while (pos < end && FDirectory.Count() < kMaxEntries) {
    int32_t nameLength = 0, section = 0, offset = 0, length = 0;
    // A name that is empty or passes the end stops this chunk, since the next entry's start is
    // then unknown. Entries filed before it stay.
    if (!ReadEncInt(Chunk, pos, end, nameLength) || nameLength == 0 || nameLength > end - pos) return;
    const std::string_view raw(reinterpret_cast<const char*>(Chunk + pos), static_cast<size_t>(nameLength));
    pos += nameLength;
    if (!ReadEncInt(Chunk, pos, end, section) || !ReadEncInt(Chunk, pos, end, offset) ||
        !ReadEncInt(Chunk, pos, end, length))
      return;
    String name = platform::Utf8ToString(raw);
    // Every leading slash goes, as look-ups drop them: a damaged name of several
    // ("//x") was listed under a key no look-up could find.
    name.erase(0, std::min(name.find_first_not_of(u'/'), name.size()));
    String key = platform::LowerCase(name);
    // Names of one or two characters are not listed, nor is the root "/", which is empty once its
    // slash is gone.
    if (key.size() <= 2) continue;
    auto* entry = new TCHMContentObject;
    entry->Key = key;
    entry->Name = std::move(name);
    entry->Section = section;
    entry->Offset = offset;
    entry->Length = length;
    FileUnder(FDirectory, FEntryKeys, entry->Key, entry);
  }
}

void TCHMDocument::ReadSectionNames() {
  FSectionNames.clear();
  // The list has to be stored in section 0: FSectionNames is empty at this point, so ReadEntry
  // returns nothing for an entry of another section.
  const THtBytes list = ReadEntryByName(u"::dataspace/namelist");
  if (list.size() < 4) return;
  const int32_t count = std::min<int32_t>(LE16(list.data() + 2), kMaxSectionNames);
  size_t pos = 4;
  for (int32_t i = 0; i < count && pos + 2 <= list.size(); ++i) {
    const size_t length = LE16(list.data() + pos);
    pos += 2;
    // Only 32 characters of a name are kept, but the step at the loop's end covers its full length
    // and its terminator. A length of 40 keeps 32 characters and moves on 82 bytes, to the next
    // name's length.
    const size_t chars = std::min<size_t>(length, 32);
    if (pos + 2 * chars > list.size()) break;
    String name;
    for (size_t k = 0; k < chars; ++k) name += static_cast<char16_t>(LE16(list.data() + pos + 2 * k));
    // The position in this list is the section number that ReadEntry looks up, so names are stored
    // even when empty.
    FSectionNames.push_back(std::move(name));
    pos += 2 * (length + 1);
  }
}

TCHMContentObject* TCHMDocument::FindEntry(std::u16string_view Name) const {
  // Slashes and case are treated as in ReadChunk, so "/Html/Intro.htm" finds the key
  // "html/intro.htm". A name of slashes alone becomes empty and matches nothing.
  Name.remove_prefix(std::min(Name.find_first_not_of(u'/'), Name.size()));
  TObject* found = nullptr;
  if (!FDirectory.TryGetValue(platform::LowerCase(Name), found)) return nullptr;
  return static_cast<TCHMContentObject*>(found);
}

// --- entries and sections

THtBytes TCHMDocument::ReadEntry(const TCHMContentObject* Entry) {
  // An empty entry and one that cannot be read both give no bytes; a caller cannot tell them
  // apart.
  if (!Entry || Entry->Length <= 0) return {};
  if (Entry->Section == 0) {
    const int64_t at = FContentOffset + Entry->Offset;
    // The entry has to fit in the file before its buffer is allocated.
    if (at > FFileSize || Entry->Length > FFileSize - at) return {};
    THtBytes bytes(static_cast<size_t>(Entry->Length));
    if (!ReadAt(at, bytes.data(), Entry->Length)) return {};
    return bytes;
  }
  if (Entry->Section >= static_cast<int32_t>(FSectionNames.size())) return {};
  return ReadSectionData(u"::DataSpace/Storage/" + FSectionNames[static_cast<size_t>(Entry->Section)] + u"/",
                         Entry->Offset, Entry->Length);
}

THtBytes TCHMDocument::ReadEntryByName(std::u16string_view Name) { return ReadEntry(FindEntry(Name)); }

THtBytes TCHMDocument::ReadEntryBytes(std::u16string_view Name) {
  if (FDirectory.Count() == 0) Load();
  return ReadEntryByName(Name);
}

String TCHMDocument::ReadEntryText(const TCHMContentObject* Entry) {
  const THtBytes bytes = ReadEntry(Entry);
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const uint32_t codePage = HtSniffMetaCharset(bytes.data(), static_cast<int32_t>(bytes.size()));
  if (codePage != 0) {
    try {
      return platform::DecodeCodePage(static_cast<int>(codePage), raw);
    } catch (const platform::EInOutError&) {
      // A code page the converter does not know: read as the ANSI code page.
    }
  }
  return platform::AnsiToString(raw);
}

THtBytes TCHMDocument::ReadSectionData(const String& Path, int64_t Offset, int64_t Length) {
  if (Offset < 0 || Length <= 0) return {};
  // A section entry is itself an entry of the uncompressed section.
  auto plain = [this](const String& Name) -> const TCHMContentObject* {
    // Asking for section 0 also prevents endless recursion: reading an entry of a compressed
    // section would lead back into this method.
    const TCHMContentObject* e = FindEntry(Name);
    return e && e->Section == 0 ? e : nullptr;
  };
  const TCHMContentObject* content = plain(Path + u"Content");
  const TCHMContentObject* resetEntry = plain(Path + kResetTablePath);
  if (!content) return {};
  const int64_t contentAt = FContentOffset + content->Offset;
  if (!resetEntry) {
    // Without a reset table the section is stored as it is, and the request only has to fit inside
    // its content entry.
    if (Offset > content->Length || Length > content->Length - Offset) return {};
    THtBytes bytes(static_cast<size_t>(Length));
    if (!ReadAt(contentAt + Offset, bytes.data(), Length)) return {};
    return bytes;
  }

  // The control data: its length, "LZXC", the version, the reset interval, the window
  // size and the cache size.
  const THtBytes control = ReadEntry(plain(Path + u"ControlData"));
  if (control.size() < 24 || std::memcmp(control.data() + 4, "LZXC", 4) != 0) return {};
  const uint32_t version = LE32(control.data() + 8);
  if (version > 2) return {};
  const uint32_t resetField = LE32(control.data() + 12), windowField = LE32(control.data() + 16);

  // The reset table: the entry count, two words passed over, the uncompressed length,
  // the compressed length and the block size, then one compressed offset per block.
  const THtBytes table = ReadEntry(resetEntry);
  if (table.size() < 40) return {};
  const uint32_t entries = LE32(table.data() + 4);
  const uint64_t uncompressed = LE64(table.data() + 16), compressed = LE64(table.data() + 24),
                 blockSize = LE64(table.data() + 32);
  // The entry count is checked against the table's real size, so blockStart cannot read past it: a
  // table of 56 bytes holds at most (56 - 40) / 8 = 2 offsets. A zero block size would break the
  // divisions below.
  if (entries == 0 || entries > (table.size() - 40) / 8 || blockSize == 0 || blockSize > (1u << 21) ||
      uncompressed > static_cast<uint64_t>(kMaxSectionBytes) ||
      compressed > static_cast<uint64_t>(content->Length) || uncompressed > uint64_t{entries} * blockSize)
    return {};
  if (static_cast<uint64_t>(Offset) > uncompressed || static_cast<uint64_t>(Length) > uncompressed - Offset) return {};
  auto blockStart = [&](uint32_t Block) -> uint64_t { return LE64(table.data() + 40 + 8 * size_t{Block}) & 0xFFFFFFFF; };

  // These values serve control data of versions 0 and 1; version 2 states its own.
  int32_t windowBits = 16;
  uint64_t interval = 2;
  if (version == 2) {
    // The window field counts units of 32768 bytes and is rounded up to a power of two: 2 gives 16
    // bits, 3 gives 17, and 0 or 1 leaves 15.
    windowBits = 15;
    while (windowBits < TLZXDecoder::kMaxWindowBits && (uint64_t{1} << (windowBits - 15)) < windowField) ++windowBits;
    // Turns the reset interval from units of 32768 bytes into blocks. A field of 1 with blocks of
    // 65536 gives 0, which is raised to 1 because the interval is a divisor below.
    interval = resetField > 0 ? uint64_t{resetField} * 32768 / blockSize : 0;
    if (interval < 1) interval = 1;
  }
  // For Offset 100000, Length 40000 and blocks of 32768, first is 100000 / 32768 = 3 and last is
  // 140000 / 32768 = 4.
  const uint32_t first = static_cast<uint32_t>(static_cast<uint64_t>(Offset) / blockSize);
  const uint32_t last =
      static_cast<uint32_t>(std::min<uint64_t>((static_cast<uint64_t>(Offset + Length)) / blockSize, entries - 1));

  THtBytes result;
  // Grown as blocks decode: a damaged table may claim far more than its blocks give.
  result.reserve(static_cast<size_t>(std::min<int64_t>(Length, kReserveBytes)));
  try {
    TLZXDecoder decoder(windowBits);
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    std::vector<uint8_t> input;
    // One block decoded into the buffer: false on any failure.
    auto decode = [&](uint32_t Block) -> bool {
      const uint64_t from = blockStart(Block), to = Block + 1 < entries ? blockStart(Block + 1) : compressed;
      // Offsets that run backwards would wrap the subtraction below into a huge size.
      if (to < from || to > compressed) return false;
      input.resize(static_cast<size_t>(to - from));
      if (!ReadAt(contentAt + static_cast<int64_t>(from), input.data(), static_cast<int64_t>(input.size()))) return false;
      // The section's last block may be short.
      const uint64_t output = std::min<uint64_t>(blockSize, uncompressed - std::min(uncompressed, Block * blockSize));
      return decoder.Decompress(input.data(), block.data(), static_cast<int32_t>(input.size()),
                                static_cast<int32_t>(output)) == TLZXDecoder::kOK;
    };
    // A block can depend on those before it back to the last reset, so decoding starts there and
    // drops the output. With first = 3 and an interval of 2, block 2 is decoded only to prepare
    // the decoder.
    for (uint32_t b = static_cast<uint32_t>(first / interval * interval); b < first; ++b)
      if (!decode(b)) return {};
    for (uint32_t b = first; b <= last; ++b) {
      if (!decode(b)) return {};
      const uint64_t blockFrom = uint64_t{b} * blockSize;
      // Continuing the example, block 3 starts at 98304 and gives bytes 1696 to 32768, which is
      // 31072. Block 4 starts at 131072 and gives the first 8928, together the 40000 asked for.
      const uint64_t skip = b == first ? static_cast<uint64_t>(Offset) - blockFrom : 0;
      const uint64_t until = std::min<uint64_t>(blockSize, static_cast<uint64_t>(Offset + Length) - blockFrom);
      if (until > skip) result.insert(result.end(), block.begin() + static_cast<ptrdiff_t>(skip),
                                      block.begin() + static_cast<ptrdiff_t>(until));
      // The decoder must forget its state exactly where the stream was reset: with an interval of
      // 2, after blocks 1, 3 and 5.
      if (b != last && (b + 1) % interval == 0) decoder.Reset();
    }
  } catch (const ELZXException&) {
    // Deliberately caught: a damaged stream loses this request's bytes, not the file.
    return {};
  }
  // The caller gets exactly Length bytes or none, never a shortened entry.
  if (result.size() != static_cast<size_t>(Length)) return {};
  return result;
}

std::unique_ptr<TStreamClone> TCHMDocument::TopicStream(std::u16string_view Name) {
  if (FDirectory.Count() == 0) Load();
  const TCHMContentObject* entry = FindEntry(Name);
  if (!entry) return nullptr;
  THtBytes bytes = ReadEntry(entry);
  // Taken before the bytes are moved into the stream. An entry that exists but cannot be read
  // gives an empty window, not a null one.
  const int64_t size = static_cast<int64_t>(bytes.size());
  auto window = std::make_unique<TStreamClone>(std::make_unique<platform::TMemoryStream>(std::move(bytes)), 0, size, this);
  window->Name = entry->Name;
  return window;
}

// --- the system, window and string files

void TCHMDocument::LoadSystem() {
  const THtBytes system = ReadEntryByName(u"#SYSTEM");
  // Records follow the first 4 bytes, each a 16-bit code, a 16-bit length and the data. A record
  // that passes the end stops the walk and keeps what was found.
  size_t pos = 4;
  while (pos + 4 <= system.size()) {
    const uint16_t code = LE16(system.data() + pos), length = LE16(system.data() + pos + 2);
    pos += 4;
    if (length > system.size() - pos) break;
    const std::string_view data = CString(system.data() + pos, length, kMaxSystemName);
    // Code 0 names the contents file outright and replaces an earlier guess. Code 6 gives only a
    // base name, "guide" becoming "guide.hhc", used while no name is known and only if that entry
    // exists.
    if (code == 0 && !data.empty()) {
      FTOCFile = platform::AnsiToString(data);
    } else if (code == 6 && FTOCFile.empty() && !data.empty()) {
      const String name = platform::AnsiToString(data) + u".hhc";
      if (FindEntry(name)) FTOCFile = name;
    }
    // Steps by the stated length, not by the string's, which may end earlier at a zero.
    pos += length;
  }
}

void TCHMDocument::LoadWindows() {
  const THtBytes windows = ReadEntryByName(u"#WINDOWS");
  if (windows.size() < 8) return;
  const THtBytes strings = ReadEntryByName(u"#STRINGS");
  if (strings.empty()) return;
  const uint32_t count = LE32(windows.data()), entrySize = LE32(windows.data() + 4);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = 8 + i * entrySize;
    // The last field read is 4 bytes at 0x64, so 0x68 bytes have to be there. This also ends the
    // loop when count claims more windows than the file holds.
    if (at + 0x68 > windows.size()) break;
    for (auto [field, target] : {std::pair{0x14, &FTitle}, std::pair{0x60, &FTOCFile}, std::pair{0x64, &FIndexFile}}) {
      // The first non-empty value wins, so a contents file found by LoadSystem stays and later
      // windows only fill gaps.
      if (!target->empty()) continue;
      const uint32_t offset = LE32(windows.data() + at + field);
      if (offset >= strings.size()) continue;
      *target = platform::Utf8ToString(CString(strings.data() + offset, strings.size() - offset, strings.size()));
    }
    // With a size of 0 each round would read the same window again, up to count times.
    if (entrySize == 0) break;
  }
}

// --- the table of contents

void TCHMDocument::LoadTOC() {
  if (FTOCFile.empty()) return;
  THtBytes bytes = ReadEntryByName(FTOCFile);
  if (bytes.empty()) return;
  platform::TMemoryStream stream(std::move(bytes));
  std::array<String, kMaxTOCLevels> path;
  int32_t level = 0;
  String name, local;
  bool named = false;
  try {
    THtSAXXMLParser sax(&stream, heDefault);
    while (sax.Next() && FTOC.Count() < kMaxEntries) {
      const String& tag = sax.Tag();
      if (sax.EventType() == seTagStart) {
        if (platform::LowerCase(tag) == u"ul") {
          // Counts on past kMaxTOCLevels, so that end tags still balance; names and items at those
          // depths are skipped.
          ++level;
        } else if (tag == u"param" && level < kMaxTOCLevels) {
          const String kind = sax.GetAttr(u"name");
          if (kind == u"Name") {
            name = platform::LowerCase(sax.GetAttr(u"value"));
            // The name stays in the path after its object ends, so a heading without a topic still
            // appears in the keys of the items below it.
            path[static_cast<size_t>(level)] = name;
            named = true;
          } else if (kind == u"Local") {
            local = platform::LowerCase(sax.GetAttr(u"value"));
          }
        }
      } else if (sax.EventType() == seTagEnd) {
        const String lower = platform::LowerCase(tag);
        if (lower == u"ul") {
          // Deliberately never below 0: a stray end tag does not move the path.
          if (level > 0) --level;
        } else if (lower == u"object") {
          if (named && !local.empty() && level < kMaxTOCLevels) {
            String key;
            // The key joins the names of the levels above with dots. Level 0 is normally unnamed,
            // so "b" on level 2 under "a" on level 1 gets ".a.b".
            for (int32_t l = 0; l < level; ++l) key += path[static_cast<size_t>(l)] + u".";
            key += name;
            // The handler receives the key by reference and may change it before the item is
            // filed.
            if (OnKey) OnKey(key, name, path, level);
            auto* item = new TCHMTOCItem;
            item->Key = key;
            item->Name = name;
            item->Local = local;
            FileUnder(FTOC, FTOCKeys, item->Key, item);
          }
          // Cleared whether or not an item was filed, so one object's name or topic cannot pass to
          // the next.
          name.clear();
          local.clear();
          named = false;
        }
      }
    }
  } catch (const platform::Exception&) {
    // A damaged table of contents keeps the entries read before the damage.
  }
}

}  // namespace vyk
