#pragma once
// Member access on page objects by name: how the automation classes talk to
// a page. A call is a short JavaScript function run in the page, in the
// program's script world (page_connection.h), so that nothing the page's own
// script replaced (Document.prototype.write, Array.prototype.map, ...)
// changes what the call does; the function
// text is always program text, and every outside value (keys, texts typed by
// a user, generated HTML, member names asked for by a caller) travels as a
// JSON argument, so no text can change what the script does.
//
// Texts cross in GBK, the program's code page, and are converted to the
// page's strings here. A call on an empty or stale reference, a member the
// page does not have, or a page that throws or does not answer in time gives
// the empty value of the kind asked for: "", 0, false or an empty reference.

#include "page/page_object.h"

#include <QString>
#include <QVariant>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace examdesk {

// An argument of a page call: a GBK text, a text that is already Unicode
// (addresses and paths), a number, a logical, an object.
using PageArgument = std::variant<std::string, QString, int, bool, PageObject>;

class PageCall {
public:
    // How references and the live document travel between program and page.
    static constexpr char kIdKey[] = "$ref";
    static constexpr char kTokenKey[] = "$tok";
    static constexpr char kDocumentKey[] = "$doc";

    // Runs `body` as the statements of a strict-mode JavaScript function in
    // which these names are bound:
    //   o     the target, resolved (null when empty or stale),
    //   a     the further arguments, page objects resolved the same way,
    //   ref   ref(x) makes the answer a reference to page object x,
    //   text  text(v) is v as a text ("" for objects, undefined and null),
    //   member  member(x, n) is the name of x's member n, found ignoring
    //         case as late-bound names are (undefined when x has none),
    //   R     the page's table of handed-out objects, on which a body may
    //         keep state of its own (it lasts until the next page load).
    // The answer is the function's return value as the engine converts it.
    static QVariant Run(const PageObject& target, std::string_view body,
                        const std::vector<PageArgument>& args = {});

    static std::string Text(const PageObject& target, std::string_view body,
                            const std::vector<PageArgument>& args = {});
    static int Integer(const PageObject& target, std::string_view body,
                       const std::vector<PageArgument>& args = {});
    static bool Logical(const PageObject& target, std::string_view body,
                        const std::vector<PageArgument>& args = {});
    static PageObject Object(const PageObject& target, std::string_view body,
                             const std::vector<PageArgument>& args = {});

    // One member, read or written by name (found ignoring case).
    static std::string GetText(const PageObject& target, std::string_view member);
    static int GetInteger(const PageObject& target, std::string_view member);
    static PageObject GetObject(const PageObject& target, std::string_view member);
    // True when the target has the member and took the value.
    static bool Put(const PageObject& target, std::string_view member, const PageArgument& value);

    // Position i (1-based) of a collection: its "item"(i - 1).
    static PageObject Item(const PageObject& collection, int position);

    // The script that lets the page drop one reference it handed out.
    static QString ReleaseScript(double id, const QString& token);
};

}  // namespace examdesk
