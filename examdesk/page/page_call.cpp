/*
 * Builds one self-contained script for each call and runs it on the target's connection. The
 * script has three parts: a prelude that finds or creates the page's table of handed-out objects
 * and defines its helpers, a JSON array of arguments with the target first, and the caller's body
 * wrapped in a function. The typed wrappers narrow the answer and fall back to "", 0 or false when
 * its type does not fit. Page objects cross as {$ref, $tok} handles. get turns a handle whose
 * token belongs to an earlier table into null.
 */
#include "page/page_call.h"

#include "platform/gbk_qt.h"
#include "page/page_connection.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace examdesk {

namespace {

// The table of handed-out objects lives on the page's window under a name no
// page of ours uses; a new page load starts a new table with a new token.
constexpr char kTableName[] = "__examdeskPageObjects";

// %1: the table's name.
constexpr char kPrelude[] = R"JS((function () {
'use strict';
var R = window['%1'];
if (!R) {
  R = {token: Date.now().toString(36) + Math.random().toString(36).slice(2), next: 1, objects: new Map()};
  Object.defineProperty(window, '%1', {value: R});
}
function get(h) {
  if (h === null || typeof h !== 'object') return h;
  if (h['$doc']) return document;
  if (h['$tok'] !== R.token) return null;
  var x = R.objects.get(h['$ref']);
  return x === undefined ? null : x;
}
function ref(x) {
  if (x === null || x === undefined || (typeof x !== 'object' && typeof x !== 'function')) return null;
  var id = R.next++;
  R.objects.set(id, x);
  return {'$ref': id, '$tok': R.token};
}
function text(v) {
  return typeof v === 'string' ? v : (typeof v === 'number' || typeof v === 'boolean') ? String(v) : '';
}
function member(x, n) {
  n = String(n);
  if (x === null || x === undefined) return undefined;
  x = Object(x);
  if (n in x) return n;
  var want = n.toLowerCase();
  for (var p = x; p; p = Object.getPrototypeOf(p)) {
    var names = Object.getOwnPropertyNames(p);
    for (var i = 0; i < names.length; i++) {
      if (names[i].toLowerCase() === want) return names[i];
    }
  }
  return undefined;
}
var args = )JS";

// Every argument goes through get, so handles become live page objects again. An exception in the
// body makes the whole script answer null.
constexpr char kBodyStart[] = R"JS(.map(get);
try {
  return (function (o, a, ref, text, member) {
)JS";

// The body sees o = the target (args[0]) and a = the remaining arguments. In strict mode it runs
// with this undefined.
constexpr char kBodyEnd[] = R"JS(
  }).call(undefined, args[0], args.slice(1), ref, text, member);
} catch (e) {
  return null;
}
})())JS";

// GBK text is converted to Unicode before it becomes JSON; a PageObject becomes its handle.
QJsonValue ToJson(const PageArgument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument)) return platform::FromGbk(*text);
    if (const auto* unicode = std::get_if<QString>(&argument)) return *unicode;
    if (const auto* number = std::get_if<int>(&argument)) return *number;
    if (const auto* logical = std::get_if<bool>(&argument)) return *logical;
    return std::get<PageObject>(argument).ToScriptArgument();
}

// JSON is a JavaScript literal, except that older engines end a line at the
// two Unicode line separators inside strings; escape them for any engine.
QString JsonLiteral(const QJsonArray& array) {
    QString json = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    json.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    json.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return json;
}

}  // namespace

// With no connection the answer is an empty QVariant, which every typed wrapper reads as its empty
// value.
QVariant PageCall::Run(const PageObject& target, std::string_view body, const std::vector<PageArgument>& args) {
    const PageConnection* connection = target.Connection();
    if (connection == nullptr) return {};
    QJsonArray values{target.ToScriptArgument()};
    for (const PageArgument& argument : args) values.append(ToJson(argument));
    // arg replaces each %1 in the prelude with the table's name.
    QString script = QString::fromLatin1(kPrelude).arg(QLatin1String(kTableName));
    script += JsonLiteral(values);
    script += QString::fromLatin1(kBodyStart);
    script += QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    script += QString::fromLatin1(kBodyEnd);
    return connection->Run(script);
}

std::string PageCall::Text(const PageObject& target, std::string_view body, const std::vector<PageArgument>& args) {
    const QVariant answer = Run(target, body, args);
    // Only a string answer counts; a number answer gives "" here, so bodies convert through text()
    // first.
    if (answer.typeId() != QMetaType::QString) return {};
    return platform::ToGbk(answer.toString());
}

int PageCall::Integer(const PageObject& target, std::string_view body, const std::vector<PageArgument>& args) {
    const QVariant answer = Run(target, body, args);
    if (answer.typeId() == QMetaType::Bool || answer.typeId() == QMetaType::QString) return 0;
    bool ok = false;
    const double number = answer.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return 0;
    // Truncated like an automation integer; numbers beyond its range saturate.
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(std::clamp(number, kMin, kMax)));
}

bool PageCall::Logical(const PageObject& target, std::string_view body, const std::vector<PageArgument>& args) {
    const QVariant answer = Run(target, body, args);
    // Only a boolean true counts; a truthy number or string gives false.
    return answer.typeId() == QMetaType::Bool && answer.toBool();
}

PageObject PageCall::Object(const PageObject& target, std::string_view body, const std::vector<PageArgument>& args) {
    return PageObject::FromAnswer(target, Run(target, body, args));
}

// member() tries the exact name first, then a case-insensitive match along the prototype chain. An
// absent member gives "".
std::string PageCall::GetText(const PageObject& target, std::string_view member) {
    return Text(target, "var n = member(o, a[0]); return n === undefined ? '' : text(o[n]);",
                {std::string(member)});
}

int PageCall::GetInteger(const PageObject& target, std::string_view member) {
    // Number() of a non-numeric value is NaN, which the finiteness check in Integer turns into 0.
    return Integer(target, "var n = member(o, a[0]); return n === undefined ? 0 : Number(o[n]);",
                   {std::string(member)});
}

PageObject PageCall::GetObject(const PageObject& target, std::string_view member) {
    return Object(target, "var n = member(o, a[0]); return n === undefined ? null : ref(o[n]);",
                  {std::string(member)});
}

bool PageCall::Put(const PageObject& target, std::string_view member, const PageArgument& value) {
    // An absent member gives false, so Put never creates a new property.
    return Logical(target, "var n = member(o, a[0]); if (n === undefined) return false; o[n] = a[1]; return true;",
                   {std::string(member), value});
}

PageObject PageCall::Item(const PageObject& collection, int position) {
    // Positions before the first must not wrap round to a large index.
    return Object(collection, "return a[0] >= 0 ? ref(o.item(a[0])) : null;", {position - 1});
}

// The entry is deleted only while the page's table still has the handle's token. After a page
// reload the release leaves the new table alone.
QString PageCall::ReleaseScript(double id, const QString& token) {
    const QJsonArray values{id, token};
    return QStringLiteral(
               "(function (v) { var R = window['%1']; if (R && R.token === v[1]) R.objects.delete(v[0]); })(%2)")
        .arg(QLatin1String(kTableName), JsonLiteral(values));
}

}  // namespace examdesk
