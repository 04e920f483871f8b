/*
 * Reads zip entries from a caller's stream by giving libzip a callback that serves bytes from that
 * stream. The constructor resolves libzip's functions or raises, so the members of a built archive
 * use the table from Zip() without testing it for null. Entry details and data come from libzip,
 * while the general-purpose flags are parsed here from the central directory on first need. Both
 * paths go through ReadAt, which seeks before it reads, so neither depends on where the other left
 * the stream.
 */
#include "platform/rtl/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/LazyLibrary.h"

namespace platform {

namespace {

constinit TLazyLibrary LibZip(TESSIVO_LIBZIP_SONAME);

struct TZipFunctions {
  decltype(&zip_source_function_create) SourceFunctionCreate;
  decltype(&zip_source_free) SourceFree;
  decltype(&zip_source_seek_compute_offset) SeekComputeOffset;
  decltype(&zip_open_from_source) OpenFromSource;
  decltype(&zip_discard) Discard;
  decltype(&zip_get_num_entries) NumEntries;
  decltype(&zip_name_locate) NameLocate;
  decltype(&zip_stat_index) StatIndex;
  decltype(&zip_fopen_index) FopenIndex;
  decltype(&zip_fread) Fread;
  decltype(&zip_fclose) Fclose;
  decltype(&zip_error_init) ErrorInit;
  decltype(&zip_error_fini) ErrorFini;
  decltype(&zip_error_set) ErrorSet;
  decltype(&zip_error_strerror) ErrorText;
  decltype(&zip_error_to_data) ErrorToData;
  decltype(&zip_strerror) ArchiveErrorText;
  decltype(&zip_file_strerror) FileErrorText;
  decltype(&zip_file_get_error) FileError;
  decltype(&zip_error_code_zip) ErrorCode;
};

// Stops at the first symbol that does not resolve, so a libzip lacking one of these functions
// counts as no libzip.
const TZipFunctions* Zip() {
  return ResolvedOnce<TZipFunctions>([](TZipFunctions& F) {
    return LibZip.Resolve(F.SourceFunctionCreate, "zip_source_function_create") &&
           LibZip.Resolve(F.SourceFree, "zip_source_free") &&
           LibZip.Resolve(F.SeekComputeOffset, "zip_source_seek_compute_offset") &&
           LibZip.Resolve(F.OpenFromSource, "zip_open_from_source") && LibZip.Resolve(F.Discard, "zip_discard") &&
           LibZip.Resolve(F.NumEntries, "zip_get_num_entries") && LibZip.Resolve(F.NameLocate, "zip_name_locate") &&
           LibZip.Resolve(F.StatIndex, "zip_stat_index") && LibZip.Resolve(F.FopenIndex, "zip_fopen_index") &&
           LibZip.Resolve(F.Fread, "zip_fread") && LibZip.Resolve(F.Fclose, "zip_fclose") &&
           LibZip.Resolve(F.ErrorInit, "zip_error_init") &&
           LibZip.Resolve(F.ErrorFini, "zip_error_fini") && LibZip.Resolve(F.ErrorSet, "zip_error_set") &&
           LibZip.Resolve(F.ErrorText, "zip_error_strerror") && LibZip.Resolve(F.ErrorToData, "zip_error_to_data") &&
           LibZip.Resolve(F.ArchiveErrorText, "zip_strerror") && LibZip.Resolve(F.FileErrorText, "zip_file_strerror") &&
           LibZip.Resolve(F.FileError, "zip_file_get_error") && LibZip.Resolve(F.ErrorCode, "zip_error_code_zip");
  });
}

const TZipFunctions& ZipOrRaise() {
  const TZipFunctions* f = Zip();
  if (!f) throw EZipError(std::string_view("Zip archives cannot be read: libzip is not available"));
  return *f;
}

uint16_t U16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
// Little-endian whatever the host's byte order: the bytes 50 4B 05 06 give 0x06054B50. Widening
// before the shift keeps the top byte out of a sign bit.
uint32_t U32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}
uint64_t U64(const uint8_t* P) { return uint64_t{U32(P)} | uint64_t{U32(P + 4)} << 32; }

}  // namespace

