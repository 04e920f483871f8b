// The picture reader of the RTF processor: \pict groups, the shape instance of a
// \shppict, and the picture's HTML in its paragraph.
#include "vyk/htoffice/rtf/RTFPictures.h"

#include <algorithm>
#include <optional>
#include <string>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htoffice/sheets/XLSXShape.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

namespace {

// Answers -1 for anything that is no hex digit, the mark at which AppendPictHex stops.
int HexDigit(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

std::u16string_view Trimmed(std::u16string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

// A negative size becomes 0, which WriteRtfPicture takes as not given.
int64_t ClampExtent(int64_t V) { return std::clamp<int64_t>(V, 0, kRTFMaxPictureExtent); }

// A percentage of 0 means no scaling; 3000 at 50 gives 1500. The product is taken in 64 bits,
// where two 32-bit values cannot overflow.
int64_t Scaled(int64_t V, int32_t Percent) { return Percent != 0 ? V * Percent / 100 : V; }

String Num(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

bool IsWord(const TRTFToken& T, std::u16string_view Word) { return T.Kind == rtkControlWord && T.Text == Word; }

bool IsStar(const TRTFToken& T) { return T.Kind == rtkControlSymbol && T.Text == u"*"; }

// Bare device-independent bits as PNG through the image converter; empty without one
// or when the bits are no DIB that the bitmap reader takes.
THtBytes BareBitsAsPng(const THtBytes& Bits) {
  const auto converter = THtDocumentConverter::ImageConverter();
  if (!converter) return {};
  const std::span<const uint8_t> dib(Bits);
  // A positive height in a DIB header means that the rows run from the bottom up, so the sign is
  // passed on with the bits.
  const auto bitmap = DibToBitmap(dib, DibTrailingPixels(dib), DibHeight(dib) > 0);
  THtBytes png;
  if (!bitmap || !converter->EncodePNG(*bitmap, png)) return {};
  return png;
}

}  // namespace

void AppendPictHex(THtBytes& Bytes, std::u16string_view Text) {
  if (Text.empty()) return;
  const size_t start = Bytes.size();
  const size_t count = Text.size() / 2;
  // The room is made and zeroed before decoding: a bad digit ends the loop, and the bytes from
  // that pair on stay 0 while the length still counts them.
  Bytes.resize(start + count, 0);
  for (size_t i = 0; i < count; ++i) {
    const int hi = HexDigit(Text[2 * i]);
    const int lo = HexDigit(Text[2 * i + 1]);
    if (hi < 0 || lo < 0) break;
    Bytes[start + i] = static_cast<uint8_t>(hi * 16 + lo);
  }
}

void TRTFProcessor::DoPicture() {
  // Only as the group's first word: elsewhere it would take the enclosing group.
  if (FDestName != FTokenizer->FToken.Text) return;
  // The same condition under which ReadRtfPicture skips the group instead of reading it; the two
  // must be changed together.
  const bool skipped = !FDocument->Images || FTextMode;
  ReadRtfPicture();
  // SkipGroup has already taken the closing brace, so the group's state and destination name are
  // popped here. A picture that was read stops before that brace and leaves the popping to whoever
  // handles it.
  if (skipped) {
    PopGroup();
    PopDestName();
  }
}

void TRTFProcessor::DoObjattph() {
  // Plain text takes no markup.
  if (FTextMode) return;
  // Pending text has to enter the paragraph first, or it would end up behind the image.
  FlushText();
  CurrentPara()->Text += u"<img alt=\"\" src=\"_embedded\"/>";
}

void TRTFProcessor::ReadRtfPicture() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  // Deliberately also in text mode: plain text takes no pictures.
  if (!FDocument->Images || FTextMode) {
    SkipGroup();
    return;
  }
  TRTFPicture picture;
  // A bare \pict is read directly. Any other word is a wrapper, searched for a shape instance and
  // a picture group; the first \pict found directly in it ends the search.
  if (t.Text != u"pict") {
    // The shape instance around the picture brings its own properties; inside a shape
    // the shape's own ones come back after it.
    std::optional<TRTFShapeProps> kept;
    if (dynamic_cast<TRTFShapeDestination*>(FDest)) kept = FShapeProps;
    FShapeProps.clear();
    tk.Next();
    while (!tk.FEof) {
      // ReadShapeInstance and ReadPictGroup stop on their closing brace, so a Next follows them;
      // SkipGroup goes past it, so none does.
      if (t.Kind == rtkGroupOpen) {
        tk.Next();
        if (IsStar(t)) tk.Next();
        if (IsWord(t, u"shpinst")) {
          ReadShapeInstance(picture);
          tk.Next();
          continue;
        }
        if (IsWord(t, u"pict")) {
          ReadPictGroup(picture);
          tk.Next();
          break;
        }
        SkipGroup();
        continue;
      }
      if (t.Kind == rtkGroupClose) break;
      if (IsWord(t, u"bin") && t.Param > 0) tk.SkipBinary();
      tk.Next();
    }
    if (kept) FShapeProps = std::move(*kept);
  } else {
    ReadPictGroup(picture);
  }
  WriteRtfPicture(picture);
}

// Starts on the \pict word and stops on the group's closing brace without taking it. Hex text is
// appended to the bytes piece by piece, while \bin data replaces whatever was gathered before.
void TRTFProcessor::ReadPictGroup(TRTFPicture& Picture) {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  while (!tk.FEof) {
    switch (t.Kind) {
      case rtkGroupOpen: {
        tk.Next();
        if (IsWord(t, u"bin") && t.Param >= 0) {
          // Once \bin is read, FCur stands at the first raw byte. It has to be saved before
          // SkipBinary moves it, as the bytes between the two positions are the picture.
          const size_t start = tk.FCur;
          if (tk.SkipBinary()) {
            Picture.Bytes.assign(tk.FData.begin() + static_cast<std::ptrdiff_t>(start),
                                 tk.FData.begin() + static_cast<std::ptrdiff_t>(tk.FCur));
            tk.Next();
          }
        }
        SkipGroup();
        continue;
      }
      case rtkGroupClose:
        return;
      case rtkText:
      case rtkChar:
        AppendPictHex(Picture.Bytes, Trimmed(t.Text));
        break;
      case rtkControlWord: {
        const std::u16string_view w = t.Text;
        if (w == u"bin") {
          const int64_t n = t.Param;
          // The difference is unsigned and would wrap to a huge count if FCur stood past the end,
          // so 0 is used there.
          const size_t available = tk.FCur < tk.FEnd ? tk.FEnd - tk.FCur : 0;
          const size_t start = tk.FCur;
          // A count that fits is taken directly: 100 with 250 bytes left moves FCur by 100. A
          // negative or too large count is left to SkipBinary, and bytes are stored only if it
          // succeeds.
          if (n >= 0 && static_cast<uint64_t>(n) <= available) {
            tk.FCur += static_cast<size_t>(n);
            Picture.Bytes.assign(tk.FData.begin() + static_cast<std::ptrdiff_t>(start),
                                 tk.FData.begin() + static_cast<std::ptrdiff_t>(tk.FCur));
          } else if (tk.SkipBinary()) {
            Picture.Bytes.assign(tk.FData.begin() + static_cast<std::ptrdiff_t>(start),
                                 tk.FData.begin() + static_cast<std::ptrdiff_t>(tk.FCur));
          }
        } else if (w == u"picwgoal") {
          Picture.PicWGoal = Param32();
        } else if (w == u"pichgoal") {
          Picture.PicHGoal = Param32();
        } else if (w == u"picw") {
          Picture.PicW = Param32();
        } else if (w == u"pich") {
          Picture.PicH = Param32();
        } else if (w == u"picscalex") {
          Picture.ScaleX = Param32();
        } else if (w == u"picscaley") {
          Picture.ScaleY = Param32();
        } else if (w == u"emfblip") {
          Picture.Extension = u".emf";
        } else if (w == u"pngblip") {
          Picture.Extension = u".png";
        } else if (w == u"jpegblip") {
          Picture.Extension = u".jpg";
        } else if (w == u"dibitmap" || w == u"wbitmap") {
          Picture.Extension = u".bmp";
          // These bits come without a bitmap file header, so WriteRtfPicture has to turn them into
          // PNG first.
          Picture.BareBits = true;
        } else if (w == u"wmetafile") {
          Picture.Extension = u".wmf";
        }
        break;
      }
      default:
        break;
    }
    tk.Next();
  }
}

// Collects the shape's edges and its \sp properties, and stops on the closing brace of the
// instance without taking it.
void TRTFProcessor::ReadShapeInstance(TRTFPicture& Picture) {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  while (!tk.FEof) {
    if (t.Kind == rtkGroupOpen) {
      tk.Next();
      if (IsStar(t)) tk.Next();
      if (!IsWord(t, u"sp")) {
        SkipGroup();
        continue;
      }
      // Returns on the closing brace of the \sp group; the Next at the foot of the loop steps past
      // it.
      ReadShapeProperty(Picture);
    } else if (t.Kind == rtkGroupClose) {
      return;
    } else if (t.Kind == rtkControlWord) {
      if (t.Text == u"shpleft")
        Picture.ShapeLeft = Param32();
      else if (t.Text == u"shptop")
        Picture.ShapeTop = Param32();
      else if (t.Text == u"shpright")
        Picture.ShapeRight = Param32();
      else if (t.Text == u"shpbottom")
        Picture.ShapeBottom = Param32();
      else if (t.Text == u"bin" && t.Param > 0)
        tk.SkipBinary();
    }
    tk.Next();
  }
}

void TRTFProcessor::ReadShapeProperty(TRTFPicture& Picture) {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  // Outlives the \sn group so that the \sv group after it can be filed under this name; a value
  // that comes before a name is filed under the empty one.
  String name;
  while (!tk.FEof) {
    if (t.Kind == rtkGroupOpen) {
      tk.Next();
      if (IsStar(t)) tk.Next();
      if (IsWord(t, u"sv")) {
        String value = ReadShapeValue(Picture);
        // Once the map is full new names are refused, but a name already in it can still take a
        // new value. This bounds the memory a document can claim.
        if (FShapeProps.size() < kRTFMaxShapeProps || FShapeProps.contains(name)) FShapeProps[name] = std::move(value);
      } else if (IsWord(t, u"sn")) {
        tk.Next();
        name = t.Text;
        // This property is read ahead on the spot: its \sv group is used up here, so it does not
        // reach ReadShapeValue or FShapeProps.
        if (name == u"fBehindDocument") {
          // The name's "}", the value's "{", "\sv" and the value itself.
          for (int i = 0; i < 4 && !tk.FEof; ++i) tk.Next();
          Picture.BehindText = t.Text == u"1";
        }
        // Goes from the name to the group's closing brace; the Next at the foot of the loop then
        // leaves the group.
        tk.Next();
      } else {
        SkipGroup();
        continue;
      }
    } else if (t.Kind == rtkGroupClose) {
      return;
    }
    tk.Next();
  }
}

// Answers the text of a \sv group and stops on its closing brace. A picture held in the value goes
// into Picture instead, just as one from a plain \pict group would.
String TRTFProcessor::ReadShapeValue(TRTFPicture& Picture) {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  String value;
  while (!tk.FEof) {
    if (t.Kind == rtkText) {
      value = t.Text;
    } else if (t.Kind == rtkGroupClose) {
      return value;
    } else if (t.Kind == rtkGroupOpen) {
      tk.Next();
      if (IsStar(t)) tk.Next();
      if (IsWord(t, u"pict")) {
        ReadPictGroup(Picture);
      } else {
        // Taken before SkipGroup, which moves the shared token on: the first token of a nested
        // group stands for its value.
        value = t.Text;
        SkipGroup();
        continue;
      }
    } else if (IsWord(t, u"bin") && t.Param > 0) {
      tk.SkipBinary();
    }
    tk.Next();
  }
  return value;
}

void TRTFProcessor::WriteRtfPicture(TRTFPicture& Picture) {
  // A picture behind the text is dropped, and not stored either.
  if (Picture.Bytes.empty() || Picture.BehindText) return;
  // No format word was read. BareBits is still false, so the bytes go out unconverted.
  if (Picture.Extension.empty()) Picture.Extension = u".bmp";
  // In 64 bits and within the extent limit: a huge goal times a huge scale stays a
  // size a page can hold.
  int64_t wGoal = ClampExtent(Scaled(Picture.PicWGoal, Picture.ScaleX));
  int64_t hGoal = ClampExtent(Scaled(Picture.PicHGoal, Picture.ScaleY));
  int64_t w = ClampExtent(Scaled(Picture.PicW, Picture.ScaleX));
  int64_t h = ClampExtent(Scaled(Picture.PicH, Picture.ScaleY));
  if (w == 0) w = wGoal;
  if (h == 0) h = hGoal;
  const int64_t left = Picture.ShapeLeft, top = Picture.ShapeTop;
  // Without a goal the shape's edges give the size, -1 marking an edge not given: left 1440 and
  // right 4440 make 3000 twips, later 200 pixels. A right edge before the left one clamps to 0, so
  // no size is written.
  if (wGoal == 0 && left != -1 && Picture.ShapeRight != -1) wGoal = ClampExtent(int64_t{Picture.ShapeRight} - left);
  if (hGoal == 0 && top != -1 && Picture.ShapeBottom != -1) hGoal = ClampExtent(int64_t{Picture.ShapeBottom} - top);
  const bool placed = left != -1 && top != -1;
  // Twips become pixels at 15 to one. This has to follow the lines above, because half of the
  // final goal size goes into the position.
  const int64_t x = (left - wGoal / 2) / 15;
  const int64_t y = (top - hGoal / 2) / 15;
  String html;
  // Metafiles are drawn as SVG only when an image converter is set; otherwise they take the other
  // branch like any picture.
  if (THtDocumentConverter::ImageConverter() && (Picture.Extension == u".emf" || Picture.Extension == u".wmf")) {
    String style;
    if (placed) style = u"position:absolute;left: " + Num(x) + u"px; top: " + Num(y) + u"px;";
    // Unlike the goal, a metafile's \picw and \pich are hundredths of a millimetre:
    // drawn at the goal size when there is one.
    const TRect r = wGoal > 0 && hGoal > 0
                        ? TRect{0, 0, static_cast<int32_t>(wGoal / 15), static_cast<int32_t>(hGoal / 15)}
                        : TRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    html = THtEMFImage::EmfBytesToSvg(Picture.Bytes, r, style, false);
    // Nothing has been added to the paragraph yet, so a metafile that cannot be drawn leaves no
    // trace in the text.
    if (html.empty()) return;
  } else {
    if (Picture.BareBits) {
      // Bare bits are no picture a renderer reads: PNG, or nothing.
      Picture.Bytes = BareBitsAsPng(Picture.Bytes);
      if (Picture.Bytes.empty()) return;
    }
    if (FDocument->EmbedImages) {
      // The renderer looks at the bytes; a kind of no known signature stays "bitmap".
      String type = PictureTypeOf(Picture.Bytes);
      if (type.empty() || type == u"emf" || type == u"wmf") type = u"bitmap";
      html = u"<img alt=\"\" src=\"data:image/" + type + u";base64," + HtBase64Encode(Picture.Bytes) + u"\" ";
    } else {
      // Stored before the address is built, since the address ends in the picture's index: the
      // first one gets 0. The bytes are moved away and must not be used after this.
      FDocument->Pictures.push_back(std::move(Picture.Bytes));
      html = u"<img alt=\"\" src=\"" + HtEscapeHTML(FDocument->ImageUrlPrefix) +
             Num(static_cast<int64_t>(FDocument->Pictures.size() - 1)) + u"\"";
    }
    // Both sides are needed: 3000 by 1500 twips are written as 200 by 100. With only one known, no
    // size is given and the picture keeps its own.
    if (wGoal != 0 && hGoal != 0) html += u" width=\"" + Num(wGoal / 15) + u"\" height=\"" + Num(hGoal / 15) + u"\"";
    if (placed) html += u" style=\"position: absolute; left: " + Num(x) + u"px; top: " + Num(y) + u"px;\"";
    html += u"/>";
  }
  // Left until the HTML is certain, so the returns above change nothing; it puts the text read
  // before the picture in front of it.
  FlushText();
  TRTFPara* para = CurrentPara();
  para->Text += html;
  // WriteRtfParagraphs then writes the paragraph without a p element around it, unless it is a
  // list item.
  para->Raw = true;
}

}  // namespace vyk
