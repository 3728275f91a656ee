#pragma once
// General automation of a page shown by an embedded browser: the attachment
// and page writing of PageWriter plus operations on the document (page text,
// links and buttons, fields, forms, frames, the selection, scripts, a pop-up,
// element geometry), all by member name. ElementGroup, ElementGroup2 and
// SelectList are the wrappers it hands out.
//
// Texts in and out are GBK. Positions are 1-based. An operation that finds
// nothing, or whose document or element reference is empty or stale, answers
// the empty value of its kind ("", 0, false, an empty reference, an unbound
// wrapper) and never shows anything. Everything handed out keeps its own
// references and outlives the WebPage. Window thread only; each call to the
// page waits at most the browser control's script bound (1000 ms).

#include "page/element_group.h"
#include "page/page_object.h"
#include "page/page_writer.h"
#include "page/select_list.h"

#include <string>
#include <vector>

class QWidget;

namespace examdesk {

class WebPage : public PageWriter {
public:
    // How the click operations choose an element. Any other mode finds nothing.
    enum KeyMode {
        kKeyById = 0,
        kKeyByName = 1,
        kKeyByPosition = 2,
        kKeyByText = 3,     // links: innerText; buttons: value
        kKeyByAddress = 4,  // links: href; image buttons: src
    };
    // How frames, forms and select lists are looked up; note that 0 and 1 are
    // the other way round from KeyMode. Any other mode finds nothing.
    enum LookupMode { kLookupByName = 0, kLookupById = 1, kLookupByPosition = 2 };

    // Attach, DocumentFromWindow, FindBrowserWindow: as PageWriter.

    // Kind "outerHTML" or "innerText" (exactly so): that member of the
    // document element; any other kind: the document member of that name,
    // found ignoring case, as text.
    std::string PageText(const std::string& kind) const;

    // Clicks the first link (a) or button (input of type submit, button,
    // reset or image; only image when matching by address) that the key
    // chooses. Modes 0 and 1 take the element of ElementByNameOrId, whatever
    // its tag. By text or address: with `exact` the texts must be equal,
    // else the key must occur in the element's text, ignoring case.
    bool ClickLink(const std::string& key, int key_mode, bool exact) const;
    bool ClickButton(const std::string& key, int key_mode, bool exact) const;

    // The "value" of the element of ElementByNameOrId(key, by_name).
    bool SetFieldValue(const std::string& key, int by_name, const std::string& value) const;
    std::string FieldValue(const std::string& key, int by_name) const;

    // From now on the page's alert, confirm, prompt and showModalDialog do
    // nothing (until the next page load); set in the page's own script world,
    // as RunScript.
    void SuppressDialogs() const;

    bool CollectBrowserWindows(QWidget* parent, std::vector<QWidget*>& windows) const;

    // Opens an address, or a local file, with the desktop's handler. Like
    // every path, `target` is in the file system's encoding, not GBK.
    void OpenExternally(const std::string& target) const;

    // The selected text; as HTML when `as_html` is greater than 0.
    std::string SelectionText(int as_html) const;
    // Puts `html` in place of the selection (at the caret when it is empty).
    // Scripts in it do not run, as with SetInnerHtml.
    void ReplaceSelection(const std::string& html) const;

    ElementGroup ElementGroupByName(const std::string& name) const;
    ElementGroup2 ElementGroup2ByName(const std::string& name) const;
    SelectList SelectListByKey(const std::string& key, int lookup_mode) const;

    // by_name 1: the first element of that name; any other value: by id.
    PageObject ElementByNameOrId(const std::string& key, int by_name) const;
    // The element at a point of the visible page.
    PageObject ElementAtPoint(int x, int y) const;

    std::string InnerHtml(const PageObject& element) const;
    std::string InnerText(const PageObject& element) const;
    std::string OuterHtml(const PageObject& element) const;
    std::string OuterText(const PageObject& element) const;

    // Frames of the document; names and ids are compared ignoring case.
    int FrameCount() const;
    PageObject Frame(const std::string& key, int lookup_mode) const;
    PageObject FrameDocument(const std::string& key, int lookup_mode) const;

    // Loads an address, or a local file, into the document's window; a
    // relative address is read against the document's own. Like every path,
    // `address` is in the file system's encoding, not GBK.
    void Navigate(const std::string& address) const;

    // WritePage: as PageWriter.

    // Runs a script in the document's window, in the page's own script world
    // (where the page's functions are). Only JavaScript (also called JScript
    // or ECMAScript) runs here; any other language, including the default,
    // does nothing and reports nothing, as does a page whose content policy
    // forbids inline script.
    void RunScript(const std::string& script, const std::string& language = "VBScript") const;

    // Fires the event named like its handler member ("onclick", any case)
    // at the element. False when the element has no such handler member
    // (a made-up name fires nothing) or a handler cancelled the event.
    bool FireElementEvent(const PageObject& element, const std::string& event) const;

    void SetInnerHtml(const PageObject& element, const std::string& text) const;
    void SetInnerText(const PageObject& element, const std::string& text) const;
    void SetOuterHtml(const PageObject& element, const std::string& text) const;
    void SetOuterText(const PageObject& element, const std::string& text) const;

    void Focus(const PageObject& element) const;

    // An input is shown or hidden through its type (an input hidden here
    // gets its own type back when shown); any other element through its
    // style's display ("block" or "none").
    bool SetElementVisible(const PageObject& element, bool visible) const;

    // Calls the document method named `member` (found ignoring case) with
    // one text argument.
    std::string CallDocumentMember(const std::string& member, const std::string& argument) const;

    // Forms of the document; names and ids are compared exactly.
    PageObject Form(const std::string& key, int lookup_mode) const;
    bool SubmitForm(const std::string& key, int lookup_mode) const;

    // The browser has no pop-up windows: the pop-up is a layer on top of the
    // page, in a shadow tree so the page's styles stay out of it, placed at
    // x, y of the visible page (of `anchor`'s top left corner when given).
    // It goes away on HidePopup or when the user presses a mouse button
    // outside it. Colours are 0xBBGGRR as ColourText reads them.
    PageObject ShowPopup(int x, int y, int width, int height, const std::string& html, int background = 0xFFFFFF,
                         int border_width = 1, int border_colour = 0xC0C0C0, const PageObject& anchor = {}) const;
    void HidePopup(const PageObject& popup) const;

    // Six upper-case hex digits, red first (the lowest byte), no "#".
    static std::string ColourText(int colour);

    PageObject ElementsByTagName(const std::string& tag) const;

    // The element's offset summed over its offset parents.
    int AbsoluteLeft(const PageObject& element) const;
    int AbsoluteTop(const PageObject& element) const;

private:
    bool Click(const char* tag, const std::string& key, int key_mode, bool exact) const;
};

}  // namespace examdesk
