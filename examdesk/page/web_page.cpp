/*
 * Implements WebPage's operations as PageCall bodies run on document_, which PageWriter's Attach
 * set, or on an element the caller passes. Every outside value (keys, HTML, scripts, addresses)
 * travels as an argument a[i], never inside the body text, and objects found come back through
 * ref, so callers keep their own references.
 */
#include "page/web_page.h"

#include "page/browser_windows.h"
#include "page/page_call.h"
#include "page/page_connection.h"
#include "platform/shell_open.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace examdesk {

namespace {

// A path or address in the file system's encoding; one that names an
// existing local file becomes a file URL, anything else stays as it is.
QString AddressText(const std::string& address) {
    // The bytes are decoded as a local file name, not as GBK: "exam.html" existing in the working
    // directory becomes an absolute, percent-encoded file URL, while a web address names no file
    // and stays unchanged.
    const QString text = QFile::decodeName(QByteArray::fromStdString(address));
    const QFileInfo file(text);
    if (text.isEmpty() || !file.exists()) return text;
    return QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
}

bool IsJavaScript(const std::string& language) {
    // Latin-1 decoding plus lower-casing makes the match ignore case: "JScript" passes, while the
    // default "VBScript" and an empty name do not.
    const QString name = QString::fromLatin1(language.data(), static_cast<qsizetype>(language.size())).toLower();
    return name == QLatin1String("javascript") || name == QLatin1String("jscript") ||
           name == QLatin1String("ecmascript");
}

}  // namespace

// The two exact kinds read documentElement; any other is found by member, so "title" and "TITLE"
// both read document.title, and an unknown kind or an object member gives "" instead of an error.
std::string WebPage::PageText(const std::string& kind) const {
    return PageCall::Text(document_,
                          "var k = a[0];"
                          " if (k === 'outerHTML' || k === 'innerText') return text(o.documentElement[k]);"
                          " var n = member(o, k); return n === undefined ? '' : text(o[n]);",
                          {kind});
}

bool WebPage::SetFieldValue(const std::string& key, int by_name, const std::string& value) const {
    return PageCall::Put(ElementByNameOrId(key, by_name), "value", value);
}

std::string WebPage::FieldValue(const std::string& key, int by_name) const {
    return PageCall::GetText(ElementByNameOrId(key, by_name), "value");
}

// Sent through RunScript as "JScript" so the replacements land in the page's own world, where the
// page's calls find them.
void WebPage::SuppressDialogs() const {
    RunScript("['alert', 'confirm', 'prompt', 'showModalDialog'].forEach(function (n) {"
              "  window[n] = function () { return; };"
              "});",
              "JScript");
}

bool WebPage::CollectBrowserWindows(QWidget* parent, std::vector<QWidget*>& windows) const {
    return examdesk::CollectBrowserWindows(parent, windows);
}

void WebPage::OpenExternally(const std::string& target) const { platform::ShellOpen(AddressText(target)); }

// With as_html of 1 or more, the first range's contents are cloned into a detached div and its
// markup is returned; otherwise the plain text. Only the first range counts.
std::string WebPage::SelectionText(int as_html) const {
    return PageCall::Text(document_,
                          "var s = o.getSelection(); if (!s || s.rangeCount === 0) return '';"
                          " if (a[0] > 0) {"
                          "   var box = o.createElement('div');"
                          "   box.appendChild(s.getRangeAt(0).cloneContents());"
                          "   return box.innerHTML;"
                          " }"
                          " return s.toString();",
                          {as_html});
}

// The parsed nodes are inserted together as one fragment; the range is then collapsed to its end
// and reselected, leaving the caret after the new HTML. The answer is not used.
void WebPage::ReplaceSelection(const std::string& html) const {
    // Parsed through innerHTML, so that scripts in it stay inert.
    PageCall::Run(document_,
                  "var s = o.getSelection(); if (!s || s.rangeCount === 0) return false;"
                  " var box = o.createElement('div'); box.innerHTML = a[0];"
                  " var pieces = o.createDocumentFragment();"
                  " while (box.firstChild) pieces.appendChild(box.firstChild);"
                  " var r = s.getRangeAt(0); r.deleteContents(); r.insertNode(pieces);"
                  " r.collapse(false); s.removeAllRanges(); s.addRange(r);"
                  " return true;",
                  {html});
}

