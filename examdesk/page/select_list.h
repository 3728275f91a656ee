#pragma once
// A select element of a page and its options, handed out by WebPage.
// Positions are 1-based; SelectedIndex answers as the page counts, 0-based
// with -1 for no selection. An unbound list answers 0, false or "" and
// changes nothing. The list keeps its own references: it stays usable after
// the WebPage that made it is gone.

#include "page/page_object.h"

#include <string>

namespace examdesk {

class SelectList {
public:
    SelectList() = default;

    // Holds `element` and its options collection from now on.
    void Bind(const PageObject& element);
    bool IsBound() const { return !element_.IsEmpty(); }

    int OptionCount() const;
    std::string OptionText(int position) const;  // GBK
    bool SetOptionText(int position, const std::string& text) const;
    std::string OptionValue(int position) const;
    bool SetOptionValue(int position, const std::string& value) const;
    int SelectedIndex() const;
    void SelectPosition(int position) const;

    void Release();
    const PageObject& Element() const { return element_; }

private:
    PageObject element_;
    PageObject options_;
};

}  // namespace examdesk
