#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/TestSupport.h"

namespace tests::metafile {

namespace {

std::string Quoted(const std::filesystem::path& P) { return "'" + P.string() + "'"; }

}  // namespace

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
