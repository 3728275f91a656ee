/*
 * Keeps one document reference set by Attach and writes whole pages into it; the window lookups
 * defer to the browser_windows.h functions of the same names.
 */
#include "page/page_writer.h"

#include "page/browser_windows.h"
#include "page/page_call.h"

namespace examdesk {

bool PageWriter::Attach() { return false; }

bool PageWriter::Attach(const PageObject& document) {
    document_ = document;
    return !document_.IsEmpty();
}

bool PageWriter::Attach(QWidget* window) {
    if (window == nullptr) return false;
    return DocumentFromWindow(window, document_);
}

bool PageWriter::DocumentFromWindow(QWidget* window, PageObject& document) const {
    return examdesk::DocumentFromWindow(window, document);
}

QWidget* PageWriter::FindBrowserWindow(QWidget* parent) const { return examdesk::FindBrowserWindow(parent); }

bool PageWriter::WritePage(const std::string& html) const {
    // The HTML travels as a[0], not inside the script; the answer is true only when the body
    // reached its return within the bound.
    return PageCall::Logical(document_, "o.open(); o.write(a[0]); o.close(); return true;", {html});
}

}  // namespace examdesk
