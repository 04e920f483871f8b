// The preset shape library: lookups by exact name, every preset of the standard present
// and rendering to well-formed SVG (checked with xmllint), one library per process built
// once under the lock, a failed build tried again, and the archive it is read from.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htutils/HtZip.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::drawing {
namespace {

using platform::String;
using vyk::PresetShapeLibrary;

// The 187 names of the standard's file, in its order.
const char* const kPresetNames[] = {
    "accentBorderCallout1",
    "accentBorderCallout2",
    "accentBorderCallout3",
    "accentCallout1",
    "accentCallout2",
    "accentCallout3",
    "actionButtonBackPrevious",
    "actionButtonBeginning",
    "actionButtonBlank",
    "actionButtonDocument",
    "actionButtonEnd",
    "actionButtonForwardNext",
    "actionButtonHelp",
    "actionButtonHome",
    "actionButtonInformation",
    "actionButtonMovie",
    "actionButtonReturn",
    "actionButtonSound",
    "arc",
    "bentArrow",
    "bentConnector2",
    "bentConnector3",
    "bentConnector4",
    "bentConnector5",
    "bentUpArrow",
    "bevel",
    "blockArc",
    "borderCallout1",
    "borderCallout2",
    "borderCallout3",
    "bracePair",
    "bracketPair",
    "callout1",
    "callout2",
    "callout3",
    "can",
    "chartPlus",
    "chartStar",
    "chartX",
    "chevron",
    "chord",
    "circularArrow",
    "cloud",
    "cloudCallout",
    "corner",
    "cornerTabs",
    "cube",
    "curvedConnector2",
    "curvedConnector3",
    "curvedConnector4",
    "curvedConnector5",
    "curvedDownArrow",
    "curvedLeftArrow",
    "curvedRightArrow",
    "curvedUpArrow",
    "decagon",
    "diagStripe",
    "diamond",
    "dodecagon",
    "donut",
    "doubleWave",
    "downArrow",
    "downArrowCallout",
    "ellipse",
    "ellipseRibbon",
    "ellipseRibbon2",
    "flowChartAlternateProcess",
    "flowChartCollate",
    "flowChartConnector",
    "flowChartDecision",
    "flowChartDelay",
    "flowChartDisplay",
    "flowChartDocument",
    "flowChartExtract",
    "flowChartInputOutput",
    "flowChartInternalStorage",
    "flowChartMagneticDisk",
    "flowChartMagneticDrum",
    "flowChartMagneticTape",
    "flowChartManualInput",
    "flowChartManualOperation",
    "flowChartMerge",
    "flowChartMultidocument",
    "flowChartOfflineStorage",
    "flowChartOffpageConnector",
    "flowChartOnlineStorage",
    "flowChartOr",
    "flowChartPredefinedProcess",
    "flowChartPreparation",
    "flowChartProcess",
    "flowChartPunchedCard",
    "flowChartPunchedTape",
    "flowChartSort",
    "flowChartSummingJunction",
    "flowChartTerminator",
    "foldedCorner",
    "frame",
    "funnel",
    "gear6",
    "gear9",
    "halfFrame",
    "heart",
    "heptagon",
    "hexagon",
    "homePlate",
    "horizontalScroll",
    "irregularSeal1",
    "irregularSeal2",
    "leftArrow",
    "leftArrowCallout",
    "leftBrace",
    "leftBracket",
    "leftCircularArrow",
    "leftRightArrow",
    "leftRightArrowCallout",
    "leftRightCircularArrow",
    "leftRightRibbon",
    "leftRightUpArrow",
    "leftUpArrow",
    "lightningBolt",
    "line",
    "lineInv",
    "mathDivide",
    "mathEqual",
    "mathMinus",
    "mathMultiply",
    "mathNotEqual",
    "mathPlus",
    "moon",
    "nonIsoscelesTrapezoid",
    "noSmoking",
    "notchedRightArrow",
    "octagon",
    "parallelogram",
    "pentagon",
    "pie",
    "pieWedge",
    "plaque",
    "plaqueTabs",
    "plus",
    "quadArrow",
    "quadArrowCallout",
    "rect",
    "ribbon",
    "ribbon2",
    "rightArrow",
    "rightArrowCallout",
    "rightBrace",
    "rightBracket",
    "round1Rect",
    "round2DiagRect",
    "round2SameRect",
    "roundRect",
    "rtTriangle",
    "smileyFace",
    "snip1Rect",
    "snip2DiagRect",
    "snip2SameRect",
    "snipRoundRect",
    "squareTabs",
    "star10",
    "star12",
    "star16",
    "star24",
    "star32",
    "star4",
    "star5",
    "star6",
    "star7",
    "star8",
    "straightConnector1",
    "stripedRightArrow",
    "sun",
    "swooshArrow",
    "teardrop",
    "trapezoid",
    "triangle",
    "upArrowCallout",
    "upDownArrow",
    "upArrow",
    "upDownArrowCallout",
    "uturnArrow",
    "verticalScroll",
    "wave",
    "wedgeEllipseCallout",
    "wedgeRectCallout",
    "wedgeRoundRectCallout",
};

String U(const std::string& S) { return platform::Utf8ToString(S); }

// Writes the low 16 bits of V, low byte first, as zip fields are stored. Higher bits are dropped
// by the casts, so a name of 65536 bytes or more would get a wrong length field.
void Put16(std::vector<uint8_t>& B, uint32_t V) {
  B.push_back(uint8_t(V));
  B.push_back(uint8_t(V >> 8));
}
// Low half first, which keeps the whole value little-endian: 0x04034B50 goes out as 50 4B 03 04.
void Put32(std::vector<uint8_t>& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

// A zip archive of one stored entry.
std::vector<uint8_t> StoredZip(const std::string& Name, const std::string& Data) {
  // One checksum goes into both the local header and the central directory, so a test can spoil
  // either copy alone.
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size()));
  std::vector<uint8_t> z;
  // The local header takes 30 bytes before the name: signature 4, five 16-bit fields 10, checksum
  // and two sizes 12, name and extra lengths 4. DamagedArchivesRaise counts on that 30.
  Put32(z, 0x04034B50);
  // Version needed 2.0, no flags, method 0 (stored), then a zero time and date.
  for (uint32_t v : {20u, 0u, 0u, 0u, 0u}) Put16(z, v);
  Put32(z, crc);
  // Compressed and plain size are the same number, because a stored entry is copied as it is.
  Put32(z, uint32_t(Data.size()));
  Put32(z, uint32_t(Data.size()));
  Put16(z, uint32_t(Name.size()));
  Put16(z, 0);
  z.insert(z.end(), Name.begin(), Name.end());
  z.insert(z.end(), Data.begin(), Data.end());
  // The end record must give the offset of the directory, so it is taken before the first
  // directory byte is written.
  const uint32_t directory = uint32_t(z.size());
  Put32(z, 0x02014B50);
  // Version made by, version needed, flags, method, time and date. With the signature these are 16
  // bytes, so the checksum starts at offset 16 of the directory record.
  for (uint32_t v : {20u, 20u, 0u, 0u, 0u, 0u}) Put16(z, v);
  Put32(z, crc);
  Put32(z, uint32_t(Data.size()));
  Put32(z, uint32_t(Data.size()));
  Put16(z, uint32_t(Name.size()));
  // No extra field, no comment, disk 0 and no internal attributes.
  for (uint32_t v : {0u, 0u, 0u, 0u}) Put16(z, v);
  Put32(z, 0);
  // The offset of the local header is 0 because the only entry starts the archive.
  Put32(z, 0);
  z.insert(z.end(), Name.begin(), Name.end());
  // Measured before the end record is appended, which is not part of the directory.
  const uint32_t size = uint32_t(z.size()) - directory;
  Put32(z, 0x06054B50);
  // Disk 0, directory on disk 0, one entry on this disk and one in total.
  for (uint32_t v : {0u, 0u, 1u, 1u}) Put16(z, v);
  Put32(z, size);
  Put32(z, directory);
  Put16(z, 0);
  return z;
}

