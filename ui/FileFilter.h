// The Open dialog's filter list in its Windows form, and the form Qt's file dialog wants.
#pragma once

#include <QString>

namespace zembro {

// "Name(*.A;*.B)\0*.A;*.B\0All(*.*)\0*.*\0\0" → "Name(*.A *.B);;All(*)". Qt takes the patterns
// from the parentheses and does not split at ";". "*.*", which matches every file on Windows,
// becomes "*", since Qt's "*.*" would hide files without a dot.
QString QtFilterFromWindowsFilter(const QString& windowsFilter);

} // namespace zembro