ElementGroup WebPage::ElementGroupByName(const std::string& name) const {
    return ElementGroup(PageCall::Object(document_, "return ref(o.getElementsByName(a[0]));", {name}));
}

ElementGroup2 WebPage::ElementGroup2ByName(const std::string& name) const {
    return ElementGroup2(ElementGroupByName(name).Collection());
}

PageObject WebPage::ElementByNameOrId(const std::string& key, int by_name) const {
    // Only 1 means by name; any other value looks up by id. An empty list passes null to ref
    // rather than reading past its end, so a missing name gives an empty reference, as a missing
    // id does.
    if (by_name == 1) {
        return PageCall::Object(document_, "var l = o.getElementsByName(a[0]); return ref(l.length ? l[0] : null);",
                                {key});
    }
    return PageCall::Object(document_, "return ref(o.getElementById(a[0]));", {key});
}

PageObject WebPage::ElementAtPoint(int x, int y) const {
    return PageCall::Object(document_, "return ref(o.elementFromPoint(a[0], a[1]));", {x, y});
}

std::string WebPage::InnerHtml(const PageObject& element) const { return PageCall::GetText(element, "innerHTML"); }
std::string WebPage::InnerText(const PageObject& element) const { return PageCall::GetText(element, "innerText"); }
std::string WebPage::OuterHtml(const PageObject& element) const { return PageCall::GetText(element, "outerHTML"); }
std::string WebPage::OuterText(const PageObject& element) const { return PageCall::GetText(element, "outerText"); }

int WebPage::FrameCount() const { return PageCall::Integer(document_, "return o.defaultView.frames.length;"); }

PageObject WebPage::FrameDocument(const std::string& key, int lookup_mode) const {
    return PageCall::GetObject(Frame(key, lookup_mode), "document");
}

void WebPage::Navigate(const std::string& address) const {
    // Relative addresses resolve against the document, as its own links do.
    const QVariant resolved = PageCall::Run(
        document_, "try { return new URL(a[0], o.baseURI).href; } catch (e) { return a[0]; }",
        {PageArgument(AddressText(address))});
    // A non-text answer means the call failed, and nothing loads. Resolution example:
    // "../img/a.png" against a document at .../exam/q1.html gives .../img/a.png; an address that
    // new URL rejects is passed on as given.
    if (resolved.typeId() != QMetaType::QString) return;
    // The shown document is loaded by the browser, which may open local
    // files from any page; a frame's document is sent on by its window, and
    // may then load the file the program chose.
    const QUrl target(resolved.toString());
    if (target.isLocalFile()) document_.Connection()->AllowLocalFile(target.toLocalFile());
    // The current-document reference stands for the browser's own page, so the browser loads it;
    // any other document, such as a frame's, is sent through its window's location.
    if (document_.IsCurrentDocument()) {
        document_.Connection()->Load(target);
        return;
    }
    // The resolved text is sent, so the window loads the same absolute URL the local-file
    // allowance was made for.
    PageCall::Run(document_, "o.defaultView.location.assign(a[0]); return true;",
                  {PageArgument(resolved.toString())});
}

void WebPage::RunScript(const std::string& script, const std::string& language) const {
    if (!IsJavaScript(language)) return;
    // The page calls run in the program's world; a script element runs its
    // text in the page's own world, in the global scope of the document's
    // window, and goes again at once. A page whose policy forbids inline
    // script runs nothing.
    PageCall::Run(document_,
                  "var s = o.createElement('script'); s.text = a[0];"
                  " (o.head || o.documentElement).appendChild(s); s.remove(); return true;",
                  {script});
}