// The archive the library reads while a test runs; the library is rebuilt around the
// test and the resource put back after it.
std::vector<uint8_t> Archive;
// Counts the calls of TestArchive, failed ones included, since it goes up before the throw. It is
// atomic because the calls may come from the threads of a test.
std::atomic<int> Reads{0};
// How many of the next reads throw before one succeeds.
std::atomic<int> FailuresLeft{0};

// Stands in for the resource while a fixture test runs. The span points into Archive, so a test
// may change Archive only while no build is reading it.
std::span<const uint8_t> TestArchive() {
  ++Reads;
  // Long enough for a second thread to arrive while the first builds.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (FailuresLeft > 0) {
    --FailuresLeft;
    throw platform::EInOutError(std::string_view("injected failure"));
  }
  return Archive;
}

// Gives each test a process without a built library and a source it controls. The library is built
// by the first PresetShapeLibrary call, so a test can still replace Archive or set FailuresLeft
// after SetUp. Once a build has succeeded, such changes show only after another Restart.
class ShapeLibraryBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    // An earlier test may have left a library built from the real resource; it would be returned
    // as it is and TestArchive would not be called.
    Restart();
    Reads = 0;
    FailuresLeft = 0;
    const std::span<const uint8_t> resource = platform::LoadResource("PRESETSHAPEDEFINITIONS");
    // A copy, so that tests can damage or replace the bytes without touching the resource.
    Archive.assign(resource.begin(), resource.end());
    vyk::SetPresetShapeArchiveSource(TestArchive);
  }
  void TearDown() override {
    // The source is reset before the restart, so the next library built reads the resource again
    // and not what this test left in Archive.
    vyk::SetPresetShapeArchiveSource(nullptr);
    Restart();
  }
  // Drops the library and makes the lock anew. Both calls are needed: after the first alone,
  // PresetShapeLibrary raises an assertion. Pointers to the former library or its nodes must not
  // be used afterwards.
  static void Restart() {
    vyk::FinalizeOfficeDrawing();
    vyk::InitializeOfficeDrawing();
  }
  // Asks for the library and returns the message of the failure, or an empty string when it was
  // built. After a success the library stays, so later calls in the same test get that one.
  static std::string BuildError() {
    try {
      PresetShapeLibrary();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
};

TEST(ShapeLibrary, LooksNamesUpExactly) {
  const vyk::TOOShapeLibrary* library = PresetShapeLibrary();
  ASSERT_NE(library, nullptr);
  // A second call hands out the same object.
  EXPECT_EQ(library, PresetShapeLibrary());
  const vyk::THtXMLNode* arrow = library->ShapeNode(u"rightArrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->Tag(), u"rightArrow");
  EXPECT_NE(arrow->NodebyName(u"gdLst"), nullptr);
  EXPECT_NE(arrow->NodebyName(u"pathLst"), nullptr);
  // Near misses: other case, a trailing space, a path, the name of a child element and the tag of
  // the root itself.
  for (const char16_t* name :
       {u"RightArrow", u"", u"rightarrow", u"rightArrow ", u"rightArrow/avLst", u"avLst", u"presetShapeDefinitons"})
    EXPECT_EQ(library->ShapeNode(name), nullptr) << platform::StringToUtf8(name);
}

TEST(ShapeLibrary, HoldsEveryPresetOfTheStandardInItsOrder) {
  const vyk::TOOShapeLibrary* library = PresetShapeLibrary();
  // The root tag is spelled "Definitons", while the archive entry is spelled "Definitions". Both
  // are matched as they stand, so neither may be corrected here.
  EXPECT_EQ(library->FRoot->Tag(), u"presetShapeDefinitons");
  std::vector<std::string> names;
  for (int32_t i = 0; i < library->FRoot->Count(); ++i)
    if (!library->FRoot->GetNode(i)->Tag().empty())
      names.push_back(platform::StringToUtf8(library->FRoot->GetNode(i)->Tag()));
  // Comparing whole vectors catches a missing, extra, repeated or misplaced preset at once.
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kPresetNames), std::end(kPresetNames)));
  // Guards the table above, so that a preset lost from both the table and the library is still
  // noticed.
  ASSERT_EQ(std::size(kPresetNames), 187u);
}

