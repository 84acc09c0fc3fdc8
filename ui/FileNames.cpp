#include "ui/FileNames.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace zembro {

namespace {

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(path), ignored);
}

// The entry of folder whose name Qt decodes to part, or part as Qt encodes it when none does.
std::string FindEntryShownAs(const std::string& folder, const QString& part) {
    const std::string encoded = QFile::encodeName(part).toStdString();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(folder.empty() ? std::string(".") : folder), error)) {
        const std::string name = entry.path().filename().native();
        if (QFile::decodeName(QByteArray::fromStdString(name)) == part) {
            return name;
        }
    }
    return encoded;
}

} // namespace

std::string FileNameBytes(const QString& path) {
    const std::string encoded = QFile::encodeName(path).toStdString();
    // Only a name Qt could not decode lost its bytes: it holds a replacement character.
    if (!path.contains(QChar(QChar::ReplacementCharacter)) || Exists(encoded)) {
        return encoded;
    }
    const QStringList parts = path.split(QChar(u'/'));
    std::string bytes;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            bytes += '/';
        }
        const QString& part = parts[i];
        if (!part.contains(QChar(QChar::ReplacementCharacter))) {
            bytes += QFile::encodeName(part).toStdString();
            continue;
        }
        bytes += FindEntryShownAs(bytes, part);
    }
    return bytes;
}

std::string FileNameBytes(const QUrl& url) {
    if (!url.isLocalFile() || !url.host().isEmpty()) {
        return QFile::encodeName(url.toLocalFile()).toStdString();
    }
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

} // namespace zembro
