// The pop-up of WebPage and the colour texts it is styled with. The browser
// has no pop-up windows, so the pop-up is a layer above the page: a fixed
// box whose content sits in a shadow tree, where the page's style sheets do
// not reach, much as a pop-up window has a document of its own.
#include "page/web_page.h"

#include "page/page_call.h"

#include <cstdio>

namespace examdesk {

namespace {

// a: x, y, width, height, html, background, border, anchor.
constexpr char kShow[] = R"JS(
var host = o.createElement('div');
var left = a[0], top = a[1], anchor = a[7];
if (anchor && anchor.getBoundingClientRect) {
  var box = anchor.getBoundingClientRect();
  left += box.left;
  top += box.top;
}
host.style.cssText = 'position:fixed;margin:0;padding:0;border:0;overflow:hidden;z-index:2147483647';
host.style.left = left + 'px';
host.style.top = top + 'px';
host.style.width = a[2] + 'px';
host.style.height = a[3] + 'px';
var body = o.createElement('div');
body.style.cssText = 'box-sizing:border-box;width:100%;height:100%;margin:0;overflow:hidden';
body.style.backgroundColor = a[5];
body.style.border = a[6];
body.innerHTML = a[4];
host.attachShadow({mode: 'open'}).appendChild(body);
(o.body || o.documentElement).appendChild(host);
// Like a pop-up window, it goes when the user presses outside it.
function outside(event) {
  if (event.target !== host) hide();
}
function hide() {
  host.remove();
  o.removeEventListener('mousedown', outside, true);
}
o.addEventListener('mousedown', outside, true);
var shown = R.popups || (R.popups = new WeakMap());
shown.set(host, hide);
return ref(host);
)JS";

constexpr char kHide[] = R"JS(
var hide = R.popups ? R.popups.get(o) : undefined;
if (!hide) return false;
R.popups.delete(o);
hide();
return true;
)JS";

}  // namespace

PageObject WebPage::ShowPopup(int x, int y, int width, int height, const std::string& html, int background,
                              int border_width, int border_colour, const PageObject& anchor) const {
    // Style texts carry the "#" that standards-mode pages require.
    const std::string background_text = "#" + ColourText(background);
    const std::string border_text =
        "solid " + std::to_string(border_width) + "px #" + ColourText(border_colour);
    return PageCall::Object(document_, kShow,
                            {x, y, width, height, html, background_text, border_text, anchor});
}

void WebPage::HidePopup(const PageObject& popup) const { PageCall::Run(popup, kHide); }

std::string WebPage::ColourText(int colour) {
    const auto bits = static_cast<unsigned>(colour);
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bits & 0xFFu, (bits >> 8) & 0xFFu, (bits >> 16) & 0xFFu);
    return text;
}

}  // namespace examdesk