// Every preset renders at 100 by 50, with a fill, a stroke and a text box, into an svg
// element that xmllint reads as well-formed XML.
TEST(ShapeLibrary, EveryPresetRendersWellFormed) {
  const TempDir dir;
  // Collects the quoted paths so that xmllint is started once for all presets, not once for each.
  std::string files;
  for (const char* name : kPresetNames) {
    const vyk::THtXMLNode* node = PresetShapeLibrary()->ShapeNode(U(name));
    ASSERT_NE(node, nullptr) << name;
    // The prefix is empty because the library's elements have none, unlike a document's geometry
    // with its "a:".
    vyk::TOOShape shape(node->Code(), u"");
    String svg;
    int32_t images = 0;
    ASSERT_NO_THROW(shape.AsSVG(svg, {0, 0, 100, 50}, u"#4f81bd", u"#1f3864", u"1px", images, {}, u"", u"", 0)) << name;
    EXPECT_TRUE(svg.starts_with(u"<svg style=\"\" class=\"oo-shape\" shape-type=\"" + U(name) + u"\""));
    EXPECT_NE(svg.find(u"<path "), String::npos) << name;
    EXPECT_NE(svg.find(u"<foreignObject "), String::npos) << name;
    const std::filesystem::path file = dir / (std::string(name) + ".svg");
    WriteFileText(file, platform::StringToUtf8(svg));
    files += " '" + file.string() + "'";
  }
  const std::string out = (dir / "xmllint.txt").string();
  // The error stream follows the output into the file, which is then shown on failure. A shell
  // that can't find xmllint also returns nonzero and fails the test.
  EXPECT_EQ(std::system(("xmllint --noout" + files + " > '" + out + "' 2>&1").c_str()), 0) << ReadFileText(out);
  // A warning can come with exit code 0, so the output must be empty too.
  EXPECT_EQ(ReadFileText(out), "");
}

