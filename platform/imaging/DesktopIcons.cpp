/*
 * Finds the PNG file that shows a file extension's icon by reading the desktop's text databases on
 * each call; no result is kept between calls. An extension becomes a MIME type through the globs2
 * files, the type becomes a list of icon names from specific to generic, and the names are looked
 * up in a chain of icon themes. The list of data folders is passed down through these steps and
 * searched in order. Missing files and malformed lines are passed over, so a sparse installation
 * gives a fallback type or an empty path, not an error.
 */
#include "platform/imaging/DesktopIcons.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace platform::imaging {

namespace {

namespace fs = std::filesystem;

// The database's and the themes' text files are small; a larger one is not read.
constexpr std::uintmax_t kMaxDataFileBytes = 8 * 1024 * 1024;
// Themes followed through Inherits, hicolor included.
constexpr size_t kMaxThemes = 16;

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; }

std::string Lower(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = LowerAscii(c);
  return r;
}

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t' || S.front() == '\r')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r')) S.remove_suffix(1);
  return S;
}

// Empty parts are kept and there is at least one part: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty part. The parts point into S, so the text behind it must outlive them.
std::vector<std::string_view> Split(std::string_view S, char Separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = S.find(Separator, start);
    parts.push_back(S.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// The file's lines; none when it is missing or too large.
std::vector<std::string> Lines(const fs::path& File) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(File, ec);
  if (ec || size > kMaxDataFileBytes) return {};
  std::ifstream in(File, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return lines;
}

// "key:value" lines (the icons, generic-icons files): the first value of each key wins,
// as the earlier data folder does.
std::map<std::string, std::string> ColonPairs(const std::vector<std::string>& DataDirs, const char* Name) {
  std::map<std::string, std::string> pairs;
  for (const std::string& dir : DataDirs)
    for (const std::string& line : Lines(fs::path(dir) / "mime" / Name)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      pairs.emplace(line.substr(0, colon), std::string(Trim(std::string_view(line).substr(colon + 1))));
    }
  return pairs;
}

bool HasWildcard(std::string_view S) { return S.find_first_of("*?[") != std::string_view::npos; }

// An icon name is a file name's stem: never a path.
bool SafeIconName(std::string_view Name) {
  return !Name.empty() && Name.find('/') == std::string_view::npos && Name.find("..") == std::string_view::npos &&
         Name.find('\0') == std::string_view::npos;
}

// The whole trimmed text has to be a number that fits an int: "48" gives 48, while "", "48px" and
// "99999999999" give Default.
int Number(std::string_view S, int Default) {
  int n = Default;
  S = Trim(S);
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), n);
  return ec == std::errc() && end == S.data() + S.size() ? n : Default;
}

enum class TDirType { Fixed, Scalable, Threshold };

// One folder of a theme, from its section of index.theme. Path is relative to the theme's folder.
// MinSize and MaxSize count for Scalable folders and for the distance of Threshold folders.
struct TIconDir {
  std::string Path;
  int Size = 0, MinSize = 0, MaxSize = 0, Threshold = 2, Scale = 1;
  TDirType Type = TDirType::Threshold;
};

struct TTheme {
  std::string Name;
  std::vector<std::string> Inherits;
  std::vector<TIconDir> Dirs;
};

