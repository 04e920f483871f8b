/*
 * Loads the preset shape definitions from a zip archive into an XML tree that the whole process
 * shares. The first request for the library takes the lock, fetches the archive bytes, inflates
 * and checks the one wanted entry, and parses it; later requests return the same object. Start-up
 * must run before any request, since it creates the lock, and shut-down invalidates the library
 * and the nodes handed out from it.
 */
#include "vyk/htoffice/drawing/ShapeLibrary.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/String.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htoffice/drawing/LineEndModel.h"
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

// Only Stored is folded, and only its ASCII letters, so Name must already be lower case: "A.XML"
// matches "a.xml", but not the other way round.
bool SameNameNoCase(std::string_view Stored, std::string_view Name) {
  if (Stored.size() != Name.size()) return false;
  for (size_t i = 0; i < Stored.size(); ++i) {
    char c = Stored[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != Name[i]) return false;
  }
  return true;
}

// The bytes of the entry named Name (compared without case), inflated and checked
// against the stored CRC-32.
std::vector<uint8_t> ReadZipEntry(std::span<const uint8_t> Zip, std::string_view Name) {
  platform::TMemoryStream source(std::vector<uint8_t>(Zip.begin(), Zip.end()));
  try {
    const platform::TZipArchive zip(source);
    for (int64_t i = 0; i < zip.Count(); ++i) {
      const platform::TZipEntryInfo entry = zip.Entry(i);
      if (!SameNameNoCase(entry.Name, Name)) continue;
      // The declared size is refused before anything is inflated; this bound also keeps the later
      // narrowing to uInt lossless.
      if (entry.Size > kMaxEntrySize) Damaged("an entry too large");
      std::vector<uint8_t> out = zip.Read(i, kMaxEntrySize);
      if (out.size() != entry.Size || crc32(0, out.data(), static_cast<uInt>(out.size())) != entry.Crc)
        Damaged("the entry does not match its checksum");
      return out;
    }
  } catch (const platform::EZipError& e) {
    Damaged(e.what());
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
  // The pointer is assigned only once the constructor has returned, so an exception leaves it
  // null.
  if (!Library) Library = new TOOShapeLibrary();
  return Library;
}

// The source is consulted only while a library is being built, so a change made afterwards has no
// effect until shut-down has freed the existing one.
void SetPresetShapeArchiveSource(TPresetShapeArchiveSource Source) { ArchiveSource = Source; }

void InitializeOfficeDrawing() {
  if (!PresetShapeLock) PresetShapeLock = new std::mutex;
  RegisterLineEndModel();
}

// The lock is not taken here, so no other thread may still be requesting the library. Nulling both
// pointers lets start-up run again.
void FinalizeOfficeDrawing() {
  delete Library;
  Library = nullptr;
  delete PresetShapeLock;
  PresetShapeLock = nullptr;
}

}  // namespace vyk
