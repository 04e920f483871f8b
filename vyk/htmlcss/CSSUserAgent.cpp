/*
 * Holds the two built-in style texts and the process-wide sheets parsed from them. The user-agent
 * sheet is built lazily: the first request parses its text under a lock and publishes the pointer,
 * and later requests read that pointer without locking. The default sheet is instead made by an
 * explicit create call, and its getter only hands out whatever pointer is there. One free function
 * deletes both and resets the pointers, so either sheet can be built again afterwards. Callers get
 * plain pointers that they do not own and that die with that call.
 */
#include "vyk/htmlcss/CSSUserAgent.h"

#include <atomic>
#include <mutex>

#include "vyk/htmlcss/CSSStyleSheet.h"

namespace vyk {

namespace {

// Serialises building the user-agent sheet and freeing both sheets; reading a sheet that is
// already published does not take it.
std::mutex UserAgentLock;
// Null until the sheet is fully parsed, so a non-null value always means a finished sheet.
std::atomic<TCSSStyleSheet*> UserAgentSheet{nullptr};
// A plain pointer, read and created without the lock: creation has to be over before other threads
// ask for it.
TCSSStyleSheet* DefaultSheet = nullptr;

}  // namespace

// Rule by rule; "_body" and "apadding-bottom" are deliberate: they keep the body margin
// and that padding out of the defaults. Unlike the submit button alone, reset and plain
// input buttons are padded alike, as browsers draw the three.
const std::u16string_view UserAgentStyleText = uR"css(:link { color: blue; text-decoration: underline; cursor: pointer }
html, address, blockquote,  body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, datapacket, article, aside, details, figcaption, footer, header, main, nav, section, summary { display: block }
li              { display: list-item; min-height: 1em }
body {line-height: normal; contenteditable: true}
head, style, datalist, meta, link            { display: none }
table           { display: table; text-indent: 0; border-spacing: 2px; box-sizing: border-box; }
tr              { display: table-row; padding: 0px!important }
thead           { display: table-row-group }
tbody           { display: table-row-group }
tfoot           { display: table-row-group }
col             { display: table-column }
colgroup        { display: table-column-group }
td, th          { display: table-cell; background-color: inherit  }
caption         { display: block; text-align: center }
th              { font-weight: bold;  }
_body            { margin: 8px }
h1              { font-size: 2em; margin-top: .67em; margin-bottom: .67em }
h2              { font-size: 1.5em; margin: .75em 0 }
h3              { font-size: 1.17em; margin: .83em 0 }
h4, p, blockquote, ul,  fieldset, form,  ol, dl, dir,  menu            { margin-top: 1em; margin-bottom: 1em; }
blockquote      { padding-left: 40px; margin-right: 40px; }
blockquote[type=cite] { padding-left: 16px; padding-right: 16px; border-left:  solid blue thin; margin-left: 0; margin-right: 0; }
h5              { font-size: .83em; margin: 1.5em 0 }
h6              { font-size: .67em; margin: 1.67em 0 }
h1, h2, h3, h4,  h5, h6, b, strong          { font-weight: bold }
i, cite, em, var, address    { font-style: italic }
pre, tt, code, kbd, samp       { font-family: monospace }
pre             { white-space: pre }
textarea, input, select   { display: inline-block; margin: 0 2 0 2; box-sizing: border-box }
input, select, button { font: 13.3333px Arial; line-height: normal }
input[type=submit], input[type=reset], input[type=button] {padding: 3px 3px;}
input[type=hidden] {display: none}
input[type=radio] {appearance: radio}
big             { font-size: larger }
small, sub, sup { font-size: smaller }
sub             { vertical-align: sub }
sup             { vertical-align: super }
thead, tbody,  tfoot,table     { vertical-align: middle }
td, th, tr      { vertical-align: inherit }
s, strike, del  { text-decoration: line-through }
hr              { color: gray; border-top: 1px solid gray; border-bottom: 0.5px solid silver; apadding-bottom: -1px; margin-top: 8px; margin-bottom: 8px; }
ol, ul, dir, menu, dd        { padding-left: 40px }
ol              { list-style-type: decimal }
ol ul, ul ol, ul ul, ol ol    { margin-top: 0; margin-bottom: 0 }
ul              {list-style-type: disc }
ul ul           {list-style-type: circle }
ul ul ul        {list-style-type: square }
ol[type=a s]      {list-style-type: lower-alpha}
ol[type=A s]      {list-style-type: upper-alpha}
ol[type=i s]      {list-style-type: lower-roman}
ol[type=I s]      {list-style-type: upper-roman}
u, ins          { text-decoration: underline }
option          {display: none}
center          { text-align: center }
img, image, iframe, svg {display: inline-block}
fieldset        { margin: 10px 2px 5px 2px; padding: 0.55em 0.625em 0.75em; border: solid #aaa 1px; position: relative;}
legend          {display: inline-block; position: absolute; left: 20px; top: 0px; transform: translate(0, -60%)}
legend[align='right'] {left: auto; right: 20px;}
control, video  {display: inline-block}
xbody {display: block; }
foreignobject { display: block; white-space: normal; position: absolute; }
desc, title     {display: none}
table[align=left] {float: left}
table[align=right] {float: right}
img[align=left] {float: left}
img[align=right] {float: right}
q:before {content: open-quote}
q:after {content: close-quote}
nobr {white-space: nowrap}
mark {background: yellow; color: black}
button {display: inline-block; background: linear-gradient(to bottom, btnhighlight, btnface); color: btntext; border-radius: 2px; padding: 3px 6px 3px 6px; margin: 0px 5px; border: solid btnshadow 1px;  }
button:hover {opacity: 0.7; background: linear-gradient(to bottom, btnhighlight, btnhighlight 10%, highlight 60%, btnhighlight 100%); }
button:active {background: highlight }
button[disabled]{background: #eee; color: gray;pointer-events: none}
metadata {display: none}
xtemplate {word-break: break-all;}
table[border=0] {border: none}
svg {fill-opacity: 1; stroke-opacity: 1; fill: black}
g, rect, line, path, polygon, polyline, ellipse, circle, text, tspan, image {transform-origin: 0, 0}
.footnote {font-size: 9pt; margin-left: 0.5em;  }
.footnote:before {counter-increment: footnote; content: counters(footnote, ' '); display: none}
.footnote:after {display: inline-block; content: counters(footnote, ' '); vertical-align: super; cursor: pointer; padding: 2px; border-radius: 2px}
.footnote:after:hover {background-color: lightblue}
abbr[title], acronym[title] {text-decoration: underline; text-decoration-style: dotted;}
summary:before {content:\25B8;}
details:checked summary:before {content: \25BE;}
noframes {display:none}
input, textarea, select, button { word-spacing: normal }
)css";

// In a cell whose only child is a paragraph, both of the first two rules match, so the 1em margins
// that the user-agent text gives p vanish above and below. The table rule sets inherited
// properties such as font-size and text-align, so a table does not take them from the text around
// it.
const std::u16string_view DefaultStyleText =
    u"td > p:first-child, th > p:first-child {margin-top: 0px} td > p:last-child, th > p:last-child  "
    u"{margin-bottom: 0px} table {padding:0 !important; text-align: start; line-height: normal; font-size: "
    u"medium; font-weight: normal;} body > p:first-child {margin-top: 0px} ";

// The acquire load pairs with the release store below: a thread that sees the pointer also sees
// everything Parse wrote.
TCSSStyleSheet* UserAgentStyleSheet() {
  if (TCSSStyleSheet* sheet = UserAgentSheet.load(std::memory_order_acquire)) return sheet;
  // Conversions may style their first documents in several threads at once.
  std::lock_guard<std::mutex> guard(UserAgentLock);
  // Checked again because another thread may have built the sheet while this one waited: if A and
  // B both find null and A gets the lock first, B finds A's sheet here. Without this check B would
  // parse a second one and overwrite the pointer, leaking the first. Relaxed order is enough, as
  // the mutex already orders the two threads.
  if (TCSSStyleSheet* sheet = UserAgentSheet.load(std::memory_order_relaxed)) return sheet;
  auto* sheet = new TCSSStyleSheet();
  // The counter and the flag are set before Parse, so they are in place while the rules are read.
  sheet->SelectorCounter = 0;
  sheet->UserAgent = true;
  sheet->Parse(String(UserAgentStyleText), 0, false);
  // Comes last on purpose: stored any earlier, the pointer would let the lock-free path return a
  // half-parsed sheet.
  UserAgentSheet.store(sheet, std::memory_order_release);
  return sheet;
}

// Null before CreateDefaultStyleSheet and after FreeUserAgentStyleSheets; unlike the user-agent
// getter it never builds.
TCSSStyleSheet* DefaultStyleSheet() { return DefaultSheet; }

void CreateDefaultStyleSheet() {
  // A repeated call keeps the existing sheet, so pointers already handed out stay valid.
  if (DefaultSheet) return;
  DefaultSheet = new TCSSStyleSheet();
  DefaultSheet->SelectorCounter = 100;
  DefaultSheet->Parse(String(DefaultStyleText), 0, false);
}

// The lock keeps out a thread that is building, but not one still using a pointer it got earlier,
// so call this only when no styling is running.
void FreeUserAgentStyleSheets() {
  std::lock_guard<std::mutex> guard(UserAgentLock);
  // The exchange clears the pointer before the delete runs; if no sheet was ever built, it deletes
  // null, which does nothing.
  delete UserAgentSheet.exchange(nullptr);
  delete DefaultSheet;
  // Without this reset, CreateDefaultStyleSheet would take the freed sheet for a live one, and a
  // second free would delete it twice.
  DefaultSheet = nullptr;
}

}  // namespace vyk
