/*
 * Each method turns a 1-based position into a 0-based index and runs a script body on the
 * collection through PageCall. The kItem prefix answers null for a negative or missing index; for
 * example, position 0 gives a[0] = -1, so IsChecked is false.
 */
#include "page/element_group.h"

#include "page/page_call.h"

namespace examdesk {

namespace {

// Every body starts from the item at 0-based index a[0].
constexpr char kItem[] = "var x = a[0] >= 0 ? o.item(a[0]) : null; if (!x) return null; ";

std::string ItemBody(std::string_view rest) { return kItem + std::string(rest); }

}  // namespace

// The length is read through GetInteger, so an empty collection reference gives 0.
int ElementGroup::Count() const { return PageCall::GetInteger(collection_, "length"); }

bool ElementGroup::IsChecked(int position) const {
    return PageCall::Logical(collection_, ItemBody("return x.checked === true;"), {position - 1});
}

void ElementGroup::Check(int position) const {
    // Check and Uncheck share one body; the new state travels as a[1].
    PageCall::Run(collection_, ItemBody("x.checked = a[1]; return true;"), {position - 1, true});
}

void ElementGroup::Uncheck(int position) const {
    PageCall::Run(collection_, ItemBody("x.checked = a[1]; return true;"), {position - 1, false});
}

std::string ElementGroup::ItemValue(int position) const {
    return PageCall::Text(collection_, ItemBody("return text(x.value);"), {position - 1});
}

}  // namespace examdesk
