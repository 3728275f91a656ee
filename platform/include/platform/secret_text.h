#pragma once
// Typed passwords do not outlive their use in memory we can reach: the field
// and our copies are overwritten with spaces before they are let go.

#include <QString>

#include <string>

class QLineEdit;

namespace platform {

// Overwrites the text the field holds in place, then empties the field.
void WipeLineEdit(QLineEdit& field);
// Overwrites the characters in place (a shared buffer is overwritten for
// every holder: that is the point).
void WipeQString(QString& text);
void WipeString(std::string& text);

}  // namespace platform
