// TPPTXDocument: a PowerPoint presentation (an OOXML package). It reads the presentation
// part, the theme, the table styles, the masters, the layouts and the slides in
// presentation order, chains each slide to its layout and each layout to its master,
// and gives the slide size, the table of contents and the media of the package.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/drawing/PictureVariants.h"
#include "vyk/htoffice/ooxml/OODocument.h"

namespace vyk {

class TPPTXSlide;

class TPPTXDocument : public TOODocument {
  HT_OFFICE_DOCUMENT_CLASS(TPPTXDocument)

 public:
  static constexpr bool kServesPicturesByName = true;
  static constexpr bool kPartsArePages = true;
  // Without a usable p:sldSz.
  static constexpr int32_t kDefaultSlideWidth = 1024;
  static constexpr int32_t kDefaultSlideHeight = 768;
  // The slide sizes DrawingML allows (1 to 56 inches), in EMU.
  static constexpr int64_t kMinSlideEmu = 914400;
  static constexpr int64_t kMaxSlideEmu = 51206400;

  TPPTXDocument();
  ~TPPTXDocument() override;

  // Masters in the order of the master list, layouts as first used, slides in
  // presentation order (members in this order, so slides go first).
  std::vector<std::unique_ptr<TPPTXSlide>> Masters;
  std::vector<std::unique_ptr<TPPTXSlide>> Layouts;
  std::vector<std::unique_ptr<TPPTXSlide>> Slides;
  int32_t FirstSlideNumber = 1;
  // The slide whose HTML is being built; not owned.
  TPPTXSlide* CurrentSlide = nullptr;
  // CSS pixels; 0 x 0 for a presentation without slide or master list.
  int32_t SlideWidth = kDefaultSlideWidth;
  int32_t SlideHeight = kDefaultSlideHeight;

  String GetHTML() override;
  int32_t GetPartCount() override;
  TOfficeObject* GetPart(int32_t Index) override;
  int32_t SlideCount() const { return static_cast<int32_t>(Slides.size()); }
  TPPTXSlide* GetSlide(int32_t Index) const;
  // A picture by the name the HTML gave it: a variant with its effects applied, else
  // the file of ppt/media of that name.
  THtBytes GetImage(const String& Name) override;
  String GetStyles() override;
  // The pictures drawn with effects, by name (see PictureVariantName).
  TPictureVariants PictureVariants;

  // A part for the relationship Relationship, read from "ppt/" + Folder, appended to List.
  TPPTXSlide* AddPart(std::vector<std::unique_ptr<TPPTXSlide>>& List, const THtXMLNode* Relationship,
                      const String& Folder);
  static TPPTXSlide* FindPart(const std::vector<std::unique_ptr<TPPTXSlide>>& List, const String& FileName);
  // A picture target of a part ("../media/image1.png"): its bytes when embedded pictures
  // are wanted or it is a metafile, and its kind "EMF", "WMF" or "PNG".
  void ReadMedia(const String& Target, THtBytes& Bytes, String& Kind);
  // The package path of a picture target, relative to ppt/ ("media/image1.png"); empty
  // for one that climbs out of the package's folders or starts at its root.
  static String MediaPath(const String& Target);
  // The stored bytes of a picture target, embedded pictures wanted or not.
  THtBytes MediaBytes(const String& Target);
  // The name of a picture target drawn with Effect ("transparent-ffffff"): its path
  // inside ppt/, "~" and the effect. The same target and effect give the same name.
  static String PictureVariantName(const String& Target, const String& Effect);
  // The base64 text of a picture target's stored bytes, encoded on its first use: a
  // picture of the master or a layout repeats on every slide.
  const String& MediaBase64(const String& Target, const THtBytes& Bytes) const;

 protected:
  void ParseDocument() override;

 private:
  void ReadPresentation();
  // The presentation relationship of that id; none for an outside target.
  const THtXMLNode* PresentationRelation(const String& Id) const;
  void ReadSlideSize(const THtXMLNode* Presentation);
  void ReadSlide(const THtXMLNode* Relationship);
  // The slide's layout, read on its first use, and the layout's master.
  void ReadSlideChain(TPPTXSlide* Slide);
  void BuildToc();

  bool HtmlBuilt = false;
  mutable std::unordered_map<String, String> FMediaBase64;
};

class TPPTXConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
