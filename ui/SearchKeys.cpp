/*
 * Finds the row of a stored key name and rebuilds a search button's texts from it.
 */
#include "ui/SearchKeys.h"

#include "ui/QtText.h"

namespace zembro {

const SearchKeyName& LookUpSearchKeyName(const QString& name) {
    for (const auto& row : kSearchKeyNames) {
        if (name.compare(FromView(row.name), Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return kSearchKeyFallback;
}

// With the F3 row "X(F2)" becomes "X(F3)": the old suffix is cut, so relabelling never piles up.
QString RelabelSearchCaption(const QString& caption, const SearchKeyName& row) {
    return caption.left(1) + FromView(row.captionSuffix);
}

QString RelabelSearchToolTip(const QString& toolTip, const SearchKeyName& row) {
    return toolTip.left(3) + FromView(row.toolTipSuffix);
}

} // namespace zembro
