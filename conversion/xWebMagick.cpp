// The ImageMagick fallback converter.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include "base/Tokens.h"
#include "base/xFileUtil.h"
#include "base/xWinExec.h"
#include "conversion/NeutralNameFolder.h"
#include "conversion/TempStageSweep.h"
#include "conversion/xWeb.h"
#include "conversion/xWebCommandLine.h"
#include "conversion/xWebInternal.h"
#include "conversion/xWebNotices.h"
#include "platform/process/Process.h"
#include "platform/rtl/IniFile.h"

namespace conversion {

TImageMagickProc ImageMagickProc = nullptr;
THtmlToPdfProc HtmlToPdfProc = nullptr;

namespace {

using platform::StringToUtf8;
using platform::Utf8ToString;

constexpr int32_t kRunLimitMs = 333000;
constexpr int32_t kOrientationLimitMs = 8000;
constexpr int32_t kEncoderProbeLimitMs = 5000;
constexpr int64_t kEmfDensityThreshold = 1048576;
constexpr int64_t kPhotoCdMinSize = 255;
constexpr size_t kEpsHeadBytes = 16384;

constexpr std::u16string_view kRawTypes[] = {u"cr3", u"cr2", u"crw", u"dng", u"nef", u"nrw", u"arw",
                                             u"sr2", u"srf", u"srw", u"orf", u"raf", u"rw2", u"rwl",
                                             u"pef", u"x3f", u"3fr", u"erf", u"kdc", u"mrw", u"dcr"};
constexpr std::u16string_view kOrientations[] = {u"Undefined",  u"TopLeft",  u"TopRight",
                                                 u"BottomRight", u"BottomLeft", u"LeftTop",
                                                 u"RightTop",   u"RightBottom", u"LeftBottom"};
constexpr std::u16string_view kRasterExts[] = {u"tiff", u"tif",  u"png",  u"jpg",  u"jpeg", u"bmp",
                                               u"gif",  u"webp", u"heic", u"heif", u"avif"};

std::atomic<int32_t> gRunLimitOverride{0};
String gIniOverride;
std::mutex gIniOverrideLock;

// The encoder cache: "<magick>|<ext>" lower-cased -> 1 can write, 0 cannot.
std::mutex& EncoderLock() {
  static std::mutex lock;
  return lock;
}
std::map<String, int>* gEncoderCache = nullptr;  // guarded by EncoderLock()

String AsciiLower(std::u16string_view text) {
  String result(text);
  for (char16_t& c : result)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return result;
}

String AsciiUpper(std::u16string_view text) {
  String result(text);
  for (char16_t& c : result)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return result;
}

bool InList(std::u16string_view value, std::span<const std::u16string_view> list) {
  return std::any_of(list.begin(), list.end(), [&](std::u16string_view item) { return base::TextEquals(value, item); });
}

// The folder part of a path, with its trailing "/"; "./" for a bare name.
String FolderOf(std::u16string_view path) {
  size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return u"./";
  return String(path.substr(0, slash + 1));
}

String Decimal(int64_t value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return platform::AsciiToString(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

struct FrameFile {
  String Path;
  uint64_t Number;
};

// Files "<name>-<digits>.<ext>" beside Dst, in listing order.
std::vector<FrameFile> FrameFiles(std::u16string_view Dst) {
  std::vector<FrameFile> frames;
  const String folder = FolderOf(Dst);
  const String base = base::FileNameNoExt(Dst, false);
  const String name = base::ExtractFileNameAny(Dst);
  const String ext = name.size() > base.size() ? name.substr(base.size()) : String();  // with its point
  DIR* dir = opendir(StringToUtf8(folder).c_str());
  if (dir == nullptr) return frames;
  while (dirent* entry = readdir(dir)) {
    const String candidate = Utf8ToString(entry->d_name);
    if (candidate.size() < base.size() + 2 + ext.size()) continue;
    if (!base::TextEquals(std::u16string_view(candidate).substr(0, base.size()), base)) continue;
    if (candidate[base.size()] != u'-') continue;
    if (!base::TextEquals(std::u16string_view(candidate).substr(candidate.size() - ext.size()), ext)) continue;
    std::u16string_view digits =
        std::u16string_view(candidate).substr(base.size() + 1, candidate.size() - ext.size() - base.size() - 1);
    if (digits.empty() || digits.size() > 18) continue;
    uint64_t number = 0;
    bool ok = true;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') {
        ok = false;
        break;
      }
      number = number * 10 + static_cast<uint64_t>(c - u'0');
    }
    if (!ok) continue;
    struct stat st;
    const String path = folder + candidate;
    if (stat(StringToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    frames.push_back({path, number});
  }
  closedir(dir);
  return frames;
}

// The ImageMagick tool that answers "identify" questions: "magick identify" with
// ImageMagick 7, the identify program beside convert (or on PATH) with version 6.
bool IdentifyTool(std::u16string_view magickPath, String& program, std::vector<String>& lead) {
  const String name = AsciiLower(base::ExtractFileNameAny(magickPath));
  if (name.starts_with(u"magick")) {
    program = String(magickPath);
    lead = {u"identify"};
    return true;
  }
  const String sibling = FolderOf(magickPath) + u"identify";
  if (detail::IsExecutableFile(sibling)) {
    program = sibling;
    return true;
  }
  const std::string found = platform::process::FindProgram("identify");
  if (found.empty()) return false;
  program = Utf8ToString(found);
  return true;
}

// magick.exe of the Part: the ini entry when it names a program, else the search
// result, which is written back.
String ResolveMagick() {
  const String iniName = detail::ProgramIniFileName();
  platform::IniFile ini;
  try {
    ini = platform::IniFile(std::filesystem::path(StringToUtf8(iniName)));
  } catch (...) {
  }
  String app = ini.ReadString(u"Magick", u"App");
  if (!app.empty() && !detail::IsExecutableFile(app)) app.clear();
  if (app.empty()) {
    app = FindMagickExe();
    if (!app.empty()) {
      try {
        ini.WriteString(u"Magick", u"App", app);
        ini.UpdateFile();
      } catch (...) {
      }
    }
  }
  if (app.empty() || !detail::IsExecutableFile(app)) return {};
  return app;
}

void Append(std::vector<String>& to, const std::vector<String>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

namespace detail {

bool IsExecutableFile(std::u16string_view path) {
  if (path.empty()) return false;
  struct stat st;
  const std::string p = StringToUtf8(path);
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

int64_t FileBytes(std::u16string_view path) {
  struct stat st;
  if (path.empty() || stat(StringToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

void SetProgramIniOverride(std::u16string_view FileName) {
  std::lock_guard guard(gIniOverrideLock);
  gIniOverride = String(FileName);
}

String ProgramIniFileName() {
  {
    std::lock_guard guard(gIniOverrideLock);
    if (!gIniOverride.empty()) return gIniOverride;
  }
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  exe.replace_extension(".ini");
  return Utf8ToString(exe.string());
}

void SetMagickRunLimitOverride(int32_t Ms) { gRunLimitOverride.store(Ms); }

void ClearEncoderCache() {
  std::lock_guard guard(EncoderLock());
  delete gEncoderCache;
  gEncoderCache = nullptr;
}

}  // namespace detail

bool ImageMagickEntry(std::u16string_view Src, std::u16string_view Dst, bool Flag) {
  return ImageMagickConvert(Src, Dst, Flag, u"", 255, u"", u"", false, u"");
}

bool ImageMagickConvert(std::u16string_view Src, std::u16string_view Dst, bool Flag, std::u16string_view MiddleArgs,
                        int32_t MinSize, std::u16string_view PassOnText, std::u16string_view SrcType,
                        bool RotationOrdered, std::u16string_view PreArgs) {
  const String saved = BeginMagickStage();
  bool result;
  try {
    result = Try_ImageMagik(Src, Dst, Flag, MiddleArgs, MinSize, PassOnText, SrcType, RotationOrdered, PreArgs);
  } catch (...) {
    EndMagickStage(saved);
    throw;
  }
  EndMagickStage(saved);
  SweepAndLog();
  return result;
}

void SweepAndLog() {
  uint32_t checked = 0, deleted = 0, kept = 0;
  if (SweepMagickTemp(checked, deleted, kept) && checked > 0)
    detail::WebLog(u"ImageMagick temp sweep: checked " + Decimal(checked) + u", deleted " + Decimal(deleted) +
                   u", kept " + Decimal(kept));
}

bool IsRasterImageExt(std::u16string_view Ext) {
  if (!Ext.empty() && Ext[0] == u'.') Ext.remove_prefix(1);
  return InList(Ext, kRasterExts);
}

String FindMagickExe() {
  // Deliberately "magick" first: ImageMagick 7 installs it, version 6 (Debian's)
  // only "convert".
  for (const char* name : {"magick", "convert"}) {
    std::string found = platform::process::FindProgram(name);
    if (!found.empty()) return Utf8ToString(found);
  }
  return {};
}

bool MagickHasNoEncoder(std::u16string_view MagickPath, std::u16string_view Ext) {
  // Deliberately no probe for an extension of other characters: it names no format,
  // and the tool would read a pattern or a frame selector in the probe's name.
  if (!Ext.empty() && !IsNeutralExtension(Ext)) return true;
  const String key = AsciiLower(String(MagickPath) + u"|" + String(Ext));
  {
    std::lock_guard guard(EncoderLock());
    if (gEncoderCache != nullptr) {
      auto it = gEncoderCache->find(key);
      if (it != gEncoderCache->end()) return it->second == 0;
    }
  }
  const base::ScopedTempBaseName reserved;
  const String folder = reserved.Name() + u"_probe";
  int value = -1;  // inconclusive
  if (mkdir(StringToUtf8(folder).c_str(), 0700) == 0) {
    try {
      const String probe = folder + u"/probe." + String(Ext);
      const int32_t code = RunProgram(MagickPath, {u"-size", u"16x16", u"xc:white", MagickFileArg(probe)},
                                      kEncoderProbeLimitMs, nullptr, MagickTmpDirEnvEntry());
      if (detail::FileBytes(probe) > 0) {
        value = 1;
      } else if (code != 0 && code != base::kStillActive && code != base::kExitCodeUnknown &&
                 !base::TextEquals(Ext, u"png")) {
        const String control = folder + u"/control.png";
        RunProgram(MagickPath, {u"-size", u"16x16", u"xc:white", MagickFileArg(control)}, kEncoderProbeLimitMs,
                   nullptr, MagickTmpDirEnvEntry());
        if (detail::FileBytes(control) > 0) value = 0;  // ImageMagick works, the extension does not
      }
    } catch (...) {
      base::DeleteDirTree(folder, true, true);
      throw;
    }
    base::DeleteDirTree(folder, true, true);
  }
  if (value < 0) return false;
  std::lock_guard guard(EncoderLock());
  if (gEncoderCache == nullptr) gEncoderCache = new std::map<String, int>;
  gEncoderCache->emplace(key, value);
  return value == 0;
}

String MagickOrientation(std::u16string_view MagickPath, std::u16string_view Src) {
  String program;
  std::vector<String> args;
  if (!IdentifyTool(MagickPath, program, args)) return {};
  Append(args, {u"-ping", u"-format", u"%[orientation]\\n", MagickFileArg(Src) + u"[0]"});
  std::vector<String> lines;
  RunProgram(program, args, kOrientationLimitMs, &lines, MagickTmpDirEnvEntry());
  for (const String& line : lines) {
    const std::u16string_view trimmed = detail::TrimBlanks(std::u16string_view(line));
    for (std::u16string_view name : kOrientations)
      if (base::TextEquals(trimmed, name)) return String(name);
  }
  return {};
}

bool EpsBoxDegenerate(std::u16string_view FileName) {
  std::vector<uint8_t> head;
  try {
    head = base::ReadFileBytes(FileName, static_cast<int64_t>(kEpsHeadBytes));
  } catch (...) {
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  constexpr std::string_view kKey = "%%BoundingBox:";
  const size_t at = text.find(kKey);
  if (at == std::string_view::npos) return false;
  std::string_view box = text.substr(at + kKey.size());
  box = box.substr(0, box.find_first_of("\r\n"));
  const std::string trimmed(detail::TrimBlanks(box));
  if (trimmed.empty() || trimmed[0] == '(') return false;
  double values[4];
  int count = 0;
  size_t pos = 0;
  while (count < 4 && pos < trimmed.size()) {
    const size_t start = trimmed.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    size_t end = trimmed.find_first_of(" \t", start);
    if (end == std::string::npos) end = trimmed.size();
    const char* first = trimmed.data() + start;
    const char* last = trimmed.data() + end;
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, last, values[count]);
    if (ec != std::errc() || p != last) return false;
    ++count;
    pos = end;
  }
  if (count < 4) return false;
  return values[2] - values[0] <= 0 || values[3] - values[1] <= 0;
}

std::vector<String> ListFrameFiles(std::u16string_view Dst) {
  std::vector<String> keys;
  for (const FrameFile& f : FrameFiles(Dst)) keys.push_back(AsciiLower(f.Path) + u"|" + Decimal(static_cast<int64_t>(f.Number)));
  return keys;
}

bool AdoptFirstFrame(std::u16string_view Dst, const std::vector<String>& FramesBefore, int32_t MinSize) {
  std::vector<FrameFile> fresh;
  for (FrameFile& f : FrameFiles(Dst)) {
    const String key = AsciiLower(f.Path) + u"|" + Decimal(static_cast<int64_t>(f.Number));
    if (std::find(FramesBefore.begin(), FramesBefore.end(), key) == FramesBefore.end()) fresh.push_back(std::move(f));
  }
  if (fresh.empty()) return false;
  size_t first = 0;
  for (size_t i = 1; i < fresh.size(); ++i)
    if (fresh[i].Number < fresh[first].Number) first = i;
  if (detail::FileBytes(fresh[first].Path) <= MinSize) return false;
  const std::string target = StringToUtf8(Dst);
  unlink(target.c_str());
  if (rename(StringToUtf8(fresh[first].Path).c_str(), target.c_str()) != 0) return false;
  for (size_t i = 0; i < fresh.size(); ++i)
    if (i != first) unlink(StringToUtf8(fresh[i].Path).c_str());
  return detail::FileBytes(Dst) > MinSize;
}

void ForwardNoteFile(std::u16string_view Intermediate, std::u16string_view Src) {
  const String info = base::FileNameNoExt(Intermediate, true) + u".info";
  if (detail::FileBytes(info) >= 0) {
    std::vector<uint8_t> bytes;
    try {
      bytes = base::ReadFileBytes(info);
    } catch (...) {
    }
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);  // a byte-order mark is no part of the first line
    const String text = Utf8ToString(raw);
    std::vector<String> lines;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find_first_of(u"\r\n", start);
      if (end == String::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
      start = end + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::u16string_view trimmed = detail::TrimBlanks(std::u16string_view(lines[i]));
      if (i == 0 && base::TextEquals(trimmed, u"Try Image Magick")) continue;
      if (!trimmed.empty()) DeliverAppInfo(lines[i], Src);
    }
    unlink(StringToUtf8(info).c_str());
  }
  if (detail::FileBytes(Intermediate) >= 0) unlink(StringToUtf8(Intermediate).c_str());
}

bool Try_ImageMagik(std::u16string_view Src, std::u16string_view Dst, bool Flag, std::u16string_view MiddleArgs,
                    int32_t MinSize, std::u16string_view PassOnText, std::u16string_view SrcType,
                    bool RotationOrdered, std::u16string_view PreArgs) {
  // 1. The program.
  const String magick = ResolveMagick();
  if (magick.empty()) return false;

  // 2. Output spec. The "JPEG:" coder is ours to choose; the tool writes a name of
  // ours (below), which moves onto Dst afterwards.
  const String dstExt = base::FileExtLower(Dst);
  const bool jfif = dstExt == u"jfif" || dstExt == u"jif";
  const String probeExt = jfif ? String(u"jpg") : dstExt;

  // 3. Encoder check.
  if (MagickHasNoEncoder(magick, probeExt)) {
    detail::WebLog(u"Try_ImageMagik: " + magick + u" has no encoder for " + dstExt + u" - skipped");
    detail::WebNote(u"Skip Image Magick: no encoder for " + AsciiUpper(dstExt) + u" - " + String(Src));
    return false;
  }

  // 4. Source type.
  const String srcType = SrcType.empty() ? base::FileExtLower(Src) : AsciiLower(SrcType);

  // The tool sees neither Src nor Dst: the source comes in under a fixed name in the
  // run's staging folder (a private one when there is none), the result goes out
  // under another.
  NeutralNameFolder work(CurrentMagickStageDir());
  const String input = work.Bring(Src, u"source");
  if (input.empty()) {
    detail::WebLog(u"Try_ImageMagik: the source cannot be staged for the run - " + String(Src));
    return false;
  }
  const String output = work.Name(u"result", dstExt);
  const String outputSpec = jfif ? u"JPEG:" + MagickFileArg(output) : MagickFileArg(output);

  // 5. Camera RAW orientation.
  std::vector<String> orientation;
  if (InList(srcType, kRawTypes)) {
    orientation = {u"-auto-orient"};
    if (RotationOrdered) {
      orientation.clear();
      detail::WebLog(u"Try_ImageMagik: camera RAW ." + srcType + u" - rotation was ordered by the caller, no " +
                     u"-auto-orient" + u" - " + String(Src));
    } else {
      String turn = MagickOrientation(magick, input);
      if (turn == u"Undefined" || turn == u"TopLeft") {
        orientation.clear();
        detail::WebLog(u"Try_ImageMagik: camera RAW ." + srcType + u" has no turn to apply (" + turn + u") - " +
                       String(Src));
      } else {
        if (turn.empty()) turn = u"unknown";
        detail::WebLog(u"Try_ImageMagik: -auto-orient (camera RAW ." + srcType + u", orientation " + turn + u") - " +
                       String(Src));
        detail::WebNote(u"Image Magick -auto-orient: camera RAW ." + srcType + u", orientation " + turn + u" - " +
                        String(Src));
      }
    }
  }

  // 6. EPS without a box.
  if (srcType == u"eps" && EpsBoxDegenerate(Src)) return false;

  // 7. Arguments, one list entry each; caller option text is split as the runner
  // would split it, file names are single arguments.
  const bool tiff = dstExt == u"tiff" || dstExt == u"tif";
  std::vector<String> lead;
  if (srcType == u"emf" && detail::FileBytes(Src) > kEmfDensityThreshold) lead = {u"-density", u"300"};
  Append(lead, SplitCallerArgs(PreArgs));
  String inputSpec = MagickFileArg(input);
  if (srcType == u"heif" || srcType == u"hif") inputSpec += u"[0]";
  const std::vector<String> middle = SplitCallerArgs(MiddleArgs);
  std::vector<String> args;
  if (srcType == u"webp" || srcType == u"heic") {
    args = {MagickFileArg(input) + u"[0]"};
    Append(args, middle);
    if (tiff) Append(args, {u"-compress", u"LZW"});
    Append(args, orientation);
  } else {
    args = lead;
    args.push_back(inputSpec);
    Append(args, middle);
    Append(args, orientation);
    if (tiff) Append(args, {u"-compress", u"LZW"});
  }
  args.push_back(outputSpec);

  // 8. Animated JPEG XL writes numbered frames; know the ones already there.
  const bool listFrames = srcType == u"jxl";
  std::vector<String> framesBefore;
  if (listFrames) framesBefore = ListFrameFiles(output);

  // 9. Run.
  const int32_t overrideMs = gRunLimitOverride.load();
  const int32_t limit = overrideMs > 0 ? overrideMs : kRunLimitMs;
  int32_t code;
  if (srcType == u"pcd") {
    code = 0;
    for (int image = 5; image >= 1; --image) {
      code = RunProgram(magick, {MagickFileArg(input) + u"[" + Decimal(image) + u"]", outputSpec}, limit, nullptr,
                        MagickTmpDirEnvEntry());
      if (detail::FileBytes(output) >= kPhotoCdMinSize) break;
    }
  } else {
    code = RunProgram(magick, args, limit, nullptr, MagickTmpDirEnvEntry());
  }

  // 10. Measure.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  bool result = detail::FileBytes(output) > MinSize;

  // 11. A run killed at the time limit leaves no partial result. Deliberately also
  // when the partial file is too small to count: it is never moved onto Dst.
  if (code == base::kStillActive) {
    if (result) {
      const String text = u"Try_ImageMagik: " + base::ExtractFileNameAny(magick) + u" exceeded the " + u"333" +
                          u" s limit and was terminated - partial output discarded: " + String(Dst);
      detail::WebLog(text);
      detail::WebNote(text);
    }
    unlink(StringToUtf8(output).c_str());
    result = false;
  }

  // 12. Animated source: the first frame stands for the picture.
  bool adopted = false;
  if (listFrames && !result && code != base::kStillActive && AdoptFirstFrame(output, framesBefore, MinSize)) {
    result = adopted = true;
  }

  // What the tool wrote goes onto Dst, also when it is too small to count.
  if (detail::FileBytes(output) >= 0 && !MoveFileOnto(output, Dst)) result = false;
  if (result) result = detail::FileBytes(Dst) > MinSize;
  if (adopted && result) {
    const String text = u"Animated source: the first frame was converted (" + AsciiUpper(dstExt) +
                        u" holds a single picture)";
    detail::WebLog(u"Try_ImageMagik: " + text + u" - " + String(Dst));
    detail::WebNote(text + u" - " + String(Src));
  }

  // 13. More than 8 bits per sample: ffmpeg decodes, ImageMagick converts the BMP.
  if (!result && JpegSamplePrecision(Src) > 8) {
    const String bmp = base::TempFileWithExt(u"bmp");
    try {
      if (FfmpegToBmp(Src, bmp, kRunLimitMs))
        result = ImageMagickConvert(bmp, Dst, Flag, MiddleArgs, MinSize, PassOnText, u"", false, u"");
    } catch (...) {
      ForwardNoteFile(bmp, Src);
      throw;
    }
    ForwardNoteFile(bmp, Src);
  }
  return result;
}

}  // namespace conversion
