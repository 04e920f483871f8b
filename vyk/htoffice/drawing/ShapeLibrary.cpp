#include "vyk/htoffice/drawing/ShapeLibrary.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/HtZip.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

std::mutex* PresetShapeLock = nullptr;

namespace {

constexpr std::string_view kArchiveResource = "PRESETSHAPEDEFINITIONS";
constexpr std::string_view kEntryName = "presetshapedefinitions.xml";
// The definitions are about half a megabyte; an entry claiming more is damage.
constexpr uint32_t kMaxEntrySize = 16u << 20;

TOOShapeLibrary* Library = nullptr;
TPresetShapeArchiveSource ArchiveSource = nullptr;

[[noreturn]] void Damaged(std::string_view What) {
  throw EZDecompressionError("Zip archive " + std::string(kArchiveResource) + " is damaged: " + std::string(What));
}

uint32_t Read16(std::span<const uint8_t> B, size_t At) {
  if (At + 2 > B.size()) Damaged("a record runs past its end");
  return B[At] | B[At + 1] << 8;
}

uint32_t Read32(std::span<const uint8_t> B, size_t At) {
  if (At + 4 > B.size()) Damaged("a record runs past its end");
  return B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<uint32_t>(B[At + 3]) << 24;
}

bool SameNameNoCase(std::span<const uint8_t> B, size_t At, size_t Length, std::string_view Name) {
  if (Length != Name.size() || At + Length > B.size()) return false;
  for (size_t i = 0; i < Length; ++i) {
    char c = static_cast<char>(B[At + i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != Name[i]) return false;
  }
  return true;
}

// The bytes of the entry named Name (compared without case) of a zip archive
// (APPNOTE.TXT 4.3: the end of central directory record, the central directory, the
// local header), inflated and checked against the stored CRC-32.
std::vector<uint8_t> ReadZipEntry(std::span<const uint8_t> Zip, std::string_view Name) {
  constexpr size_t kEndRecord = 22;
  if (Zip.size() < kEndRecord) Damaged("no end of central directory");
  size_t end = Zip.size() - kEndRecord;
  const size_t lowest = Zip.size() > kEndRecord + 0xFFFF ? Zip.size() - kEndRecord - 0xFFFF : 0;
  while (Read32(Zip, end) != 0x06054B50) {
    if (end == lowest) Damaged("no end of central directory");
    --end;
  }
  const uint32_t entries = Read16(Zip, end + 10);
  size_t at = Read32(Zip, end + 16);
  for (uint32_t i = 0; i < entries; ++i) {
    if (Read32(Zip, at) != 0x02014B50) Damaged("a bad central directory entry");
    const uint32_t method = Read16(Zip, at + 10), crc = Read32(Zip, at + 16);
    const uint32_t packed = Read32(Zip, at + 20), size = Read32(Zip, at + 24);
    const uint32_t nameLength = Read16(Zip, at + 28);
    const size_t next = at + 46 + nameLength + Read16(Zip, at + 30) + Read16(Zip, at + 32);
    if (!SameNameNoCase(Zip, at + 46, nameLength, Name)) {
      at = next;
      continue;
    }
    const size_t local = Read32(Zip, at + 42);
    if (Read32(Zip, local) != 0x04034B50) Damaged("a bad local header");
    const size_t data = local + 30 + Read16(Zip, local + 26) + Read16(Zip, local + 28);
    if (data > Zip.size() || packed > Zip.size() - data) Damaged("an entry runs past the archive");
    if (size > kMaxEntrySize) Damaged("an entry too large");
    std::vector<uint8_t> out;
    if (method == 0) {
      out.assign(Zip.begin() + static_cast<ptrdiff_t>(data), Zip.begin() + static_cast<ptrdiff_t>(data + packed));
    } else if (method == 8) {
      platform::TMemoryStream source(std::vector<uint8_t>(Zip.begin() + static_cast<ptrdiff_t>(data),
                                                          Zip.begin() + static_cast<ptrdiff_t>(data + packed)));
      TFixedZDecompressionStream inflated(&source, -MAX_WBITS, false, kMaxEntrySize + 1);
      out.resize(size);
      out.resize(inflated.Read(out.data(), out.size()));
    } else {
      Damaged("an entry of compression method " + std::to_string(method));
    }
    if (out.size() != size || crc32(0, out.data(), static_cast<uInt>(out.size())) != crc)
      Damaged("the entry does not match its checksum");
    return out;
  }
  throw EZDecompressionError("Zip archive " + std::string(kArchiveResource) + " holds no entry " + std::string(Name));
}

}  // namespace

TOOShapeLibrary::TOOShapeLibrary() {
  const std::span<const uint8_t> archive = ArchiveSource ? ArchiveSource() : platform::LoadResource(kArchiveResource);
  const std::vector<uint8_t> bytes = ReadZipEntry(archive, kEntryName);
  // The file is ASCII; a byte-order mark before it becomes text ahead of the root
  // element, which the XML reader skips.
  FRoot = THtXMLNode::Create(
      platform::AsciiToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

TOOShapeLibrary::~TOOShapeLibrary() = default;

THtXMLNode* TOOShapeLibrary::ShapeNode(std::u16string_view Name) const {
  // A name with "/" would reach below the presets.
  if (Name.empty() || Name.find(u'/') != std::u16string_view::npos) return nullptr;
  return FRoot->NodebyName(Name);
}

TOOShapeLibrary* PresetShapeLibrary() {
  if (!PresetShapeLock) throw platform::EAssertionFailed();
  const std::lock_guard<std::mutex> guard(*PresetShapeLock);
  if (!Library) Library = new TOOShapeLibrary();
  return Library;
}

void SetPresetShapeArchiveSource(TPresetShapeArchiveSource Source) { ArchiveSource = Source; }

void InitializeOfficeDrawing() {
  if (!PresetShapeLock) PresetShapeLock = new std::mutex;
}

void FinalizeOfficeDrawing() {
  delete Library;
  Library = nullptr;
  delete PresetShapeLock;
  PresetShapeLock = nullptr;
}

}  // namespace vyk
