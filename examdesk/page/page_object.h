#pragma once
// A counted reference to an object of a page (document, element, collection,
// frame window, form, pop-up), or empty. Copying a PageObject adds a reference
// to the same page object; releasing the last copy lets the page drop it.
//
// The page keeps the objects it handed out in a table of its own, stamped
// with a token that is new for every page load: a reference that outlives its
// page (after a navigation) therefore denotes nothing rather than whatever
// object the next page put at the same place. The document reference made by
// an attachment is different: it always denotes the document the browser
// shows at the time of each call, so it survives writing and navigating.

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <memory>

namespace examdesk {

class PageConnection;

class PageObject {
public:
    PageObject() = default;

    // The document shown by the connection's page, looked up anew at every call.
    static PageObject CurrentDocument(std::shared_ptr<const PageConnection> connection);

    // The reference a page call handed back (see PageCall's `ref`), made in
    // the page that `origin` lives in; empty when the answer holds none.
    static PageObject FromAnswer(const PageObject& origin, const QVariant& answer);

    bool IsEmpty() const { return handle_ == nullptr; }
    // True for the reference CurrentDocument made (and copies of it).
    bool IsCurrentDocument() const;
    void Release() { handle_.reset(); }

    // The page that answers calls on this object; null when empty.
    const PageConnection* Connection() const;

    // How the object travels as an argument of a page call (null when empty).
    QJsonValue ToScriptArgument() const;

private:
    struct Handle;
    explicit PageObject(std::shared_ptr<const Handle> handle) : handle_(std::move(handle)) {}

    std::shared_ptr<const Handle> handle_;
};

}  // namespace examdesk