TEST(ShapeLibrary, WithoutTheLockTheAssertionFails) {
  vyk::FinalizeOfficeDrawing();
  EXPECT_THROW(PresetShapeLibrary(), platform::EAssertionFailed);
  // The tests after this one in the process need the lock again. The check above is an EXPECT, so
  // this line is reached even when it fails.
  vyk::InitializeOfficeDrawing();
  EXPECT_NE(PresetShapeLibrary(), nullptr);
}

TEST_F(ShapeLibraryBuild, TwoThreadsAtOnceGetOneLibraryBuiltOnce) {
  // Each thread counts itself in and waits for the other, so both ask at nearly the same time. The
  // pause in TestArchive then keeps the first build going while the second thread arrives.
  std::atomic<int> ready{0};
  // Each thread writes only its own slot, and the slots are read after the joins, so they need no
  // lock.
  const vyk::TOOShapeLibrary* got[2] = {};
  std::thread threads[2];
  for (int i = 0; i < 2; ++i)
    threads[i] = std::thread([&, i] {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      got[i] = PresetShapeLibrary();
    });
  for (std::thread& t : threads) t.join();
  EXPECT_NE(got[0], nullptr);
  EXPECT_EQ(got[0], got[1]);
  // Equal pointers alone would not show a second build whose result was thrown away; the read
  // count does.
  EXPECT_EQ(Reads, 1);
}

TEST_F(ShapeLibraryBuild, AFailedBuildIsTriedAgain) {
  // The first call makes Reads 1, takes FailuresLeft from 1 to 0 and throws. The second makes
  // Reads 2 and builds. The third returns the built library, and Reads stays 2.
  FailuresLeft = 1;
  EXPECT_EQ(BuildError(), "injected failure");
  // The lock was released on the way out, and the next call builds.
  const vyk::TOOShapeLibrary* library = PresetShapeLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->ShapeNode(u"rightArrow"), nullptr);
  EXPECT_EQ(Reads, 2);
  EXPECT_EQ(PresetShapeLibrary(), library);
  EXPECT_EQ(Reads, 2);
}

