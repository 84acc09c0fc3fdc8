// The bytes of a local file's name, which the program opens by, from the text Qt gives for it.
//
// Qt holds names as text and decodes a name that is no UTF-8 (code page 932 bytes brought from
// Windows, say) with replacement characters, so the text alone may no longer open the file.
#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace zembro {

// The bytes of a path that a dialog gave. Each part of the path that names nothing as encoded
// is looked up among the entries of its folder: the one whose name Qt shows as that part.
std::string FileNameBytes(const QString& path);

// The bytes of a local file's URL (a dropped file): its path undone from percent-encoding,
// which carries the bytes of any name unchanged.
std::string FileNameBytes(const QUrl& url);

} // namespace zembro
