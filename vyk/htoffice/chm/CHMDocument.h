// TCHMDocument: a compiled help file (the ITSF storage format). It reads the directory
// of named entries, the section names, the system, window and string files and the
// table of contents, and any entry's bytes, decompressing LZX sections frame by frame.
// The file is outside input: every count, offset and length is checked against the
// section and file sizes before anything is allocated.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}

namespace vyk {

using platform::String;

class TStreamClone;

// One directory entry.
class TCHMContentObject : public TObject {
 public:
  String Key;   // lower-cased, the dictionary key
  String Name;  // as stored, without a leading "/"
  int32_t Section = 0;
  int32_t Offset = 0;
  int32_t Length = 0;
};

// One table-of-contents entry; Name and Local (the topic path) lower-cased.
class TCHMTOCItem : public TObject {
 public:
  String Key;
  String Name;
  String Local;
};

class TCHMDocument : public TObject {
 public:
  // The table of contents keeps a path of this many names by level; deeper levels
  // are ignored.
  static constexpr int32_t kMaxTOCLevels = 32;
  // Limits of outside input.
  static constexpr int32_t kMaxChunkSize = 1 << 20;
  static constexpr int32_t kMaxEntries = 1 << 20;
  static constexpr int64_t kMaxSectionBytes = int64_t{512} << 20;
  static constexpr int32_t kMaxSectionNames = 64;
  static constexpr int64_t kReserveBytes = int64_t{4} << 20;

  using TKeyEvent = std::function<void(String& Key, const String& Name,
                                       const std::array<String, kMaxTOCLevels>& Path, int32_t Level)>;

  // Reads the ITSF and ITSP headers; raises EHtOfficeFileCorrupted when the stream is
  // not a help file. Owns the stream when AOwnsStream, once constructed: a stream it
  // refuses stays the caller's.
  TCHMDocument(platform::TStream* AStream, bool AOwnsStream, const String& AFileName);
  ~TCHMDocument() override;

  // The entry of a name, looked up lower-cased (a leading "/" ignored); none when
  // absent. It does not load the directory.
  TCHMContentObject* FindEntry(std::u16string_view Name) const;
  THtBytes ReadEntry(const TCHMContentObject* Entry);
  THtBytes ReadEntryByName(std::u16string_view Name);
  // Loads everything on first use, then as ReadEntryByName.
  THtBytes ReadEntryBytes(std::u16string_view Name);
  // The bytes in the code page a meta charset names among the first bytes, else the
  // ANSI code page.
  String ReadEntryText(const TCHMContentObject* Entry);
  // Length bytes from Offset of the section whose storage path is Path; no bytes for
  // a missing entry, bad control data or a damaged LZX stream.
  THtBytes ReadSectionData(const String& Path, int64_t Offset, int64_t Length);
  // A window over the topic's bytes owned by this document; none for a missing entry.
  std::unique_ptr<TStreamClone> TopicStream(std::u16string_view Name);

  // The directory and section names, the system file, the window and string files and
  // the table of contents, in that order. Once.
  void Load();
  void LoadDirectory();
  void LoadSystem();
  void LoadWindows();
  void LoadTOC();

  const String& FileName() const { return FFileName; }
  const String& TOCFile() const { return FTOCFile; }
  const String& IndexFile() const { return FIndexFile; }
  const String& Title() const { return FTitle; }
  const std::vector<String>& SectionNames() const { return FSectionNames; }
  const THtObjectDictionary& Directory() const { return FDirectory; }
  const THtObjectDictionary& TOC() const { return FTOC; }
  // The directory's names (lower-cased keys) in file order.
  const std::vector<String>& EntryKeys() const { return FEntryKeys; }
  // The table of contents' keys in the order they were first filed.
  const std::vector<String>& TOCKeys() const { return FTOCKeys; }
  int64_t ContentOffset() const { return FContentOffset; }

  TKeyEvent OnKey;

 private:
  bool ReadAt(int64_t Position, void* Buffer, int64_t Count);
  void ReadChunk(const uint8_t* Chunk);
  void ReadSectionNames();

  platform::TStream* FStream;
  bool FOwnsStream;
  String FFileName;
  int64_t FFileSize = 0;
  int64_t FDirectoryOffset = 0;
  int32_t FChunkSize = 0;
  int32_t FChunkCount = 0;
  int64_t FContentOffset = 0;
  THtObjectDictionary FDirectory;
  std::vector<String> FEntryKeys;
  std::vector<String> FSectionNames;
  THtObjectDictionary FTOC;
  std::vector<String> FTOCKeys;
  String FTOCFile;
  String FIndexFile;
  String FTitle;
  bool FLoaded = false;
};

}  // namespace vyk