TEST_F(ShapeLibraryBuild, TheEntryNameIsComparedWithoutCase) {
  // Holds no rightArrow, so the null lookup below proves that the library came from this archive
  // and not from the resource.
  const std::string xml = "<presetShapeDefinitons><star5/><triangle/></presetShapeDefinitons>";
  for (const char* name : {"presetShapeDefinitions.xml", "PRESETSHAPEDEFINITIONS.XML", "presetshapedefinitions.xml"}) {
    // Without it the library built for the first name would answer for the other two.
    Restart();
    Archive = StoredZip(name, xml);
    ASSERT_EQ(BuildError(), "") << name;
    EXPECT_NE(PresetShapeLibrary()->ShapeNode(u"star5"), nullptr) << name;
    EXPECT_EQ(PresetShapeLibrary()->ShapeNode(u"rightArrow"), nullptr) << name;
  }
}

// The standard's file begins with a byte-order mark; read as ASCII it is text before
// the root element, which the reader skips.
TEST_F(ShapeLibraryBuild, AByteOrderMarkBeforeTheFileIsSkipped) {
  Archive = StoredZip("presetShapeDefinitions.xml",
                      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<presetShapeDefinitons><star5>"
                      "<avLst/></star5></presetShapeDefinitons>");
  ASSERT_EQ(BuildError(), "");
  // The mark and the XML declaration must not end up as the root.
  EXPECT_EQ(PresetShapeLibrary()->FRoot->Tag(), u"presetShapeDefinitons");
  EXPECT_NE(PresetShapeLibrary()->ShapeNode(u"star5"), nullptr);
}

TEST_F(ShapeLibraryBuild, DamagedArchivesRaise) {
  // Error is the whole expected message, or null where only the prefix is fixed and the rest is
  // the zip layer's.
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Error;
  };
  // The damaged copies are made here, while Archive still holds the real resource; the loop below
  // overwrites it.
  std::vector<uint8_t> flipped = Archive;
  // A nonzero mask is certain to change the byte.
  flipped[flipped.size() / 2] ^= 0x55;
  // The first half lacks the end record, which lies at the end of a zip archive.
  std::vector<uint8_t> cut(Archive.begin(), Archive.begin() + Archive.size() / 2);
  std::vector<uint8_t> wrongCrc = StoredZip("presetShapeDefinitions.xml", "<a/>");
  // The central directory's checksum, the one the reader goes by.
  const size_t central = 30 + std::string("presetShapeDefinitions.xml").size() + 4;
  // 0x50 is the first byte of the directory signature, so a change in StoredZip's layout stops the
  // test here instead of spoiling some other byte.
  ASSERT_EQ(wrongCrc[central], 0x50);
  // Byte 76, the lowest of the directory's checksum; the local header keeps the right one.
  wrongCrc[central + 16] ^= 1;
  // The zip layer's own words follow the prefix where it is the one that finds the damage.
  const std::string damaged = "Zip archive PRESETSHAPEDEFINITIONS is damaged: ";
  const TCase cases[] = {
      {"no entry", StoredZip("other.xml", "<a/>"),
       "Zip archive PRESETSHAPEDEFINITIONS holds no entry presetshapedefinitions.xml"},
      {"flipped byte", flipped, nullptr},
      {"cut", cut, nullptr},
      {"wrong checksum", wrongCrc, nullptr},
      // The zip layer reads no bytes as an archive without entries.
      {"empty", {}, "Zip archive PRESETSHAPEDEFINITIONS holds no entry presetshapedefinitions.xml"},
  };
  for (const TCase& c : cases) {
    Restart();
    Archive = c.Bytes;
    try {
      PresetShapeLibrary();
      // Reached only when the damaged archive raised nothing.
      ADD_FAILURE() << c.Name << " built";
    } catch (const vyk::EZDecompressionError& e) {
      const std::string what = e.what();
      if (c.Error) {
        EXPECT_EQ(what, c.Error) << c.Name;
      } else {
        EXPECT_EQ(what.substr(0, damaged.size()), damaged) << c.Name;
        // Some reason must follow the prefix.
        EXPECT_GT(what.size(), damaged.size()) << c.Name;
      }
    } catch (const std::exception& e) {
      // An exception of another type fails its case, but the remaining cases still run.
      ADD_FAILURE() << c.Name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace tests::drawing
