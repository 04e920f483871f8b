// fontconfig's start-up without the scan of its templates. fontconfig 2.14's own
// (FcInit) loads the configuration and then reads every template it ships, the
// [0-9]*.conf files of its template folder that the configuration did not load, only
// to list them (fc-conflist): a third of its work, three milliseconds of every
// conversion. Reading a template that way applies nothing of it but a <rescan>
// interval and the rules before an <include>, so the configuration is the same
// without the scan while no such template holds either.
#pragma once

struct _FcConfig;

namespace platform::text {

// The folder of the templates Debian's fontconfig ships.
inline constexpr const char* kFontconfigTemplateFolder = "/usr/share/fontconfig/conf.avail";

// The configuration fontconfig's own start-up makes, fonts built, made without the
// scan of the templates in TemplateFolder; the caller owns it. None when it could
// differ from fontconfig's own: another version of fontconfig, a system root or a
// debug setting, a configuration fontconfig would replace with its fallback, or a
// template left unloaded that may apply something.
_FcConfig* LoadFontconfigWithoutTemplateScan(const char* TemplateFolder = kFontconfigTemplateFolder);

}  // namespace platform::text
