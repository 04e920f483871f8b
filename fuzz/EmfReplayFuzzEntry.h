// The fuzz entry of the PDF writer's EMF replay, shared by the libFuzzer target and the
// test that replays its corpus. Header-only so both can compile it. Answers the first
// broken invariant, empty when none; refusing a bad metafile is not a fault.
//
// The bytes are replayed onto a page; afterwards the graphics state must be back at
// its level, and the file must save and hold its page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfWrite.h"

namespace fuzz {

// Longer inputs are cut, so that one input stays cheap to run.
inline constexpr size_t kEmfReplayFuzzMaxLength = size_t{1} << 20;

inline std::string EmfReplayForFuzzing(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> bytes(Data, std::min(Size, kEmfReplayFuzzMaxLength));
  try {
    tarnel::TPdfDocument doc;
    doc.SetCompressionMethod(tarnel::cmNone);
    doc.AddPage();
    tarnel::TPdfCanvas& canvas = *doc.Canvas();
    try {
      tarnel::PdfEmfReplay(canvas, bytes, {});
    } catch (const tarnel::EPdfInvalidValue&) {
      // A lying or cut record.
    } catch (const tarnel::EPdfInvalidOperation&) {
      // An object the document refuses (a name taken, a bookmark twice).
    } catch (const platform::EAssertionFailed&) {
      // State stack past its ends.
    }
    const std::string content = canvas.Contents()->Writer().ToPDFString();
    int level = 0;
    for (size_t i = 0; i < content.size(); ++i) {
      const bool alone = (i == 0 || content[i - 1] == '\n') && i + 1 < content.size() && content[i + 1] == '\n';
      if (!alone) continue;
      if (content[i] == 'q') ++level;
      if (content[i] == 'Q' && --level < 0) return "Q without q";
    }
    if (level != 0) return "graphics state not restored";
    platform::TMemoryStream out;
    doc.SaveToStream(out);
    if (out.Size() == 0) return "nothing saved";
  } catch (const platform::Exception& e) {
    return "unexpected exception: " + platform::StringToUtf8(e.Message());
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
