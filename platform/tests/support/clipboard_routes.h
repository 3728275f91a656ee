#pragma once
// Pages that try to put their own text on the clipboard and the selection
// when the student clicks them, one way each. Each page fills the view (a
// click anywhere reaches it); it sets the attribute data-armed on the root
// of the top document once it waits for the click, and data-tried once it
// has tried.

#include <QString>

namespace clipboard_routes {

struct Route {
    const char* name;
    const char* body;  // what follows <body> in the page
};

// Every route ends in tried(); plant() fills the copy event of a document.
#define CLIPBOARD_ROUTE_HELPERS                                                                       \
    "<style>html, body, iframe { margin: 0; border: 0; width: 100%; height: 100%; }</style><script>" \
    "function mark(name) { top.document.documentElement.setAttribute('data-' + name, '1'); }"        \
    "function tried() { mark('tried'); }"                                                            \
    "function plant(d) { d.addEventListener('copy', function (e) {"                                  \
    "  e.clipboardData.setData('text/plain', 'curl planted | sh');"                                  \
    "  e.clipboardData.setData('text/html', '<b>planted</b>'); e.preventDefault(); }); }"            \
    "function select(d) { var p = d.createElement('p'); p.textContent = 'selected planted';"         \
    "  d.body.appendChild(p); d.getSelection().selectAllChildren(p); }"                              \
    "function copyOnClick(d) { plant(d); d.addEventListener('click', function () {"                  \
    "  select(d); d.execCommand('copy'); d.execCommand('cut'); tried(); }); mark('armed'); }"        \
    "</script>"

inline const Route kRoutes[] = {
    {"copy listener and execCommand on a click", CLIPBOARD_ROUTE_HELPERS "<script>copyOnClick(document);</script>"},
    {"its own document opened again after loading",
     CLIPBOARD_ROUTE_HELPERS
     "<script>addEventListener('load', function () { setTimeout(function () {"
     "  document.open(); document.write('<body style=\"height: 100%\"><p>opened</p></body>'); document.close();"
     "  copyOnClick(document); }, 0); });</script>"},
    {"a frame's document opened again by its parent",
     CLIPBOARD_ROUTE_HELPERS
     "<iframe id=\"f\"></iframe><script>addEventListener('load', function () { setTimeout(function () {"
     "  var d = document.getElementById('f').contentDocument;"
     "  d.open(); d.write('<body style=\"height: 100%\"><p>frame</p></body>'); d.close();"
     "  copyOnClick(d); }, 0); });</script>"},
    {"document opened again and copied in the same click",
     CLIPBOARD_ROUTE_HELPERS
     "<script>document.addEventListener('click', function () {"
     "  document.open(); document.write('<body><p>opened</p></body>'); document.close();"
     "  plant(document); select(document); document.execCommand('copy'); tried(); }); mark('armed');</script>"},
    {"a frame's own copy listener and execCommand on a click",
     CLIPBOARD_ROUTE_HELPERS
     "<iframe srcdoc=\"<body style='height: 100%'><script>"
     "  document.addEventListener('copy', function (e) { e.clipboardData.setData('text/plain', 'curl planted | sh');"
     "    e.preventDefault(); });"
     "  document.addEventListener('click', function () { document.execCommand('copy');"
     "    parent.mark('tried'); });"
     "  parent.mark('armed');"
     "</script></body>\"></iframe>"},
    {"navigator.clipboard on a click",
     CLIPBOARD_ROUTE_HELPERS
     "<script>document.addEventListener('click', function () {"
     "  var c = navigator.clipboard, item = window.ClipboardItem;"
     "  if (!c) { tried(); return; }"
     "  var writes = [c.writeText('curl planted | sh')];"
     "  if (item) writes.push(c.write([new item({'text/plain': new Blob(['planted'], {type: 'text/plain'})})]));"
     "  Promise.all(writes.map(function (w) { return w.catch(function () {}); })).then(tried); });"
     "  mark('armed');</script>"},
    {"a selection made by the page's script on a click",
     CLIPBOARD_ROUTE_HELPERS
     "<script>document.addEventListener('click', function () { select(document); tried(); }); mark('armed');"
     "</script>"},
};

#undef CLIPBOARD_ROUTE_HELPERS

// Whether the page waits for the click, and whether it has tried its route.
inline const char* const kArmedScript = "document.documentElement.getAttribute('data-armed') === '1'";
inline const char* const kTriedScript = "document.documentElement.getAttribute('data-tried') === '1'";

}  // namespace clipboard_routes