// The caller's stream as libzip's source: offsets count from where the stream stood.
struct TZipArchive::TSource {
  TStream* Stream = nullptr;
  int64_t Base = 0;
  int64_t Length = 0;
  // libzip's own read position, counted from Base. It is separate from the stream's position,
  // which Flags also moves.
  uint64_t Position = 0;
  zip_error_t Error{};

  // Reads at most Count bytes at Offset of the archive.
  size_t ReadAt(uint64_t Offset, void* Buffer, size_t Count) {
    // Tested before the subtraction below, which would wrap for an offset past the end; Flags
    // passes offsets taken from the archive itself.
    if (Offset >= static_cast<uint64_t>(Length)) return 0;
    Count = static_cast<size_t>(std::min<uint64_t>(Count, static_cast<uint64_t>(Length) - Offset));
    Stream->Seek(Base + static_cast<int64_t>(Offset), SeekOrigin::Beginning);
    size_t got = 0;
    // A stream may hand out fewer bytes than asked; only a read of 0 ends the loop early, and the
    // caller then sees a short count.
    while (got < Count) {
      const size_t n = Stream->Read(static_cast<uint8_t*>(Buffer) + got, Count - got);
      if (n == 0) break;
      got += n;
    }
    return got;
  }

  static zip_int64_t Callback(void* State, void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
    auto* s = static_cast<TSource*>(State);
    const TZipFunctions& z = *Zip();
    try {
      switch (Command) {
        case ZIP_SOURCE_OPEN:
          s->Position = 0;
          return 0;
        case ZIP_SOURCE_READ: {
          const size_t n = s->ReadAt(s->Position, Data, static_cast<size_t>(Length));
          s->Position += n;
          return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
          return 0;
        case ZIP_SOURCE_STAT: {
          auto* st = static_cast<zip_stat_t*>(Data);
          std::memset(st, 0, sizeof *st);
          st->valid = ZIP_STAT_SIZE;
          st->size = static_cast<zip_uint64_t>(s->Length);
          return sizeof *st;
        }
        case ZIP_SOURCE_ERROR:
          return z.ErrorToData(&s->Error, Data, Length);
        // Nothing to release: the TSource belongs to the archive object's FSource, not to libzip.
        case ZIP_SOURCE_FREE:
          return 0;
        case ZIP_SOURCE_SEEK: {
          const zip_int64_t at =
              z.SeekComputeOffset(s->Position, static_cast<zip_uint64_t>(s->Length), Data, Length, &s->Error);
          if (at < 0) return -1;
          s->Position = static_cast<uint64_t>(at);
          return 0;
        }
        case ZIP_SOURCE_TELL:
          return static_cast<zip_int64_t>(s->Position);
        case ZIP_SOURCE_SUPPORTS:
          return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
          z.ErrorSet(&s->Error, ZIP_ER_OPNOTSUPP, 0);
          return -1;
      }
    } catch (...) {
      // A failing stream is a read error to libzip; nothing passes through its frames.
      z.ErrorSet(&s->Error, ZIP_ER_READ, 0);
      return -1;
    }
  }
};

bool TZipArchive::Available() { return Zip() != nullptr; }

TZipArchive::TZipArchive(TStream& AStream) : FSource(std::make_unique<TSource>()) {
  const TZipFunctions& z = ZipOrRaise();
  FSource->Stream = &AStream;
  FSource->Base = AStream.Position();
  // A stream standing past its end gives length 0 instead of a negative one, which the unsigned
  // casts would turn into a huge size.
  FSource->Length = std::max<int64_t>(0, AStream.Size() - FSource->Base);
  z.ErrorInit(&FSource->Error);
  zip_error_t error;
  z.ErrorInit(&error);
  zip_source_t* source = z.SourceFunctionCreate(&TSource::Callback, FSource.get(), &error);
  zip_t* archive = source ? z.OpenFromSource(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    // Copied first, since the message belongs to the error and ErrorFini frees it.
    const std::string text = z.ErrorText(&error);
    z.ErrorFini(&error);
    // libzip takes over the source only when the open succeeds; after a failed open it is still
    // ours to free.
    if (source) z.SourceFree(source);
    z.ErrorFini(&FSource->Error);
    throw EZipError("Not a readable zip archive: " + text);
  }
  z.ErrorFini(&error);
  FArchive = archive;
}

TZipArchive::~TZipArchive() {
  const TZipFunctions& z = *Zip();
  // Read only: discarding writes nothing and frees the source.
  z.Discard(static_cast<zip_t*>(FArchive));
  // Last, because the discard above can still call back into the source and set its error.
  z.ErrorFini(&FSource->Error);
}

int64_t TZipArchive::Count() const { return Zip()->NumEntries(static_cast<zip_t*>(FArchive), 0); }

int64_t TZipArchive::IndexOf(std::string_view Name) const {
  const std::string name(Name);
  // Raw names compared as stored, letter case included.
  return Zip()->NameLocate(static_cast<zip_t*>(FArchive), name.c_str(), ZIP_FL_ENC_RAW);
}

TZipEntryInfo TZipArchive::Entry(int64_t Index) const {
  const TZipFunctions& z = *Zip();
  zip_stat_t st;
  if (Index < 0 || z.StatIndex(static_cast<zip_t*>(FArchive), static_cast<zip_uint64_t>(Index), ZIP_FL_ENC_RAW, &st) != 0)
    throw EZipError("No zip entry " + std::to_string(Index));
  TZipEntryInfo info;
  // The valid bits tell which fields libzip filled in; the others keep the defaults of
  // TZipEntryInfo.
  if (st.valid & ZIP_STAT_NAME) info.Name = st.name;
  if (st.valid & ZIP_STAT_COMP_METHOD) info.Method = st.comp_method;
  if (st.valid & ZIP_STAT_COMP_SIZE) info.CompressedSize = st.comp_size;
  if (st.valid & ZIP_STAT_SIZE) info.Size = st.size;
  if (st.valid & ZIP_STAT_CRC) info.Crc = st.crc;
  const std::vector<uint16_t>& flags = Flags();
  // The flags can be fewer than the entries when the directory did not parse to its end;
  // DataDescriptor then stays false.
  if (static_cast<uint64_t>(Index) < flags.size()) info.DataDescriptor = (flags[static_cast<size_t>(Index)] & 8) != 0;
  return info;
}

std::vector<uint8_t> TZipArchive::Read(int64_t Index, uint64_t MaxBytes) const { return ReadData(Index, MaxBytes, nullptr); }

std::vector<uint8_t> TZipArchive::ReadUnchecked(int64_t Index, uint64_t MaxBytes, bool& CrcMatched) const {
  CrcMatched = true;
  return ReadData(Index, MaxBytes, &CrcMatched);
}

// Gathers the entry block by block until libzip reports its end. With a null CrcMatched a CRC
// mismatch raises like any other read error.
std::vector<uint8_t> TZipArchive::ReadData(int64_t Index, uint64_t MaxBytes, bool* CrcMatched) const {
  const TZipFunctions& z = *Zip();
  zip_file_t* file = Index < 0 ? nullptr : z.FopenIndex(static_cast<zip_t*>(FArchive), static_cast<zip_uint64_t>(Index), 0);
  if (!file) throw EZipError("Cannot read zip entry " + std::to_string(Index) + ": " +
                             z.ArchiveErrorText(static_cast<zip_t*>(FArchive)));
  std::vector<uint8_t> data;
  uint8_t block[65536];
  for (;;) {
    const zip_int64_t n = z.Fread(file, block, sizeof block);
    if (n < 0) {
      // libzip checks the CRC once the data have all been read and handed out.
      if (CrcMatched && z.ErrorCode(z.FileError(file)) == ZIP_ER_CRC) {
        *CrcMatched = false;
        break;
      }
      const std::string text = z.FileErrorText(file);
      z.Fclose(file);
      throw EZipError("Cannot read zip entry " + std::to_string(Index) + ": " + text);
    }
    if (n == 0) break;
    // Counts the bytes really inflated, not the size the archive states, and tests before
    // appending. With a limit of 100000, 65536 bytes followed by 34464 are accepted, and one more
    // byte raises.
    if (data.size() + static_cast<uint64_t>(n) > MaxBytes) {
      z.Fclose(file);
      throw EZipEntryTooLarge("Zip entry " + std::to_string(Index) + " is larger than " + std::to_string(MaxBytes) +
                              " bytes");
    }
    data.insert(data.end(), block, block + n);
  }
  z.Fclose(file);
  return data;
}

// APPNOTE 4.3.16 (end of central directory), 4.3.15 and 4.3.14 (the zip64 forms) and
// 4.3.12 (central directory headers): the flags libzip does not hand out.
const std::vector<uint16_t>& TZipArchive::Flags() const {
  if (FFlagsRead) return FFlags;
  // Set before parsing, so a directory that cannot be found or read is not searched for again; the
  // result then stays empty or partial.
  FFlagsRead = true;
  TSource& s = *FSource;
  const uint64_t length = static_cast<uint64_t>(s.Length);
  // The end record has 22 fixed bytes and a comment of at most 65535, so it must begin within this
  // tail.
  const uint64_t tailSize = std::min<uint64_t>(length, 65535 + 22);
  std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
  tail.resize(s.ReadAt(length - tailSize, tail.data(), tail.size()));
  size_t eocd = std::string::npos;
  // Searches backwards from the last place where a whole record fits: a tail of 100 bytes starts
  // at 78. A tail under 22 bytes skips the loop.
  for (size_t i = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; i-- > 0;)
    if (U32(&tail[i]) == 0x06054b50) {
      eocd = i;
      break;
    }
  if (eocd == std::string::npos) return FFlags;
  uint64_t entries = U16(&tail[eocd + 10]);
  uint64_t cdSize = U32(&tail[eocd + 12]);
  uint64_t cdOffset = U32(&tail[eocd + 16]);
  // The zip64 locator, when present, takes the 20 bytes just before the end record and holds the
  // zip64 record's offset at byte 8. That record's wider fields replace those read above only if
  // it reads whole and its signature matches.
  if (eocd >= 20 && U32(&tail[eocd - 20]) == 0x07064b50) {
    uint8_t record[56];
    if (s.ReadAt(U64(&tail[eocd - 20 + 8]), record, sizeof record) == sizeof record && U32(record) == 0x06064b50) {
      entries = U64(record + 32);
      cdSize = U64(record + 40);
      cdOffset = U64(record + 48);
    }
  }
  // Written as a subtraction because cdOffset + cdSize could wrap around 64 bits. It also bounds
  // the buffer below by the archive's length.
  if (cdSize > length || cdOffset > length - cdSize) return FFlags;
  std::vector<uint8_t> cd(static_cast<size_t>(cdSize));
  cd.resize(s.ReadAt(cdOffset, cd.data(), cd.size()));
  for (size_t at = 0; FFlags.size() < entries && at + 46 <= cd.size();) {
    if (U32(&cd[at]) != 0x02014b50) break;
    FFlags.push_back(U16(&cd[at + 8]));
    // Each header is 46 fixed bytes plus name, extra field and comment: lengths of 9, 24 and 0 put
    // the next one 79 bytes on.
    at += 46 + size_t{U16(&cd[at + 28])} + U16(&cd[at + 30]) + U16(&cd[at + 32]);
  }
  return FFlags;
}

}  // namespace platform
