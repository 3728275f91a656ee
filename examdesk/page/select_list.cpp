/*
 * Binds a select element and fetches its options collection once, at Bind; option calls go through
 * that collection, and PageCall::Item turns their 1-based positions into the page's 0-based
 * indexes.
 */
#include "page/select_list.h"

#include "page/page_call.h"

namespace examdesk {

void SelectList::Bind(const PageObject& element) {
    element_ = element;
    // An element without options leaves options_ empty, so the option calls then answer empty
    // values while the selection calls still reach the element.
    options_ = PageCall::GetObject(element_, "options");
}

int SelectList::OptionCount() const { return PageCall::GetInteger(options_, "length"); }

std::string SelectList::OptionText(int position) const {
    return PageCall::GetText(PageCall::Item(options_, position), "text");
}

bool SelectList::SetOptionText(int position, const std::string& text) const {
    return PageCall::Put(PageCall::Item(options_, position), "text", text);
}

std::string SelectList::OptionValue(int position) const {
    return PageCall::GetText(PageCall::Item(options_, position), "value");
}

bool SelectList::SetOptionValue(int position, const std::string& value) const {
    return PageCall::Put(PageCall::Item(options_, position), "value", value);
}

int SelectList::SelectedIndex() const { return PageCall::GetInteger(element_, "selectedIndex"); }

// Position 1 writes selectedIndex 0; position 0 writes -1, which clears the selection.
void SelectList::SelectPosition(int position) const { PageCall::Put(element_, "selectedIndex", position - 1); }

void SelectList::Release() {
    element_.Release();
    options_.Release();
}

}  // namespace examdesk
