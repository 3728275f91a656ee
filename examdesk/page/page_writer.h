#pragma once
// Drives the page of an embedded browser from outside: attaches to the
// document a browser view shows and replaces the whole page with generated
// HTML. The single-question window writes each question's page this way.
//
// Holds one reference, to the document; copies share it. Writing or
// navigating does not detach: later calls act on whatever document the view
// then shows. Nothing here shows a message or reports a failed write.
// Window thread only; calls wait for the page at most the browser
// control's script bound (1000 ms).

#include "page/page_object.h"

#include <string>

class QWidget;

namespace examdesk {

class PageWriter {
public:
    PageWriter() = default;

    // Neither a document nor a window: false, nothing changes.
    bool Attach();
    // Holds `document` from now on; true exactly when it is not empty.
    bool Attach(const PageObject& document);
    // The document of the browser view that is `window` or lies below it
    // (DocumentFromWindow); a null window counts as not given.
    bool Attach(QWidget* window);

    bool DocumentFromWindow(QWidget* window, PageObject& document) const;
    QWidget* FindBrowserWindow(QWidget* parent) const;

    // Replaces the page by `html` (GBK) through the document's open, write
    // and close. true when the page had taken it within the bound; a busy
    // page may still take it later.
    bool WritePage(const std::string& html) const;

    // Drops the reference; the writer is then as newly made.
    void Release() { document_.Release(); }
    const PageObject& Document() const { return document_; }

protected:
    PageObject document_;
};

}  // namespace examdesk
