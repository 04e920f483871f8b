// The ordered start-up and shut-down list. No module does work in a static
// constructor: each one that sets itself up offers Initialize/Finalize functions,
// and the program (or a test environment) runs them here in a fixed order.
#pragma once

#include <span>
#include <vector>

namespace platform {

// Ranks follow the program's start-up order: conversion services first, then the
// document library, the PDF export engine, and the front end's base services last.
enum class StartupRank : int {
  // conversion services
  StringAndFileRoutines = 100,
  TempStaging = 110,
  PlaceholderWriters = 120,
  PageRanges = 130,
  ItemContainers = 140,
  PdfEngineBridge = 150,
  // document library
  LibraryUtilities = 200,
  Markup = 210,
  Canvas = 220,
  Css = 230,
  Xml = 240,
  FormControls = 250,
  Document = 260,
  Tables = 270,
  DrawingBackEnds = 280,
  Svg = 290,
  ImageConverter = 300,
  Fonts = 310,
  Markdown = 320,
  PdfObjectWriter = 330,
  HttpClient = 340,
  ScriptEngine = 350,
  OfficeReaders = 360,
  // PDF export engine
  ScriptFontLadder = 400,
  PdfWriter = 410,
  ExportGlue = 420,
  // late services and the front end
  XmlParser = 500,
  HtmlToPdfDriver = 510,
  ConversionFallbacks = 520,
  FileUtilities = 530,
  ComLoader = 540,
  SettingsStore = 550,
  FrontEnd = 560,
};

struct StartupUnit {
  StartupRank rank;
  const char* name;
  void (*initialize)();  // may be null
  void (*finalize)();    // may be null
};

class StartupList {
 public:
  void Add(std::span<const StartupUnit> units);
  // Runs every unit's initialisation once, by rank (units of one rank in the order
  // added). When one throws, the units already started are finalised in reverse and
  // the exception passes on.
  void Initialize();
  // Finalises the started units in reverse order; safe to call twice.
  void Finalize();

 private:
  std::vector<StartupUnit> FUnits;
  std::vector<StartupUnit> FStarted;
  bool FDone = false;
};

}  // namespace platform