// member returns the element's real spelling, so "ONCLICK" finds onclick and fires "click" after
// slice(2); the pattern needs at least one character after "on", and a target without
// dispatchEvent answers false.
bool WebPage::FireElementEvent(const PageObject& element, const std::string& event) const {
    // Only an event the element has: its handler member ("onclick", any
    // case) must exist. The answer is false when a handler cancelled it.
    return PageCall::Logical(element,
                             "var n = member(o, a[0]);"
                             " if (n === undefined || !/^on./i.test(n) || typeof o.dispatchEvent !== 'function') return false;"
                             " return o.dispatchEvent(new Event(n.slice(2), {bubbles: true, cancelable: true}));",
                             {event});
}

void WebPage::SetInnerHtml(const PageObject& element, const std::string& text) const {
    PageCall::Put(element, "innerHTML", text);
}
void WebPage::SetInnerText(const PageObject& element, const std::string& text) const {
    PageCall::Put(element, "innerText", text);
}
void WebPage::SetOuterHtml(const PageObject& element, const std::string& text) const {
    PageCall::Put(element, "outerHTML", text);
}
void WebPage::SetOuterText(const PageObject& element, const std::string& text) const {
    PageCall::Put(element, "outerText", text);
}

void WebPage::Focus(const PageObject& element) const { PageCall::Run(element, "o.focus(); return true;"); }

// Trace: hiding a check box stores "checkbox" in R.hiddenInputTypes and sets type hidden; showing
// restores it and drops the entry. An input that was hidden before and never seen here comes back
// as a text field. Other elements that are shown get display block, whatever they had.
bool WebPage::SetElementVisible(const PageObject& element, bool visible) const {
    // Hiding an input takes its type; the type is kept aside so that showing
    // it again gives back a check box as a check box, not a text field.
    return PageCall::Logical(element,
                             "if (String(o.tagName).toLowerCase() !== 'input') {"
                             "   o.style.display = a[0] ? 'block' : 'none'; return true;"
                             " }"
                             " var kept = R.hiddenInputTypes || (R.hiddenInputTypes = new WeakMap());"
                             " if (!a[0]) {"
                             "   if (o.type !== 'hidden') kept.set(o, o.type);"
                             "   o.type = 'hidden';"
                             " } else if (kept.has(o)) {"
                             "   o.type = kept.get(o); kept.delete(o);"
                             " } else if (o.type === 'hidden') {"
                             "   o.type = 'text';"
                             " }"
                             " return true;",
                             {visible});
}

// An unknown name or a member that is not a function answers null. The method runs with the
// document as this and one text argument; an object it returns comes back as "" through text.
std::string WebPage::CallDocumentMember(const std::string& member, const std::string& argument) const {
    return PageCall::Text(document_,
                          "var n = member(o, a[0]); var f = n === undefined ? undefined : o[n];"
                          " if (typeof f !== 'function') return null; return text(f.call(o, a[1]));",
                          {member, argument});
}

PageObject WebPage::ElementsByTagName(const std::string& tag) const {
    return PageCall::Object(document_, "return ref(o.getElementsByTagName(a[0]));", {tag});
}

namespace {

// Walks offsetParent upward, adding each offset truncated toward zero and counting a missing or
// non-numeric one as 0: offsetTop 12 in a parent at 30 under a body at 0 gives 42. Scrolling is
// not subtracted.
int OffsetSum(const PageObject& element, const char* member) {
    return PageCall::Integer(element,
                             "var sum = 0;"
                             " for (var e = o; e; e = e.offsetParent) sum += Math.trunc(Number(e[a[0]]) || 0);"
                             " return sum;",
                             {std::string(member)});
}

}  // namespace

int WebPage::AbsoluteLeft(const PageObject& element) const { return OffsetSum(element, "offsetLeft"); }
int WebPage::AbsoluteTop(const PageObject& element) const { return OffsetSum(element, "offsetTop"); }

}  // namespace examdesk
