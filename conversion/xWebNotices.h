// Notes and notices about results. A note goes to the note file ("!Info.txt"), a
// notice about a target file to the notice sink. Notices can be queued and handed
// out at shut-down, and then only for targets that were not produced after all, so
// that a conversion that succeeded by another route leaves no misleading notice.
#pragma once

#include <vector>

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// One queued notice.
struct TDeferredWebInfo {
  String Dest;  // target file name
  String Msg;   // notice text
};
using TDeferredWebInfoArray = std::vector<TDeferredWebInfo>;

// The note outlet; this program keeps no note file, so the note is dropped.
void WriteInfoNote(std::u16string_view Text, std::u16string_view NoteFileName);
// The notice outlet: hands the notice to the installed sink, if any. This program
// installs none.
void DeliverAppInfo(std::u16string_view Text, std::u16string_view Target);

// Receives delivered notices. Called outside every lock of this module.
using TNoticeSink = void (*)(std::u16string_view Text, std::u16string_view Target);
// Installs a sink (null for none); answers the one it replaces.
TNoticeSink SetNoticeSink(TNoticeSink Sink);

// Queues a notice about a target, once per target (any case) and text. With
// ZV_NO_DEFERREDNOAPPINFO=1 the notice is delivered at once instead. Any thread.
void DeferNotice(std::u16string_view Text, std::u16string_view Target);
// Empties the queue and delivers, in queue order, the notices still wanted.
void FlushDeferredNotices();

// True when the target was not produced.
bool NoticeStillWanted(std::u16string_view Target);
// True when the target holds more than 100 bytes, or a sibling of it holds the result.
bool ResultProduced(std::u16string_view Target);
// True when a sibling form of the target holds the result: a complete zip of the
// same name, or the other one of .doc/.docx, .xls/.xlsx, .htm/.html.
bool ResultUnderSiblingName(std::u16string_view Target);

// Shut-down of the module: hands out the queued notices and empties the queue.
void FinalizeWebNotices();

}  // namespace conversion
