/*
 * Checks that WithStoredTagCase uppercases only the names of img and a tags, both opening and
 * closing, and leaves every other byte alone. That includes attribute values, comments, script and
 * style bodies, plain text, and tags like abbr or area whose names merely start the same way.
 */
#include "platform/stored_html.h"

#include <gtest/gtest.h>

#include "store/gbk.h"

namespace platform {
namespace {

TEST(StoredHtml, PicturesAndLinksTakeTheStoredTagCaseAndNothingElseChanges) {
    struct Case {
        const char* chromium;
        const char* stored;
    };
    // An unclosed "<a" at the very end is still renamed. A style body is skipped up to its closing
    // tag even when that tag is written in capitals.
    const Case cases[] = {
        {R"(<p>题<img src="data:image/png;base64,AAAA" width="3"></p>)",
         R"(<p>题<IMG src="data:image/png;base64,AAAA" width="3"></p>)"},
        {R"(<a href="file:///tmp/a%20b.doc">附件</a>)",
         R"(<A href="file:///tmp/a%20b.doc">附件</A>)"},
        {"<abbr>a</abbr><area><b>a</b><img/><IMG>", "<abbr>a</abbr><area><b>a</b><IMG/><IMG>"},
        {R"(<span title="<a href=x> <img">x</span>)", R"(<span title="<a href=x> <img">x</span>)"},
        {R"(<a title=it's href="y">z</a>)", R"(<A title=it's href="y">z</A>)"},
        {"<!-- <a href=x> --><script>if (a<img) x='<a>';</script><a>",
         "<!-- <a href=x> --><script>if (a<img) x='<a>';</script><A>"},
        {"1 &lt;a&gt; 2 < 3 <", "1 &lt;a&gt; 2 < 3 <"},
        {"<style>a<b{}</STYLE><a", "<style>a<b{}</STYLE><A"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WithStoredTagCase(c.chromium), c.stored) << c.chromium;
}

// Input encoded as GBK passes through byte for byte, so multibyte characters such as √× come out
// unchanged.
TEST(StoredHtml, GbkContentKeepsItsBytes) {
    const std::string gbk = store::gbk(R"(<p>单选题<img src="x.jpg">√×</p>)");
    EXPECT_EQ(WithStoredTagCase(gbk), store::gbk(R"(<p>单选题<IMG src="x.jpg">√×</p>)"));
}

}  // namespace
}  // namespace platform
