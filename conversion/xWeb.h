// The conversion services' fallbacks: the ImageMagick and ffmpeg image converter,
// the placeholder writers of the XML family and the result dispatcher, and the
// browser-profile sweep with the module's small start-up services.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// ---- ImageMagick fallback converter (xWebMagick.cpp) ----

// The entry outside conversion components call: source, target, flag.
using TImageMagickProc = bool (*)(std::u16string_view Src, std::u16string_view Dst, bool Flag);
// Published at module start.
extern TImageMagickProc ImageMagickProc;

// The HTML-to-PDF driver's entry: source and target file names, true on success.
// Filled by the driver's start-up; none before.
using THtmlToPdfProc = bool (*)(std::u16string_view Src, std::u16string_view Dst);
extern THtmlToPdfProc HtmlToPdfProc;

bool ImageMagickEntry(std::u16string_view Src, std::u16string_view Dst, bool Flag);
// Runs Try_ImageMagik inside a staging folder of its own, then sweeps.
bool ImageMagickConvert(std::u16string_view Src, std::u16string_view Dst, bool Flag, std::u16string_view MiddleArgs,
                        int32_t MinSize, std::u16string_view PassOnText, std::u16string_view SrcType,
                        bool RotationOrdered, std::u16string_view PreArgs);
bool Try_ImageMagik(std::u16string_view Src, std::u16string_view Dst, bool Flag, std::u16string_view MiddleArgs,
                    int32_t MinSize, std::u16string_view PassOnText, std::u16string_view SrcType,
                    bool RotationOrdered, std::u16string_view PreArgs);
void SweepAndLog();
// tiff, tif, png, jpg, jpeg, bmp, gif, webp, heic, heif, avif; a leading point is
// allowed, case is ignored.
bool IsRasterImageExt(std::u16string_view Ext);

// The ImageMagick program: "magick" on PATH, else "convert"; empty when neither.
String FindMagickExe();
// True only when a probe showed that ImageMagick cannot write the extension.
bool MagickHasNoEncoder(std::u16string_view MagickPath, std::u16string_view Ext);
// The orientation ImageMagick reads from the source's first frame, or empty.
String MagickOrientation(std::u16string_view MagickPath, std::u16string_view Src);
// True when the EPS header's bounding box has no width or no height.
bool EpsBoxDegenerate(std::u16string_view FileName);
// Moves the first frame file a run wrote for Dst ("<name>-<n>.<ext>") onto Dst.
bool AdoptFirstFrame(std::u16string_view Dst, const std::vector<String>& FramesBefore, int32_t MinSize);
// Frame files of the target as they exist now: lower-cased full path, "|", number.
std::vector<String> ListFrameFiles(std::u16string_view Dst);
// Hands the intermediate's ".info" notes on for the source, then deletes both.
void ForwardNoteFile(std::u16string_view Intermediate, std::u16string_view Src);

// ---- ffmpeg decoding of high-precision JPEG (xWebFfmpeg.cpp) ----

// Sample precision of the first start-of-frame marker, or 0.
int JpegSamplePrecision(std::u16string_view FileName);
// Decodes the first frame through ffmpeg into a contrast-stretched 24-bit BMP.
bool FfmpegToBmp(std::u16string_view Src, std::u16string_view BmpFile, int32_t TimeLimitMs);
// ffmpeg: the program folder's, else the ini entry "Ffmpeg"/"App" when set, else
// "ffmpeg" on PATH; empty when none exists.
String FindFfmpegExe();
// The BMP bytes for a 16-bit binary PPM; empty when the PPM is out of limits or flat.
std::vector<uint8_t> PpmToBmp(const std::vector<uint8_t>& Ppm);

// ---- placeholder results of the XML family and the dispatcher (xWebPlaceholders.cpp) ----

// Always false: the by-extension writing is switched off in this program.
bool WriteEmptyResult(std::u16string_view Target, std::u16string_view Msg);
void MakeEmptyXML(std::u16string_view Target, std::u16string_view Msg);
bool MakeEmptySVG(std::u16string_view Target, std::u16string_view Msg);
bool MakeEmptyODF(std::u16string_view Target, std::u16string_view MediaType, std::u16string_view OfficeBody);
bool MakeEmptyODT(std::u16string_view Target, std::u16string_view Msg);
bool MakeEmptyODS(std::u16string_view Target, std::u16string_view Msg);
bool MakeEmptyJSON(std::u16string_view Target, std::u16string_view Msg);
void MakeEmptyZipNote(std::u16string_view Target, std::u16string_view Msg);

// ---- browser-profile sweep and small services (xWebServices.cpp) ----

bool ProfileStillLocked(std::u16string_view Folder);
// Deadline 0: none.
bool DeleteProfileTree(std::u16string_view Folder, uint64_t DeadlineTick);
// 0: no time limit for one HTML-to-PDF conversion.
int32_t PdfTimeLimitMS();
// The profile folders to remove at shut-down (nothing in this program adds any).
void AddBrowserProfile(std::u16string_view Folder);

void InitializeWeb();
void FinalizeWeb();

namespace detail {
// The by-extension writing that WriteEmptyResult does when its switch is on.
void WriteEmptyByExtension(std::u16string_view Target, std::u16string_view Msg);
// Where the program's ini file is; empty restores "<program>.ini".
void SetProgramIniOverride(std::u16string_view FileName);
String ProgramIniFileName();
// The conversion run's time limit; 0 restores 333000 ms.
void SetMagickRunLimitOverride(int32_t Ms);
// Empties the encoder cache.
void ClearEncoderCache();
// The profile sweep that shut-down runs.
void SweepBrowserProfiles();
// Receives every log line ("log") and note ("note") of the converter as well.
using TWebLogHook = void (*)(std::u16string_view Kind, std::u16string_view Text);
void SetWebLogHook(TWebLogHook Hook);
}  // namespace detail

}  // namespace conversion
