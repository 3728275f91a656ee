#pragma once
// A group of like-named elements of a page (the radio buttons or check boxes
// of one name), handed out by WebPage. Positions are 1-based. A group over
// nothing, or a position outside it, answers 0, false or "" and changes
// nothing. The group keeps its own reference: it stays usable after the
// WebPage that made it is gone.

#include "page/page_object.h"

#include <string>

namespace examdesk {

class ElementGroup {
public:
    ElementGroup() = default;
    explicit ElementGroup(const PageObject& collection) : collection_(collection) {}

    void SetCollection(const PageObject& collection) { collection_ = collection; }
    int Count() const;
    bool IsChecked(int position) const;
    void Check(int position) const;
    void Uncheck(int position) const;
    std::string ItemValue(int position) const;  // GBK

    void Release() { collection_.Release(); }
    const PageObject& Collection() const { return collection_; }

private:
    PageObject collection_;
};

// The same group under a second type, for callers that keep two kinds apart.
class ElementGroup2 : public ElementGroup {
public:
    using ElementGroup::ElementGroup;
};

}  // namespace examdesk
