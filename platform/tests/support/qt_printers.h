/*
 * Gives GoogleTest PrintTo overloads so failed expectations show QString and QVariant values as
 * readable text.
 */
#pragma once
// Readable test failures for Qt values.

#include <QString>
#include <QVariant>

#include <ostream>

// Quoted, so an empty or space-padded text stays visible.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// The type name comes first, because toString gives an empty text for types it cannot convert.
inline void PrintTo(const QVariant& value, std::ostream* os) {
    *os << value.typeName() << ' ' << value.toString().toStdString();
}
