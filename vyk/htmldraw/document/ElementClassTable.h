// The process-wide element-class table: which element class a tag gets in a document.
// The document module fills it with its rows; other modules register theirs at start-up.
#pragma once

#include <string_view>

#include "vyk/htmlpars/HtNode.h"

namespace vyk {

class TElementClasses;

// The table; nil before the first registration.
TElementClasses* ElementClassTable();
// Tag (any letter case) gets Class; "*" also sets the class of unknown tags, the empty
// tag the class of text nodes. The table is made when missing.
void RegisterElementClass(std::u16string_view Tag, THtNodeClass Class);
// Makes the table when missing, makes TElement its default class and registers the
// document module's rows.
void RegisterDefaultElementClasses();
// Frees the table at shut-down.
void FreeElementClassTable();

// Whether Node's class, or a class it derives from, is named Name. Table and image
// classes are tested this way so that they need not be known where they are asked about.
bool OfClassNamed(const THtNode* Node, const char* Name);
bool ExactlyOfClassNamed(const THtNode* Node, const char* Name);

class TSelfStyles;
// The module's shared sheet stores: elements' style attributes and documents' style
// texts, each parsed once; nil outside start-up and shut-down.
TSelfStyles* SharedSelfStyles();
TSelfStyles* SharedDocStyles();

// Start-up and shut-down of the layout engine's module, counted: only the first start
// and the matching last shut-down do the work.
void InitializeHtmlDraw();
void FinalizeHtmlDraw();

}  // namespace vyk
