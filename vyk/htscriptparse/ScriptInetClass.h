// THtInetClient for host scripts, with the constructor "Create()". Documents never see
// it: a formula read from a document compiles no class at all.
#pragma once

namespace vyk {

class THtScriptParser;

// Scripts may set User and Password but never read them back; the connection and
// request handles (addresses) are not offered.
void HtRegisterInetClient(THtScriptParser& Parser);

}  // namespace vyk
