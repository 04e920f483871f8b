// The help file's directory, sections, system files and table of contents: over files
// written here byte by byte, and over the help files chmcmd compiled
// (scripts/generate/chm_fixtures.py), whose every entry must give the bytes
// extract_chmLib and libmspack give.
#include "vyk/htoffice/chm/CHMDocument.h"

#include <gtest/gtest.h>
#include <mspack.h>

#include <filesystem>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/chm/CHMBuilder.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/chm/StreamClone.h"

namespace tests::office {
namespace {

using vyk::TCHMDocument;

// The document takes the stream once it has accepted it; a refused one is freed here.
std::unique_ptr<TCHMDocument> Open(const std::string& Bytes) {
  // The constructor already checks the headers and may throw. Until release() the unique_ptr still
  // owns the stream and frees it in that case; without release() after a success the stream would
  // be deleted twice. Nothing is loaded yet, so a test calls Load() or LoadDirectory() itself and
  // can set handlers before that.
  auto stream = std::make_unique<platform::TMemoryStream>(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
  auto doc = std::make_unique<TCHMDocument>(stream.get(), true, u"/help/test.chm");
  stream.release();
  return doc;
}

// Copies the whole range, zero bytes included, so that binary entries compare in full.
std::string Text(const vyk::THtBytes& B) { return std::string(B.begin(), B.end()); }

std::filesystem::path Fixture(const char* Name) { return DataDir() / "office" / "chm" / Name; }

// The same handover of ownership as in Open, for a file on disk, but the document comes back
// loaded.
std::unique_ptr<TCHMDocument> OpenFile(const std::filesystem::path& Path) {
  auto stream = std::make_unique<platform::TFileStream>(Path, platform::FileMode::OpenRead);
  auto doc = std::make_unique<TCHMDocument>(stream.get(), true, platform::Utf8ToString(Path.string()));
  stream.release();
  doc->Load();
  return doc;
}

// An LZX section of eight 32-byte blocks; each pair is one stored block of 64 bytes
// split at the frame border, so that a block's second half decodes only after its
// first: the reset interval is two blocks.
struct TLZXSection {
  // Plain is what the section decodes to, Content the compressed bytes as they are stored in the
  // file.
  std::string Plain, Content;
  // Where each 32-byte block of Plain starts in Content, in order; these are the entries of the
  // reset table.
  std::vector<uint64_t> Blocks;
};

TLZXSection PairedBlocks() {
  TLZXSection s;
  // The letters repeat after 26 places, which doesn't divide any distance between two of the eight
  // blocks. All blocks therefore differ, and a read from the wrong block shows up as wrong text.
  for (int i = 0; i < 256; ++i) s.Plain += static_cast<char>('A' + (i * 7) % 26);
  for (int pair = 0; pair < 4; ++pair) {
    // Each stream takes 80 bytes: 28 header bits padded to 4 bytes, 12 bytes for R0 to R2, and 64
    // bytes of data. Cutting off the last 32 leaves 48 for the first block, so Blocks becomes 0,
    // 48, 80, 128, 160, 208, 240, 288 and Content is 320 bytes long.
    const std::vector<uint8_t> stream = StoredStream(s.Plain.substr(static_cast<size_t>(pair) * 64, 64));
    s.Blocks.push_back(s.Content.size());
    s.Content.append(stream.begin(), stream.end() - 32);
    s.Blocks.push_back(s.Content.size());
    s.Content.append(stream.end() - 32, stream.end());
  }
  return s;
}

std::vector<TCHMBuildEntry> LZXFile(const TLZXSection& S, const std::string& Control, const std::string& Table) {
  return {{"::DataSpace/NameList", 0, SectionNameList()},
          {std::string(kMSCompressed) + "Content", 0, S.Content},
          {std::string(kMSCompressed) + "ControlData", 0, Control},
          {kResetTableName, 0, Table},
          {"/topic.htm", 1, "", 170, 15},
          {"/whole.htm", 1, "", 0, 256}};
}

TEST(CHMDocument, NotAHelpFileIsDamaged) {
  for (const std::string& bytes : std::vector<std::string>{"", "ITSF", std::string(200, 'x')})
    EXPECT_THROW(Open(bytes), vyk::EHtOfficeFileCorrupted);
  // A chunk count that passes the end of the file.
  std::string file = BuildCHM({});
  // The low byte of the chunk count in the ITSP header, which starts at 0x60. It changes from 1 to
  // 127, and 127 chunks of 4096 bytes go far beyond a file of 4276 bytes.
  file[0x60 + 0x2C] = 0x7F;
  EXPECT_THROW(Open(file), vyk::EHtOfficeFileCorrupted);
}

TEST(CHMDocument, ShortNamesAreNotFiled) {
  // The #SYSTEM entry holds only its four-byte version and no records, which Load has to accept.
  auto doc = Open(BuildCHM({{"/", 0, "root"}, {"/a", 0, "a"}, {"/ab", 0, "ab"}, {"/Abc.htm", 0, "abc"},
                            {"#SYSTEM", 0, std::string(4, '\0')}}));
  doc->Load();
  EXPECT_EQ(doc->FindEntry(u""), nullptr);
  EXPECT_EQ(doc->FindEntry(u"a"), nullptr);
  EXPECT_EQ(doc->FindEntry(u"ab"), nullptr);
  // Lookup ignores case and a leading slash. The entry's Name keeps its case but loses the slash,
  // and the keys are in lower case, in the order of the directory.
  ASSERT_NE(doc->FindEntry(u"ABC.HTM"), nullptr);
  EXPECT_EQ(doc->FindEntry(u"abc.htm")->Name, u"Abc.htm");
  EXPECT_EQ(Text(doc->ReadEntryBytes(u"/abc.htm")), "abc");
  EXPECT_EQ(doc->EntryKeys(), (std::vector<platform::String>{u"abc.htm", u"#system"}));
}

TEST(CHMDocument, EntriesPastTheirAreaStopTheChunk) {
  // The second entry's name claims more than the chunk holds; the third is not read.
  std::string file = BuildCHM({{"/one.htm", 0, "1"}, {"/two.htm", 0, "2"}, {"/six.htm", 0, "6"}});
  const size_t at = file.find("/two.htm");
  // The byte before the name is its length, 8. The value 0x7F is the largest that still fits one
  // byte of the encoding, so nothing else moves. The three entries take 36 bytes and the second
  // name starts at offset 13, so 127 characters run past the used part of the chunk, though not
  // past its 4096 bytes.
  file[at - 1] = 0x7F;
  auto doc = Open(file);
  // Reading the directory is enough here; the system files and the table of contents aren't
  // needed.
  doc->LoadDirectory();
  EXPECT_NE(doc->FindEntry(u"one.htm"), nullptr);
  EXPECT_EQ(doc->FindEntry(u"two.htm"), nullptr);
  EXPECT_EQ(doc->FindEntry(u"six.htm"), nullptr);
  // An entry whose length passes the file gives no bytes.
  auto lengths = Open(BuildCHM({{"/big.htm", 1, "", 0, 0x7FFFFFF0}, {"::DataSpace/NameList", 0, SectionNameList()}}));
  lengths->Load();
  // An impossible length is answered with empty bytes and not with an exception.
  EXPECT_TRUE(lengths->ReadEntryByName(u"big.htm").empty());
}

TEST(CHMDocument, SectionNames) {
  auto doc = Open(BuildCHM({{"::DataSpace/NameList", 0, SectionNameList()}}));
  doc->Load();
  // The order matters, because entries refer to a section by its position in this list: 0 is
  // stored plainly, 1 is LZX.
  EXPECT_EQ(doc->SectionNames(), (std::vector<platform::String>{u"Uncompressed", u"MSCompressed"}));
}

TEST(CHMDocument, ARangeInsideAResetGroupDecodesTheGroupFromItsStart) {
  const TLZXSection s = PairedBlocks();
  // Eight blocks of 32 bytes make up the 256 uncompressed bytes. With the reset interval of 2,
  // decoding can start at blocks 0, 2, 4 and 6 only.
  const std::string table = ResetTable(s.Blocks, 256, s.Content.size(), 32);
  auto doc = Open(BuildCHM(LZXFile(s, ControlData("LZXC", 1, 2, 1), table)));
  doc->Load();
  // From the middle of block 5: block 4 is decoded first.
  EXPECT_EQ(Text(doc->ReadEntryBytes(u"topic.htm")), s.Plain.substr(170, 15));
  EXPECT_EQ(Text(doc->ReadEntryBytes(u"whole.htm")), s.Plain);
  // Single bytes on both sides of a block border (31 and 32) and of a group border (63 and 64),
  // some in between, and the last one of the section.
  for (int64_t offset : {0, 31, 32, 63, 64, 100, 200, 255})
    EXPECT_EQ(Text(doc->ReadSectionData(platform::Utf8ToString(kMSCompressed), offset, 1)),
              s.Plain.substr(static_cast<size_t>(offset), 1))
        << offset;
}

TEST(CHMDocument, BadControlDataAndResetTablesGiveNoBytes) {
  const TLZXSection s = PairedBlocks();
  const std::string table = ResetTable(s.Blocks, 256, s.Content.size(), 32);
  struct TCase {
    const char* What;
    std::string Control, Table;
  };
  // Each case spoils one value and keeps the others valid, so an empty result can be put down to
  // that value. The table really holds 8 entries, 320 compressed and 256 uncompressed bytes.
  const std::vector<TCase> cases{
      {"another signature", ControlData("LZXD", 1, 2, 1), table},
      {"version 3", ControlData("LZXC", 3, 2, 1), table},
      {"more entries than the table holds", ControlData("LZXC", 1, 2, 1),
       ResetTable(s.Blocks, 256, s.Content.size(), 32, 1000)},
      {"a compressed length past the content", ControlData("LZXC", 1, 2, 1),
       ResetTable(s.Blocks, 256, s.Content.size() + 1000, 32)},
      {"an uncompressed length past the blocks", ControlData("LZXC", 1, 2, 1),
       ResetTable(s.Blocks, 1u << 30, s.Content.size(), 32)},
      {"block size 0", ControlData("LZXC", 1, 2, 1), ResetTable(s.Blocks, 256, s.Content.size(), 0)},
  };
  for (const TCase& c : cases) {
    auto doc = Open(BuildCHM(LZXFile(s, c.Control, c.Table)));
    // Load still succeeds with such data. The damage only shows when an entry of the compressed
    // section is read, and then as empty bytes.
    doc->Load();
    EXPECT_TRUE(doc->ReadEntryBytes(u"topic.htm").empty()) << c.What;
  }
}

TEST(CHMDocument, ADamagedLZXStreamGivesNoBytesForThatRequestOnly) {
  TLZXSection s = PairedBlocks();
  // The third pair starts with an over-full pretree: a verbatim block of twenty 1-bit codes.
  TBitWriter w;
  // The group begins with a stream header of its own, as each pair does, so the decoder gets as
  // far as the code lengths before it fails.
  Header(w, 0);
  BlockHeader(w, 1, 64);
  for (int i = 0; i < 20; ++i) w.Put(1, 4);
  w.Flush();
  std::string broken(w.Out.begin(), w.Out.end());
  // Overwrites as many bytes as it inserts, 14 from offset 160 on. The content keeps its length
  // and the other offsets in Blocks stay right.
  s.Content.replace(s.Blocks[4], broken.size(), broken);
  auto doc = Open(BuildCHM(LZXFile(s, ControlData("LZXC", 1, 2, 1), ResetTable(s.Blocks, 256, s.Content.size(), 32))));
  doc->Load();
  // The request crosses the damaged third pair. It yields nothing at all, not the 128 good bytes
  // in front of the damage.
  EXPECT_TRUE(doc->ReadEntryBytes(u"whole.htm").empty());
  // Read after the failure and from the same document: a failed request must not leave anything
  // behind that spoils the next one.
  EXPECT_EQ(Text(doc->ReadSectionData(platform::Utf8ToString(kMSCompressed), 0, 64)), s.Plain.substr(0, 64));
}

// Builds a #SYSTEM file: a four-byte version, then records of a two-byte code, a two-byte length
// and the data. A closing zero is part of the data only if the caller puts it there.
std::string System(const std::vector<std::pair<uint16_t, std::string>>& Records) {
  std::string s;
  PutLE(s, 3, 4);
  for (const auto& [code, data] : Records) {
    PutLE(s, code, 2);
    PutLE(s, data.size(), 2);
    s += data;
  }
  return s;
}

// Depth nested lists with one entry each, then one more entry in a list of its own. The closing
// tags at the start have no list to close.
std::string TOCFile(int Depth) {
  std::string s = "<HTML><BODY></UL></ul>";
  for (int i = 0; i < Depth; ++i)
    s += "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Level" + std::to_string(i) +
         "\"><param name=\"Local\" value=\"Topic" + std::to_string(i) + ".htm\"></OBJECT>";
  // Closes three lists more than were opened. If that took the level below zero, the entry "After"
  // would no longer be at level 1.
  for (int i = 0; i < Depth + 3; ++i) s += "</UL>";
  s += "<UL><LI><OBJECT><param name=\"Name\" value=\"After\"><param name=\"Local\" value=\"after.htm\"></OBJECT></UL>";
  return s + "</BODY></HTML>";
}

TEST(CHMDocument, TheTableOfContentsKeysItsEntriesByTheirPath) {
  // Record 6 gives the name without an extension, and the contents file is found as help.hhc.
  auto doc = Open(BuildCHM({{"#SYSTEM", 0, System({{6, std::string("help\0", 5)}})}, {"/help.hhc", 0, TOCFile(3)}}));
  doc->Load();
  EXPECT_EQ(doc->TOCFile(), u"help.hhc");
  // A key is made of the lower-case names from the outermost entry down, each with a dot in front.
  // "After" follows the closed lists and so starts again at the top.
  EXPECT_EQ(doc->TOCKeys(), (std::vector<platform::String>{u".level0", u".level0.level1", u".level0.level1.level2",
                                                           u".after"}));
  vyk::TObject* item = nullptr;
  ASSERT_TRUE(doc->TOC().TryGetValue(u".level0.level1", item));
  // The table stores its values as TObject, hence the cast. The topic's name is in lower case
  // here, though the file says Topic1.htm.
  EXPECT_EQ(static_cast<vyk::TCHMTOCItem*>(item)->Local, u"topic1.htm");
}

TEST(CHMDocument, DeepTablesOfContentsStopAt32Levels) {
  // Record 0 gives the full file name, here with a closing zero; other tests leave the zero out,
  // and both forms have to work.
  auto doc = Open(BuildCHM({{"#SYSTEM", 0, System({{0, std::string("toc.hhc\0", 8)}})}, {"/toc.hhc", 0, TOCFile(40)}}));
  doc->Load();
  // Levels 1 to 31 are kept (level 0 is outside every list), deeper ones are ignored.
  ASSERT_EQ(doc->TOCKeys().size(), 32u);
  EXPECT_EQ(doc->TOCKeys().back(), u".after");
  // A key has one dot per level, so the last nested one, at index 30, has 31.
  EXPECT_EQ(std::count(doc->TOCKeys()[30].begin(), doc->TOCKeys()[30].end(), u'.'), 31);
}

TEST(CHMDocument, TheKeyEventFormsTheKey) {
  auto doc = Open(BuildCHM({{"#SYSTEM", 0, System({{0, "toc.hhc"}})}, {"/toc.hhc", 0, TOCFile(2)}}));
  // Has to be set before Load, which builds the keys. The handler replaces the proposed key
  // entirely, and the dotted path is gone from the result. One digit is enough for the level, as
  // the file is only two deep.
  doc->OnKey = [](platform::String& Key, const platform::String& Name, const auto&, int32_t Level) {
    Key = Name + u"@" + platform::String(1, static_cast<char16_t>(u'0' + Level));
  };
  doc->Load();
  EXPECT_EQ(doc->TOCKeys(), (std::vector<platform::String>{u"level0@1", u"level1@2", u"after@1"}));
}

TEST(CHMDocument, TheWindowFileNamesTitleAndIndex) {
  // The strings are found by offset: the title starts at 1 behind the leading zero, w.hhc at 10
  // and w.hhk at 16. These are the numbers stored in the window entry below.
  std::string strings = std::string("\0", 1) + "My Title" + std::string("\0", 1) + "w.hhc" + std::string("\0", 1) +
                        "w.hhk" + std::string("\0", 1);
  std::string windows;
  // One entry of 0x70 bytes; both numbers stand in front of the entries.
  PutLE(windows, 1, 4);
  PutLE(windows, 0x70, 4);
  std::string entry(0x70, '\0');
  // Writes a 32-bit little-endian value into the entry at the given field offset.
  auto at = [&](size_t Field, uint32_t V) {
    for (int k = 0; k < 4; ++k) entry[Field + k] = static_cast<char>(V >> (8 * k));
  };
  at(0x14, 1);
  at(0x60, 10);
  at(0x64, 16);
  windows += entry;
  auto doc = Open(BuildCHM({{"#WINDOWS", 0, windows}, {"#STRINGS", 0, strings}}));
  // There is no #SYSTEM file, so the three names can only come from the window entry. Neither
  // w.hhc nor w.hhk exists as an entry, and their names are reported all the same.
  doc->Load();
  EXPECT_EQ(doc->Title(), u"My Title");
  EXPECT_EQ(doc->TOCFile(), u"w.hhc");
  EXPECT_EQ(doc->IndexFile(), u"w.hhk");
}

TEST(CHMDocument, ATopicTravelsAsAWindowOwnedByTheDocument) {
  auto doc = Open(BuildCHM({{"/Page.htm", 0, "<p>page</p>"}}));
  std::unique_ptr<vyk::TStreamClone> topic = doc->TopicStream(u"page.htm");
  ASSERT_TRUE(topic);
  // Owner() points back to the document the topic came from. The window object itself belongs to
  // the caller, through the unique_ptr.
  EXPECT_EQ(topic->Owner(), doc.get());
  EXPECT_EQ(topic->Name, u"Page.htm");
  EXPECT_EQ(topic->GetSize(), 11);
  char buffer[32] = {};
  EXPECT_EQ(topic->Read(buffer, sizeof buffer), 11u);
  EXPECT_EQ(std::string(buffer), "<p>page</p>");
  // Positions count from the start of the topic: 4 before the end of 11 bytes is 7, and reading 2
  // bytes moves on to 9.
  EXPECT_EQ(topic->Seek(-4, platform::SeekOrigin::End), 7);
  EXPECT_EQ(topic->Read(buffer, 2), 2u);
  EXPECT_EQ(topic->Seek(0, platform::SeekOrigin::Current), 9);
  EXPECT_EQ(doc->TopicStream(u"missing.htm"), nullptr);
}

TEST(StreamClone, AWindowOnARange) {
  platform::TMemoryStream source(std::vector<uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  // Covers four bytes from position 3 of the source, the digits 3 to 6.
  vyk::TStreamClone window(&source, 3, 4);
  char buffer[8] = {};
  EXPECT_EQ(window.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // The window ends here although the source has three more bytes; a read must not run on into
  // them.
  EXPECT_EQ(window.Read(buffer, 8), 0u);
  EXPECT_EQ(window.Seek(1, platform::SeekOrigin::Beginning), 1);
  EXPECT_EQ(window.Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "45");
  EXPECT_EQ(window.Size(), 4);
  // The window is read-only: a write takes no bytes and reports 0.
  EXPECT_EQ(window.Write("x", 1), 0u);
}

// --- the help files chmcmd compiled

std::vector<std::filesystem::path> ExtractedFiles(const std::filesystem::path& Root) {
  std::vector<std::filesystem::path> files;
  // Paths are kept relative to Root, so that they match the entry names in the help file. Folders
  // are skipped. The order of the listing doesn't matter, as each file is looked up by name.
  for (const auto& e : std::filesystem::recursive_directory_iterator(Root))
    if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), Root));
  return files;
}

// The fixtures and the corpus's help files.
std::vector<std::filesystem::path> RealHelpFiles() {
  // The corpus is optional: without its folder, the tests run over the two fixtures alone.
  std::vector<std::filesystem::path> files{Fixture("help.chm"), Fixture("other.chm")};
  if (std::filesystem::is_directory(CorpusDir() / "chm"))
    for (const auto& e : std::filesystem::directory_iterator(CorpusDir() / "chm"))
      if (e.path().extension() == ".chm") files.push_back(e.path());
  return files;
}

TEST(CHMDocumentRealFiles, EveryEntryEqualsWhatExtractChmLibGives) {
  for (const std::filesystem::path& name : RealHelpFiles()) {
    // A fresh directory for each help file, so that files of an earlier one aren't compared with
    // this document.
    TempDir dir;
    CommandOutput("extract_chmLib '" + name.string() + "' '" + dir.Path().string() + "' >/dev/null 2>&1");
    const std::vector<std::filesystem::path> files = ExtractedFiles(dir.Path());
    // The command's result isn't checked. If the tool is missing, the directory stays empty and
    // the loop below would pass without comparing anything, so too few files stop the test here.
    ASSERT_GE(files.size(), 5u) << name << ": is extract_chmLib (libchm-bin) installed?";
    auto doc = OpenFile(name);
    for (const std::filesystem::path& file : files) {
      // The comparison starts from the extracted files. Entries that only our reader lists aren't
      // noticed here.
      const vyk::THtBytes ours = doc->ReadEntryBytes(platform::Utf8ToString(file.generic_string()));
      EXPECT_EQ(Text(ours), ReadFileText(dir.Path() / file)) << name << ": " << file;
    }
  }
}

TEST(CHMDocumentRealFiles, TheLongTopicSpansManyFramesAndResets) {
  auto doc = OpenFile(Fixture("help.chm"));
  const vyk::TCHMContentObject* entry = doc->FindEntry(u"guide/long.htm");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Section, 1);
  // More than 262144 bytes, that is over eight LZX frames of 32768 bytes, so the decoder has to
  // carry on across frame borders.
  EXPECT_GT(entry->Length, 8 * 32768);
  EXPECT_EQ(doc->SectionNames(), (std::vector<platform::String>{u"Uncompressed", u"MSCompressed"}));
  EXPECT_EQ(doc->TOCFile(), u"toc.hhc");
  EXPECT_EQ(doc->TOCKeys(), (std::vector<platform::String>{u".welcome", u".welcome.guide", u".welcome.guide.details",
                                                           u".welcome.guide.long topic"}));
}

// libmspack's help-file reader, extracting into a temporary file.
std::string MspackEntry(mschm_decompressor* Decompressor, mschmd_file* File, const TempDir& Dir) {
  const std::string out = (Dir.Path() / "entry").string();
  if (Decompressor->extract(Decompressor, File, out.c_str()) != MSPACK_ERR_OK) return "<failed>";
  return ReadFileText(out);
}

// libmspack 0.11 refuses the files chmcmd writes at opening (a signature or data-format
// error: its header checks are stricter than extract_chmLib's and ours); the help files
// it opens (the corpus's, compiled by the format's own compiler) are compared entry by
// entry.
TEST(CHMDocumentRealFiles, EveryEntryEqualsWhatLibmspackGives) {
  // Counts the help files libmspack accepts, so that the test can't pass on the corpus without
  // comparing anything.
  int opened = 0;
  for (const std::filesystem::path& name : RealHelpFiles()) {
    mschm_decompressor* chmd = mspack_create_chm_decompressor(nullptr);
    ASSERT_NE(chmd, nullptr);
    mschmd_header* header = chmd->open(chmd, name.c_str());
    // A refused file isn't a failure of the test, but libmspack must have set an error for it. The
    // decompressor is freed here too, since continue skips the release at the end of the loop.
    if (!header) {
      EXPECT_NE(chmd->last_error(chmd), MSPACK_ERR_OK) << name;
      mspack_destroy_chm_decompressor(chmd);
      continue;
    }
    ++opened;
    auto doc = OpenFile(name);
    TempDir dir;
    int compared = 0;
    // This list holds the ordinary files; libmspack keeps the format's internal ones in a list of
    // their own, which isn't compared.
    for (mschmd_file* file = header->files; file; file = file->next) {
      // Empty entries have nothing to compare and must not count towards the five required below.
      if (file->length == 0) continue;
      EXPECT_EQ(Text(doc->ReadEntryBytes(platform::Utf8ToString(file->filename))), MspackEntry(chmd, file, dir))
          << name << ": " << file->filename;
      ++compared;
    }
    EXPECT_GE(compared, 5) << name;
    // The header and its file list belong to the decompressor and are freed by close, so this
    // comes after the last use of them and before the decompressor is destroyed.
    chmd->close(chmd, header);
    mspack_destroy_chm_decompressor(chmd);
  }
  // Without the corpus it is fine that nothing was opened, as the fixtures may all be refused.
  if (std::filesystem::is_directory(CorpusDir() / "chm")) {
    EXPECT_GE(opened, 1) << "libmspack opened none of the help files";
  }
}

}  // namespace
}  // namespace tests::office
