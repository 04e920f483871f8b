// How the links of a help-file topic are rewritten so that they lead back into the
// converters ("doc?name=<help file>\<topic>"), and the path arithmetic that keeps every
// link inside the help file: a link that would climb out of it, or that names an
// absolute file, is not a link any more.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Link resolved against the folder of the topic Topic (both inside the help file,
// "/"-separated, a leading "/" meaning the help file's root): "." and empty segments
// dropped, ".." taken back. False when it climbs above the root, or when it has a
// scheme, a drive or a backslash-rooted name.
bool ResolveTopicPath(std::u16string_view Topic, std::u16string_view Link, String& Path);

enum class TCHMLinkKind {
  clPlain,     // written as text: it would reach outside the help file
  clUnchanged, // an anchor, mail or web link (its ending changed as any other)
  clOtherFile, // "doc?name=" into another help file beside this one
  clTopic,     // "doc?name=" into this help file; Target is the topic it names
};

struct TCHMLink {
  TCHMLinkKind Kind = TCHMLinkKind::clPlain;
  String Href;    // the rewritten link
  String Target;  // clTopic: the resolved topic path, without its fragment
};

// The rewritten form of Href found in topic Topic of the help file ChmFileName.
TCHMLink RewriteCHMLink(std::u16string_view Href, std::u16string_view Topic, const String& ChmFileName);

// A name with a leading backslash or slash taken off, resolved against the topic's
// folder; empty when it leaves the help file.
String CHMResourcePath(std::u16string_view Topic, std::u16string_view Name);

}  // namespace vyk
