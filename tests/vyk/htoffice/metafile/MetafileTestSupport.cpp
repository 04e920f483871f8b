#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/TestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htutils/Digests.h"

namespace tests::metafile {

namespace {

std::string Quoted(const std::filesystem::path& P) { return "'" + P.string() + "'"; }

}  // namespace

std::string Base64(const std::vector<uint8_t>& Bytes) { return platform::StringToUtf8(vyk::HtBase64Encode(Bytes)); }

namespace {

// The Index-th image element's start tag.
std::string ImageTag(const std::string& Svg, size_t Index) {
  size_t at = Svg.find("<image");
  for (size_t i = 0; i < Index && at != std::string::npos; ++i) at = Svg.find("<image", at + 1);
  if (at == std::string::npos) return {};
  return Svg.substr(at, Svg.find('>', at) - at + 1);
}

}  // namespace

std::string ImageAttr(const std::string& Svg, size_t Index, const std::string& Name) {
  const std::string tag = ImageTag(Svg, Index);
  const size_t at = tag.find(" " + Name + "=\"");
  if (at == std::string::npos) return {};
  const size_t start = at + Name.size() + 3;
  return tag.substr(start, tag.find('"', start) - start);
}

std::unique_ptr<vyk::THtBitmapData> Picture(const std::string& Svg, size_t Index) {
  const std::string href = ImageAttr(Svg, Index, "xlink:href");
  const size_t comma = href.find(',');
  if (comma == std::string::npos) return nullptr;
  return vyk::DecodeBitmapData(vyk::HtBase64Decode(platform::Utf8ToString(href.substr(comma + 1))));
}

std::string XmlProblems(const std::string& Svg) {
  TempDir dir;
  WriteFileText(dir / "picture.svg", Svg);
  const std::string command = "xmllint --noout " + Quoted(dir / "picture.svg") + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "xmllint did not start";
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

bool RenderSvg(const std::string& Svg, const std::filesystem::path& Png) {
  const std::filesystem::path source = Png.parent_path() / (Png.stem().string() + ".svg");
  WriteFileText(source, Svg);
  const std::string command = "rsvg-convert -o " + Quoted(Png) + " " + Quoted(source) + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace tests::metafile