// The theme's index.theme from the first data folder that has one.
bool ReadTheme(const std::string& Name, const std::vector<std::string>& DataDirs, TTheme& Theme) {
  if (!SafeIconName(Name)) return false;
  for (const std::string& dir : DataDirs) {
    const std::vector<std::string> lines = Lines(fs::path(dir) / "icons" / Name / "index.theme");
    // An absent, oversized or empty file sends the search on to the next data folder. The first
    // file with lines decides alone: nothing is merged from later folders.
    if (lines.empty()) continue;
    Theme.Name = Name;
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string section;
    for (const std::string& raw : lines) {
      const std::string_view line = Trim(raw);
      if (line.empty() || line[0] == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        // For "[48x48/mimetypes]" the section is "48x48/mimetypes", the same text that the
        // Directories list uses.
        section = std::string(line.substr(1, line.size() - 2));
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      sections[section].emplace(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
    }
    const auto& head = sections["Icon Theme"];
    const auto value = [](const std::map<std::string, std::string>& S, const char* Key) {
      const auto it = S.find(Key);
      return it == S.end() ? std::string() : it->second;
    };
    const std::string inherits = value(head, "Inherits"), directories = value(head, "Directories");
    for (std::string_view parent : Split(inherits, ','))
      if (!Trim(parent).empty()) Theme.Inherits.emplace_back(Trim(parent));
    for (std::string_view sub : Split(directories, ',')) {
      sub = Trim(sub);
      if (sub.empty() || sub.find("..") != std::string_view::npos) continue;
      const auto it = sections.find(std::string(sub));
      if (it == sections.end()) continue;
      TIconDir d;
      d.Path = std::string(sub);
      d.Size = Number(value(it->second, "Size"), 0);
      // MinSize and MaxSize fall back to Size, so a Scalable folder that gives only Size=48 takes
      // 48 alone.
      d.MinSize = Number(value(it->second, "MinSize"), d.Size);
      d.MaxSize = Number(value(it->second, "MaxSize"), d.Size);
      d.Threshold = Number(value(it->second, "Threshold"), 2);
      d.Scale = Number(value(it->second, "Scale"), 1);
      const std::string type = value(it->second, "Type");
      d.Type = type == "Fixed" ? TDirType::Fixed : type == "Scalable" ? TDirType::Scalable : TDirType::Threshold;
      if (d.Size > 0) Theme.Dirs.push_back(std::move(d));
    }
    return true;
  }
  return false;
}

// Whether the folder counts as an exact fit. With Size 32 and Threshold 2, a Threshold folder
// takes requests from 30 to 34.
bool MatchesSize(const TIconDir& D, int Size) {
  switch (D.Type) {
    case TDirType::Fixed: return D.Size == Size;
    case TDirType::Scalable: return D.MinSize <= Size && Size <= D.MaxSize;
    case TDirType::Threshold: return D.Size - D.Threshold <= Size && Size <= D.Size + D.Threshold;
  }
  return false;
}

// How far off the folder is, 0 for whatever MatchesSize accepts. Outside a Threshold folder's
// range the distance runs from MinSize or MaxSize, which equal Size unless the theme says
// otherwise: a 48 pixel folder with Threshold 2 asked for 32 answers 48 - 32 = 16.
int SizeDistance(const TIconDir& D, int Size) {
  switch (D.Type) {
    case TDirType::Fixed: return std::abs(D.Size - Size);
    case TDirType::Scalable:
      if (Size < D.MinSize) return D.MinSize - Size;
      if (Size > D.MaxSize) return Size - D.MaxSize;
      return 0;
    case TDirType::Threshold:
      if (Size < D.Size - D.Threshold) return D.MinSize - Size;
      if (Size > D.Size + D.Threshold) return Size - D.MaxSize;
      return 0;
  }
  return 0;
}

// The theme's PNG file of Name: from a folder of the exact size, else the nearest.
std::string LookupIcon(const TTheme& Theme, const std::string& Name, int Size, const std::vector<std::string>& DataDirs) {
  const auto fileIn = [&](const TIconDir& D) -> std::string {
    for (const std::string& dir : DataDirs) {
      const fs::path file = fs::path(dir) / "icons" / Theme.Name / D.Path / (Name + ".png");
      std::error_code ec;
      if (fs::is_regular_file(file, ec)) return file.string();
    }
    return {};
  };
  // The first pass takes the first exact fit that really has the file, in the theme's order.
  // Folders with a Scale other than 1 are skipped in both passes.
  for (const TIconDir& d : Theme.Dirs)
    if (d.Scale == 1 && MatchesSize(d, Size))
      if (std::string f = fileIn(d); !f.empty()) return f;
  std::string best;
  int bestDistance = 0;
  for (const TIconDir& d : Theme.Dirs) {
    if (d.Scale != 1) continue;
    const int distance = SizeDistance(d, Size);
    // Tested before the disk is touched. On equal distance the earlier folder stays: asked for 32
    // with fixed folders of 24 and 40, both 8 away, the one listed first wins.
    if (!best.empty() && distance >= bestDistance) continue;
    if (std::string f = fileIn(d); !f.empty()) {
      best = std::move(f);
      bestDistance = distance;
    }
  }
  return best;
}

// The themes searched, in order: the desktop's, the ones it inherits (depth first), and
// hicolor last.
std::vector<TTheme> ThemeChain(const std::vector<std::string>& DataDirs) {
  std::vector<TTheme> chain;
  std::set<std::string> seen;
  std::vector<std::string> pending{kDesktopIconTheme};
  while (!pending.empty() && chain.size() < kMaxThemes) {
    const std::string name = pending.back();
    pending.pop_back();
    // hicolor is held back here, wherever a theme inherits it, to be appended once at the end. The
    // seen set ends loops of themes that inherit one another.
    if (name == "hicolor" || !seen.insert(name).second) continue;
    TTheme theme;
    if (!ReadTheme(name, DataDirs, theme)) continue;
    // Pushed in reverse because pending is a stack: for Inherits=A,B the top is A, and A's own
    // parents are then searched before B.
    for (auto it = theme.Inherits.rbegin(); it != theme.Inherits.rend(); ++it) pending.push_back(*it);
    chain.push_back(std::move(theme));
  }
  TTheme hicolor;
  if (ReadTheme("hicolor", DataDirs, hicolor)) chain.push_back(std::move(hicolor));
  return chain;
}

}  // namespace

std::vector<std::string> DesktopDataDirs() {
  std::vector<std::string> dirs;
  // A variable set to an empty text counts as unset. The user's folder goes first, so it is
  // searched before the system's; with neither XDG_DATA_HOME nor HOME there is no user folder.
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home) {
    dirs.emplace_back(home);
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dirs.push_back(std::string(h) + "/.local/share");
  }
  const char* data = std::getenv("XDG_DATA_DIRS");
  for (std::string_view d : Split(data && *data ? data : "/usr/local/share:/usr/share", ':'))
    if (!d.empty()) dirs.emplace_back(d);
  return dirs;
}

