// The start-up without the template scan against fontconfig's own, on the
// configuration and fonts of this machine (the Debian packages scripts/setup.sh
// installs).
#include "platform/text/FontconfigStart.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace platform::text {
namespace {

struct TConfigGone {
  void operator()(FcConfig* C) const { FcConfigDestroy(C); }
};
using TConfig = std::unique_ptr<FcConfig, TConfigGone>;

struct TPatternGone {
  void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternGone>;

std::vector<std::string> FileNames(FcConfig* Config) {
  std::vector<std::string> names;
  FcConfigFileInfoIter iter;
  FcConfigFileInfoIterInit(Config, &iter);
  for (;;) {
    FcChar8* name = nullptr;
    if (!FcConfigFileInfoIterGet(Config, &iter, &name, nullptr, nullptr)) break;
    names.emplace_back(reinterpret_cast<const char*>(name));
    FcStrFree(name);
    if (!FcConfigFileInfoIterNext(Config, &iter)) break;
  }
  return names;
}

std::string Unparsed(FcPattern* P) {
  if (!P) return "(none)";
  FcChar8* text = FcNameUnparse(P);
  std::string out(text ? reinterpret_cast<const char*>(text) : "");
  FcStrFree(text);
  return out;
}

// A request as an application makes it: its pattern substituted, then matched and
// sorted.
struct TAnswers {
  std::string Substituted, Matched;
  std::vector<std::string> Sorted;
};

TAnswers Answer(FcConfig* Config, const char* Request) {
  TAnswers out;
  TPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(Request)));
  FcConfigSubstitute(Config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  out.Substituted = Unparsed(pattern.get());
  FcResult result = FcResultNoMatch;
  TPattern match(FcFontMatch(Config, pattern.get(), &result));
  out.Matched = Unparsed(match.get());
  FcFontSet* sorted = FcFontSort(Config, pattern.get(), FcFalse, nullptr, &result);
  for (int i = 0; sorted && i < sorted->nfont && i < 12; ++i) {
    FcChar8* file = nullptr;
    FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file);
    out.Sorted.emplace_back(file ? reinterpret_cast<const char*>(file) : "");
  }
  if (sorted) FcFontSetDestroy(sorted);
  return out;
}

TEST(FontconfigStart, MakesTheConfigurationFontconfigsOwnStartUpMakes) {
  TConfig ours(LoadFontconfigWithoutTemplateScan());
  ASSERT_TRUE(ours) << "a template of " << kFontconfigTemplateFolder << " may apply something";
  TConfig theirs(FcInitLoadConfigAndFonts());
  ASSERT_TRUE(theirs);

  // The same files loaded, in the same order; fontconfig's own lists the templates it
  // scanned after them, all from the folder named.
  const std::vector<std::string> loaded = FileNames(ours.get()), listed = FileNames(theirs.get());
  ASSERT_LE(loaded.size(), listed.size());
  EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), listed.begin()));
  EXPECT_GT(listed.size(), loaded.size());
  for (size_t i = loaded.size(); i < listed.size(); ++i)
    EXPECT_TRUE(listed[i].starts_with(std::string(kFontconfigTemplateFolder) + "/")) << listed[i];

  EXPECT_EQ(FcConfigGetRescanInterval(ours.get()), FcConfigGetRescanInterval(theirs.get()));
  for (FcSetName set : {FcSetSystem, FcSetApplication}) {
    FcFontSet* a = FcConfigGetFonts(ours.get(), set);
    FcFontSet* b = FcConfigGetFonts(theirs.get(), set);
    ASSERT_EQ(a ? a->nfont : -1, b ? b->nfont : -1);
    for (int i = 0; a && i < a->nfont; ++i) EXPECT_TRUE(FcPatternEqual(a->fonts[i], b->fonts[i])) << i;
  }

  // Requests that the rules of the configuration (aliases, metric stand-ins, language
  // and hinting rules, synthetic styles) answer.
  for (const char* request :
       {"Arial", "Times New Roman:bold", "Courier New:italic", "Calibri", "Cambria:bold:italic", "Segoe UI",
        "Helvetica", "serif", "sans-serif:lang=ja", "monospace:size=7", "SimSun:lang=zh-cn", "MS Gothic:lang=ja",
        "Symbol", "DejaVu Sans:pixelsize=9", "Liberation Serif:weight=50", "emoji", ":lang=ar", ":lang=km",
        "No Such Family:slant=100"}) {
    const TAnswers a = Answer(ours.get(), request), b = Answer(theirs.get(), request);
    EXPECT_EQ(a.Substituted, b.Substituted) << request;
    EXPECT_EQ(a.Matched, b.Matched) << request;
    EXPECT_EQ(a.Sorted, b.Sorted) << request;
  }
}

// A template folder of one file: taken as it is, or refused when the scan of the
// file may apply something.
struct TTemplateCase {
  const char* File;
  const char* Body;  // none for a folder of that name
  bool Taken;
};

TEST(FontconfigStart, RefusesTemplatesTheScanWouldApply) {
  constexpr const char* kHead = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n";
  const TTemplateCase cases[] = {
      {"10-rule.conf",
       "<fontconfig><match><test name=\"family\"><string>x</string></test>"
       "<edit name=\"family\" mode=\"assign\"><string>y</string></edit></match></fontconfig>",
       true},
      {"10-dir.conf", "<fontconfig><dir>/nowhere</dir><cachedir>/nowhere</cachedir><reset-dirs/></fontconfig>", true},
      {"20-include.conf", "<fontconfig><include ignore_missing=\"yes\">other.conf</include></fontconfig>", false},
      {"20-rescan.conf", "<fontconfig><config><rescan><int>5</int></rescan></config></fontconfig>", false},
      {"20-entity.conf", "<!DOCTYPE fontconfig [<!ENTITY e \"x\">]><fontconfig>&e;</fontconfig>", false},
      {"20-folder.conf", nullptr, false},
      // Not among the files the scan reads.
      {"urw-include.conf", "<fontconfig><include>other.conf</include></fontconfig>", true},
      {"30-include.txt", "<fontconfig><include>other.conf</include></fontconfig>", true},
  };
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("fc-templates-" + std::to_string(::getpid()));
  for (const TTemplateCase& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    if (c.Body)
      std::ofstream(root / c.File) << (std::string(c.Body).starts_with("<!") ? "" : kHead) << c.Body;
    else
      std::filesystem::create_directory(root / c.File);
    TConfig config(LoadFontconfigWithoutTemplateScan(root.c_str()));
    EXPECT_EQ(bool(config), c.Taken) << c.File;
  }
  std::filesystem::remove_all(root);
  // No folder: nothing to scan.
  EXPECT_TRUE(TConfig(LoadFontconfigWithoutTemplateScan(root.c_str())));
}

}  // namespace
}  // namespace platform::text
