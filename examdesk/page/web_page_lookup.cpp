// The operations of WebPage that choose one of several elements by a key:
// links and buttons by key mode, frames, forms and select lists by lookup
// mode.
#include "page/web_page.h"

#include "page/page_call.h"

#include <cctype>
#include <climits>

namespace examdesk {

namespace {

// A key read as an integer the way a user's number is read: leading blanks,
// an optional sign, then digits up to the first other character; a key that
// does not start with a number reads as 0.
int KeyAsInteger(const std::string& key) {
    size_t i = 0;
    while (i < key.size() && std::isspace(static_cast<unsigned char>(key[i]))) ++i;
    bool negative = false;
    if (i < key.size() && (key[i] == '+' || key[i] == '-')) negative = key[i++] == '-';
    long long value = 0;
    for (; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])); ++i) {
        value = value * 10 + (key[i] - '0');
        if (value > INT_MAX) return 0;  // no position is that large
    }
    return static_cast<int>(negative ? -value : value);
}

// a: tag, key, key mode, exact, position.
constexpr char kClickWalk[] = R"JS(
var list = o.getElementsByTagName(a[0]), buttons = a[0] === 'input';
var key = a[1], mode = a[2], exact = a[3], position = a[4], folded = key.toLowerCase(), count = 0;
for (var i = 0, n = list.length; i < n; i++) {
  var x = list.item(i);
  if (!x) continue;
  if (buttons) {
    var type = text(x.type).toLowerCase();
    if (mode === 4 ? type !== 'image' : ['submit', 'button', 'reset', 'image'].indexOf(type) < 0) continue;
  }
  count++;
  var hit;
  if (mode === 2) {
    hit = count === position;
  } else {
    var t = text(mode === 3 ? (buttons ? x.value : x.innerText) : (buttons ? x.src : x.href));
    hit = exact ? t === key : t.toLowerCase().indexOf(folded) >= 0;
  }
  if (hit) {
    try { x.click(); } catch (e) {}
    return true;
  }
}
return false;
)JS";

// The shared end of the look-ups: `list`, `nameOf`, `idOf` and `fold` are
// set by the script before it. a: key, lookup mode, position.
constexpr char kLookupWalk[] = R"JS(
var mode = a[1], key = fold(a[0]);
for (var i = 0, n = list.length; i < n; i++) {
  var x = list[i], hit = false;
  try {
    hit = mode === 2 ? i + 1 === a[2] : fold(text(mode === 0 ? nameOf(x) : idOf(x))) === key;
  } catch (e) {}
  if (hit) return ref(x);
}
return null;
)JS";

constexpr char kFrames[] = R"JS(
var list = o.defaultView.frames;
// A frame's element is reachable even when its page comes from elsewhere.
function elementOf(w) {
  var all = o.querySelectorAll('iframe, frame, object');
  for (var j = 0; j < all.length; j++) if (all[j].contentWindow === w) return all[j];
  return null;
}
function nameOf(w) {
  try { return w.name; } catch (e) { var el = elementOf(w); return el ? el.getAttribute('name') : ''; }
}
function idOf(w) { var el = elementOf(w); return el ? el.id : ''; }
function fold(s) { return s.toLowerCase(); }
)JS";

// Attributes rather than properties: a control named "name" or "id" would
// hide the form's own.
constexpr char kForms[] = R"JS(
var list = o.forms;
function nameOf(f) { return f.getAttribute('name'); }
function idOf(f) { return f.getAttribute('id'); }
function fold(s) { return s; }
)JS";

constexpr char kSelects[] = R"JS(
var list = o.body ? o.body.getElementsByTagName('select') : [];
function nameOf(s) { return s.name; }
function idOf(s) { return s.id; }
function fold(s) { return s.toLowerCase(); }
)JS";

bool IsLookupMode(int mode) { return mode >= WebPage::kLookupByName && mode <= WebPage::kLookupByPosition; }

PageObject LookUp(const PageObject& document, const char* kind, const std::string& key, int mode) {
    if (!IsLookupMode(mode)) return {};
    const int position = mode == WebPage::kLookupByPosition ? KeyAsInteger(key) : 0;
    return PageCall::Object(document, std::string(kind) + kLookupWalk, {key, mode, position});
}

}  // namespace

bool WebPage::ClickLink(const std::string& key, int key_mode, bool exact) const {
    return Click("a", key, key_mode, exact);
}

bool WebPage::ClickButton(const std::string& key, int key_mode, bool exact) const {
    return Click("input", key, key_mode, exact);
}

bool WebPage::Click(const char* tag, const std::string& key, int key_mode, bool exact) const {
    if (key_mode == kKeyById || key_mode == kKeyByName) {
        const PageObject element = ElementByNameOrId(key, key_mode == kKeyById ? 0 : 1);
        if (element.IsEmpty()) return false;
        PageCall::Run(element, "o.click(); return true;");
        return true;
    }
    if (key_mode != kKeyByPosition && key_mode != kKeyByText && key_mode != kKeyByAddress) return false;
    const int position = key_mode == kKeyByPosition ? KeyAsInteger(key) : 0;
    return PageCall::Logical(document_, kClickWalk, {std::string(tag), key, key_mode, exact, position});
}

PageObject WebPage::Frame(const std::string& key, int lookup_mode) const {
    return LookUp(document_, kFrames, key, lookup_mode);
}

PageObject WebPage::Form(const std::string& key, int lookup_mode) const {
    return LookUp(document_, kForms, key, lookup_mode);
}

bool WebPage::SubmitForm(const std::string& key, int lookup_mode) const {
    const PageObject form = Form(key, lookup_mode);
    if (form.IsEmpty()) return false;
    // The prototype's submit: a control named "submit" hides the form's own.
    return PageCall::Logical(form, "HTMLFormElement.prototype.submit.call(o); return true;");
}

SelectList WebPage::SelectListByKey(const std::string& key, int lookup_mode) const {
    SelectList list;
    const PageObject element = LookUp(document_, kSelects, key, lookup_mode);
    if (!element.IsEmpty()) list.Bind(element);
    return list;
}

}  // namespace examdesk