// Matches the made-up name "file.Ext" against each glob, so a compound extension works: "tar.gz"
// fits both *.gz and *.tar.gz, and at equal weight the longer glob wins.
std::string MimeTypeOfExtension(std::string_view Ext, const std::vector<std::string>& DataDirs) {
  while (!Ext.empty() && Ext.front() == '.') Ext.remove_prefix(1);
  const std::string fallback = "application/octet-stream";
  if (Ext.empty()) return fallback;
  const std::string name = "file." + std::string(Ext);
  const std::string lowerName = Lower(name);
  std::string best;
  int bestWeight = -1;
  size_t bestLength = 0;
  for (const std::string& dir : DataDirs)
    for (const std::string& line : Lines(fs::path(dir) / "mime" / "globs2")) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string_view> f = Split(line, ':');
      if (f.size() < 3) continue;
      const int weight = Number(f[0], 50);
      const std::string_view glob = f[2];
      const bool caseSensitive = f.size() > 3 && f[3].find("cs") != std::string_view::npos;
      const std::string_view subject = caseSensitive ? std::string_view(name) : std::string_view(lowerName);
      const std::string pattern = caseSensitive ? std::string(glob) : Lower(glob);
      bool matches = false;
      // Two kinds of pattern are understood: a leading * with plain text after it, compared as a
      // suffix, and a name without wildcards, compared whole. Other globs do not match.
      if (pattern.size() > 1 && pattern[0] == '*' && !HasWildcard(std::string_view(pattern).substr(1)))
        matches = subject.size() >= pattern.size() - 1 && subject.ends_with(std::string_view(pattern).substr(1));
      else if (!HasWildcard(pattern))
        matches = subject == pattern;
      if (!matches) continue;
      // A full tie keeps the earlier entry, so the first data folder's answer stands.
      if (weight > bestWeight || (weight == bestWeight && glob.size() > bestLength)) {
        best = std::string(f[1]);
        bestWeight = weight;
        bestLength = glob.size();
      }
    }
  return best.empty() ? fallback : best;
}

std::vector<std::string> IconNamesOfMimeType(const std::string& MimeType, const std::vector<std::string>& DataDirs) {
  std::string type = MimeType;
  for (const std::string& dir : DataDirs)
    for (const std::string& line : Lines(fs::path(dir) / "mime" / "aliases")) {
      const size_t space = line.find(' ');
      if (space != std::string::npos && line.compare(0, space, MimeType) == 0) {
        type = std::string(Trim(std::string_view(line).substr(space + 1)));
        break;
      }
    }
  std::vector<std::string> names;
  // A name added twice keeps its first, more specific place. For image/png with no database
  // entries the list is image-png, image-x-generic, application-x-generic.
  const auto add = [&](std::string Name) {
    if (SafeIconName(Name) && std::find(names.begin(), names.end(), Name) == names.end()) names.push_back(std::move(Name));
  };
  const std::map<std::string, std::string> icons = ColonPairs(DataDirs, "icons");
  if (const auto it = icons.find(type); it != icons.end()) add(it->second);
  std::string dashed = type;
  std::replace(dashed.begin(), dashed.end(), '/', '-');
  add(dashed);
  const std::map<std::string, std::string> generic = ColonPairs(DataDirs, "generic-icons");
  if (const auto it = generic.find(type); it != generic.end()) add(it->second);
  if (const size_t slash = type.find('/'); slash != std::string::npos) add(type.substr(0, slash) + "-x-generic");
  add("application-x-generic");
  return names;
}

// Names lead and themes follow: a specific name found only in hicolor beats a generic name that
// the first theme has.
std::string FindIconFile(const std::vector<std::string>& Names, int Size, const std::vector<std::string>& DataDirs) {
  const std::vector<TTheme> chain = ThemeChain(DataDirs);
  for (const std::string& name : Names) {
    if (!SafeIconName(name)) continue;
    for (const TTheme& theme : chain)
      if (std::string file = LookupIcon(theme, name, Size, DataDirs); !file.empty()) return file;
  }
  return {};
}

std::string FileTypeIconFile(std::string_view Ext, bool Small) {
  const std::vector<std::string> dirs = DesktopDataDirs();
  return FindIconFile(IconNamesOfMimeType(MimeTypeOfExtension(Ext, dirs), dirs), Small ? kSmallShellIcon : kLargeShellIcon,
                      dirs);
}

}  // namespace platform::imaging
