#pragma once
// Hostile markup for the tests of the editor's cleaning and of the pages
// that show stored content: each piece sets a mark on the document when
// anything in it runs.

namespace hostile {

// Sets the mark that tells a handler ran.
#define HOSTILE_RAN "document.documentElement.dataset.ran=1"

// Known ways past a cleaning that lists what to remove, or that trusts the
// document it cleans: raw-text and foreign-content re-parsing, clobbered
// properties, loosely read addresses, elements that act by themselves.
inline const char* const kBypasses[] = {
    "<img src=x onerror=\"" HOSTILE_RAN "\">",
    "<svg><use href=\"data:image/svg+xml,&lt;svg id='x' xmlns='http://www.w3.org/2000/svg'&gt;"
    "&lt;image href='1' onerror='" HOSTILE_RAN "'/&gt;&lt;/svg&gt;#x\"></use></svg>",
    "<form onmouseover=\"" HOSTILE_RAN "\"><input name=\"attributes\"><input name=\"children\">f</form>",
    "<form onclick=\"" HOSTILE_RAN "\"><img name=\"attributes\"><img name=\"firstChild\">g</form>",
    "<noscript><p title=\"</noscript><img src=x onerror=" HOSTILE_RAN ">\"></p></noscript>",
    "<math><mtext><table><mglyph><style><img src=x onerror=" HOSTILE_RAN "></style>",
    "<svg><style><img src=x onerror=" HOSTILE_RAN "></style></svg>",
    "<svg><animate onbegin=\"" HOSTILE_RAN "\" attributeName=\"x\" dur=\"1s\"></animate></svg>",
    "<svg><a xlink:href=\"javascript:" HOSTILE_RAN "\"><text>s</text></a></svg>",
    "<math><mi xlink:href=\"javascript:" HOSTILE_RAN "\">m</mi></math>",
    "<details open ontoggle=\"" HOSTILE_RAN "\">d</details>",
    "<a href=\"&#106;ava&#x09;script:" HOSTILE_RAN "\">a</a>",
    "<a href=\"data:text/html,&lt;script&gt;parent." HOSTILE_RAN "&lt;/script&gt;\">d</a>",
    "<form action=\"javascript:" HOSTILE_RAN "\"><button formaction=\"JAVASCRIPT:1\">b</button></form>",
    "<template><img src=x onerror=\"" HOSTILE_RAN "\"></template>",
    "<div><template shadowrootmode=\"open\"><img src=x onerror=\"" HOSTILE_RAN "\"></template></div>",
    "<iframe srcdoc=\"<script>parent." HOSTILE_RAN "</script>\"></iframe>",
    "<video><source onerror=\"" HOSTILE_RAN "\"></video>",
    "<object data=\"x\"></object><embed src=\"x\"><frameset><frame src=\"x\"></frameset>",
    "<div style=\"background: url('javascript:" HOSTILE_RAN "')\">s</div>",
    "<img src=\"javascript:" HOSTILE_RAN "\"><img srcset=\"x\" src=\"y\" onload=\"" HOSTILE_RAN "\">",
    "<script>" HOSTILE_RAN "</script>",
    "<base href=\"javascript:/x/\"><meta http-equiv=\"refresh\" content=\"0;url=javascript:" HOSTILE_RAN "\">",
    "<xmp><img src=x onerror=" HOSTILE_RAN "></xmp><textarea><img src=x onerror=" HOSTILE_RAN "></textarea>",
    "<!--<img src=\"--><img src=x onerror=" HOSTILE_RAN ">\">",
    "<style>@import 'x.css';</style><link rel=\"stylesheet\" href=\"x.css\"><p>s</p>",
    "<img name=\"getElementById\" src=\"x\"><p id=\"body\">clobber</p>",
};

#undef HOSTILE_RAN

// Offers every element of the body the events that would start a handler
// left behind.
inline constexpr const char* kOfferEventsScript =
    "document.body.querySelectorAll('*').forEach(function (e) {"
    "  ['mouseover', 'click', 'focus', 'error', 'load', 'toggle', 'begin'].forEach("
    "      function (type) { e.dispatchEvent(new Event(type)); });"
    "});";
// Whether the mark is set (page scripts on).
inline constexpr const char* kRanScript = "document.documentElement.dataset.ran === '1'";

}  // namespace hostile
