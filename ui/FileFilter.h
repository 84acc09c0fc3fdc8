// The Open dialog's filter list in its Windows form, and the form Qt's file dialog wants.
#pragma once

#include <QString>

namespace zembro {

// "Name(*.A;*.B)\0*.A;*.B\0All(*.*)\0*.*\0\0" → "Name(*.A;*.B) (*.[Aa] *.[Bb]);;All(*.*) (*)".
// Qt takes the patterns from the last parentheses and does not split at ";"; a dialog that
// hides the filters' details shows the name as the Windows form gives it. Each pattern matches
// in any letter case, as on Windows. "*.*", which matches every file on Windows, becomes "*",
// since Qt's "*.*" would hide files without a dot.
QString QtFilterFromWindowsFilter(const QString& windowsFilter);

} // namespace zembro
