/*
 * Holds three script texts, hands them to the page in two bundles, and does the clipboard-fragment
 * cut again on the C++ side. The sanitizer rebuilds outside markup from an allow-list of elements
 * and attributes, working inside windowless documents. While the document is in design mode, the
 * guard catches paste and drop in the capture phase. It sends any markup through clipboardFragment
 * and then safeMarkup before inserting it by editing command. The guard refers to both functions
 * by name when events fire, so it is shipped after them in one text. ClipboardFragment makes the
 * same marker cut and also falls back to the body's content.
 */
#include "safe_markup.h"

#include <QRegularExpression>

namespace platform {
namespace {

// The markup is parsed into a document of its own, which has no window:
// nothing in it loads or runs. It is read only through the prototypes'
// methods and getters taken here, never through a parsed node's own
// properties, which a named child (<input name="attributes">) could shadow.
// A new tree is built from what is kept, and its markup is parsed and
// cleaned again until it stays the same, so that what the editor parses is
// exactly what was checked.
constexpr const char* kSafeMarkupScript = R"(
var safeMarkup = (function () {
  function getter(proto, name) { return Object.getOwnPropertyDescriptor(proto, name).get; }
  var read = Reflect.apply;
  var firstChild = getter(Node.prototype, 'firstChild');
  var nextSibling = getter(Node.prototype, 'nextSibling');
  var nodeType = getter(Node.prototype, 'nodeType');
  var nodeValue = getter(Node.prototype, 'nodeValue');
  var localName = getter(Element.prototype, 'localName');
  var namespaceURI = getter(Element.prototype, 'namespaceURI');
  var attributeNames = Element.prototype.getAttributeNames;
  var getAttribute = Element.prototype.getAttribute;
  var implementation = getter(Document.prototype, 'implementation');
  var body = getter(Document.prototype, 'body');
  var pageDocument = document;

  var kHtml = 'http://www.w3.org/1999/xhtml';
  var kKept = new Set([
    'a', 'abbr', 'address', 'b', 'big', 'blockquote', 'br', 'caption', 'center', 'cite',
    'code', 'col', 'colgroup', 'dd', 'del', 'dfn', 'div', 'dl', 'dt', 'em', 'font', 'h1', 'h2',
    'h3', 'h4', 'h5', 'h6', 'hr', 'i', 'img', 'ins', 'kbd', 'li', 'ol', 'p', 'pre', 'q', 's',
    'samp', 'small', 'span', 'strike', 'strong', 'sub', 'sup', 'table', 'tbody', 'td',
    'tfoot', 'th', 'thead', 'tr', 'tt', 'u', 'ul', 'var']);
  // Elements whose content is no text of a question (code, style, a form's
  // controls, what a page loads): left out with everything inside. Any other
  // element that is not kept gives way to its content.
  var kLeftOutWhole = new Set([
    'script', 'style', 'template', 'noscript', 'noembed', 'noframes', 'xmp', 'plaintext',
    'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'param', 'portal',
    'fencedframe', 'head', 'title', 'meta', 'link', 'base', 'textarea', 'select', 'option',
    'optgroup', 'datalist', 'button', 'input', 'audio', 'video', 'source', 'track', 'canvas',
    'map', 'area', 'picture', 'dialog', 'slot']);
  var kAttributes = new Set([
    'align', 'valign', 'dir', 'lang', 'title', 'alt', 'width', 'height', 'border',
    'cellpadding', 'cellspacing', 'colspan', 'rowspan', 'bgcolor', 'color', 'face', 'size',
    'span', 'start', 'nowrap', 'clear', 'hspace', 'vspace', 'summary', 'scope', 'class']);

  // An address without a scheme is a local or relative one. Browsers skip
  // spaces and control characters inside a scheme's name.
  function safeAddress(value, picture) {
    var compact = value.replace(/[\u0000-\u0020\u007f-\u00a0]/g, '');
    var scheme = /^([a-z][a-z0-9+.\-]*):/i.exec(compact);
    if (!scheme) return true;
    var name = scheme[1].toLowerCase();
    if (name === 'http' || name === 'https' || name === 'file') return true;
    if (picture) return /^data:image\/(?!svg)[a-z0-9.+\-]*[;,]/i.test(compact);
    return name === 'mailto';
  }

  // Declarations that fetch something or lay content over the page are
  // left out; a style with nothing doubtful keeps its text as it was.
  var kDoubtfulStyle = /url|image|expression|binding|behavior|@|\\|\/\*|position/i;
  function safeStyle(text, scratch) {
    if (!kDoubtfulStyle.test(text)) return text;
    var probe = scratch.createElement('span');
    probe.setAttribute('style', text);
    var kept = scratch.createElement('span');
    for (var i = 0; i < probe.style.length; ++i) {
      var name = probe.style.item(i);
      var value = probe.style.getPropertyValue(name);
      if (/url\s*\(|image|element\s*\(|paint\s*\(|expression|binding|behavior/i.test(name + ':' + value)) continue;
      if (name === 'position' && !/^(static|relative)$/i.test(value)) continue;
      kept.style.setProperty(name, value, probe.style.getPropertyPriority(name));
    }
    return kept.style.cssText;
  }

  function copyAttributes(from, to, element, scratch) {
    var names = read(attributeNames, from, []);
    for (var i = 0; i < names.length; ++i) {
      var name = names[i];
      var value = read(getAttribute, from, [name]);
      if (name === 'src') {
        if (element === 'img' && safeAddress(value, true)) to.setAttribute(name, value);
      } else if (name === 'href') {
        if (element === 'a' && safeAddress(value, false)) to.setAttribute(name, value);
      } else if (name === 'style') {
        var style = safeStyle(value, scratch);
        if (style) to.setAttribute(name, style);
      } else if (name === 'type') {
        if (element === 'ol' || element === 'ul' || element === 'li') to.setAttribute(name, value);
      } else if (kAttributes.has(name)) {
        to.setAttribute(name, value);
      }
    }
  }

  function cleanChildren(from, to, out) {
    for (var node = read(firstChild, from, []); node !== null; node = read(nextSibling, node, [])) {
      var type = read(nodeType, node, []);
      if (type === Node.TEXT_NODE) {
        to.appendChild(out.createTextNode(read(nodeValue, node, [])));
        continue;
      }
      if (type !== Node.ELEMENT_NODE) continue;
      // svg and math, with everything in them.
      if (read(namespaceURI, node, []) !== kHtml) continue;
      var name = read(localName, node, []);
      if (kLeftOutWhole.has(name)) continue;
      if (!kKept.has(name)) {
        cleanChildren(node, to, out);
        continue;
      }
      var copy = out.createElement(name);
      copyAttributes(node, copy, name, out);
      // A picture without a source it may keep shows nothing.
      if (name === 'img' && !copy.hasAttribute('src')) continue;
      to.appendChild(copy);
      cleanChildren(node, copy, out);
    }
  }

  function newDocument() {
    return read(implementation, pageDocument, []).createHTMLDocument('');
  }

  return function (html) {
    var markup = String(html);
    for (var pass = 0; pass < 4; ++pass) {
      var parsed = newDocument();
      read(body, parsed, []).innerHTML = markup;
      var out = newDocument();
      var holder = out.createElement('div');
      cleanChildren(read(body, parsed, []), holder, out);
      var cleaned = holder.innerHTML;
      if (cleaned === markup) return cleaned;
      markup = cleaned;
    }
    return null;
  };
})();
)";

// Word processors and browsers put a whole document on the clipboard and
// mark the copied part. Shared by the guard's script and the C++ side.
constexpr const char* kFragmentScript = R"(
function clipboardFragment(html) {
  var start = '<!--StartFragment-->';
  var from = html.indexOf(start);
  var to = html.indexOf('<!--EndFragment-->');
  if (from >= 0 && to > from) return html.substring(from + start.length, to);
  return html;
}
)";

// Pasted or dropped markup never reaches the engine's own insertion, which
// takes style sheets and frames along (and whose handling of a style sheet
// link next to a style element ends the page's process). Text goes in as
// the engine inserts it; a drag inside the document moves what is already
// there.
constexpr const char* kGuardScript = R"(
(function () {
  var execCommand = Document.prototype.execCommand;
  var designMode = Object.getOwnPropertyDescriptor(Document.prototype, 'designMode').get;
  function editing() { return Reflect.apply(designMode, document, []) === 'on'; }
  function command(name, value) { return Reflect.apply(execCommand, document, [name, false, value]); }
  function insertMarkup(html, text) {
    var safe = null;
    try {
      safe = safeMarkup(clipboardFragment(html));
    } catch (e) {
      safe = null;
    }
    if (safe !== null) return command('insertHTML', safe);
    return text ? command('insertText', text) : false;
  }
  var draggingWithin = false;
  document.addEventListener('dragstart', function () { draggingWithin = true; }, true);
  document.addEventListener('dragend', function () { draggingWithin = false; }, true);
  document.addEventListener('paste', function (event) {
    if (!editing()) return;
    var data = event.clipboardData;
    var html = data ? data.getData('text/html') : '';
    if (!html) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    insertMarkup(html, data.getData('text/plain'));
  }, true);
  document.addEventListener('drop', function (event) {
    if (draggingWithin || !editing()) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    var data = event.dataTransfer;
    var html = data ? data.getData('text/html') : '';
    var text = data ? data.getData('text/plain') : '';
    if (!html && !text) return;
    var range = document.caretRangeFromPoint(event.clientX, event.clientY);
    if (range) {
      var selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
    }
    if (html) {
      insertMarkup(html, text);
    } else {
      command('insertText', text);
    }
  }, true);
})();
)";

}  // namespace

// Returns the sanitizer alone, which defines a global safeMarkup. Each pass parses the markup,
// copies the kept nodes into a fresh document, and compares the result with its input. For
// example, '<script>x</script>hi' becomes 'hi' in the first pass, and 'hi' comes back unchanged in
// the second, so 'hi' is returned. Markup still changing after four passes gives null. Elements in
// neither list give way to their children, and svg and math subtrees are dropped whole. An a href
// keeps http, https, file, mailto or scheme-less targets. An img src keeps the same except mailto,
// plus a non-svg data:image address.
QString SafeMarkupScript() { return QString::fromUtf8(kSafeMarkupScript); }

// Bundles what the editor needs for paste and drop. The guard acts only while designMode reads
// 'on'. A paste without text/html is left to the engine. A drop that did not start as a drag in
// this document is always cancelled, so a dropped file inserts nothing. The caret moves to the
// drop point first. Markup goes in through insertHTML when safeMarkup settles. Otherwise the plain
// text goes in through insertText, and an exception while cleaning takes the same fallback.
QString PasteAndDropGuardScript() {
    // The sanitizer comes first, then the fragment cut, then the guard. Each raw text starts and
    // ends with a newline, so the joined pieces stay separate statements. The const char* pieces
    // are appended as UTF-8.
    return QString::fromUtf8(kSafeMarkupScript) + kFragmentScript + kGuardScript;
}

// Prefers the marked part. Without both markers in order, it takes what lies between the body
// tags. For example, '<html><body class=x><p>hi</p></body></html>' has no markers, so the body
// match gives '<p>hi</p>'.
QString ClipboardFragment(const QString& html) {
    // This marker is 20 characters long, and the cut below skips past it.
    const QString start = "<!--StartFragment-->";
    const qsizetype from = html.indexOf(start);
    // Both searches run from the start of the text. A missing marker gives -1, and an end marker
    // before the start gives to < from; either case falls through to the body match.
    const qsizetype to = html.indexOf("<!--EndFragment-->");
    // Example: for 'ab<!--StartFragment-->X<!--EndFragment-->', from is 2 and to is 23. So mid
    // takes 23 - 2 - 20 = 1 character from index 22, giving 'X'.
    if (from >= 0 && to > from) return html.mid(from + start.size(), to - from - start.size());
    // Built once and shared by every call. The greedy group runs from the first opening body tag
    // to the last closing one, across line breaks. The tag may carry attributes or be written in
    // any letter case.
    static const QRegularExpression body("<body[^>]*>(.*)</body>",
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    // With no body pair the whole text comes back unchanged, and an empty string gives an empty
    // one.
    return match.hasMatch() ? match.captured(1) : html;
}

}  // namespace platform
