#include "engine/LayoutExport.h"

#include "platform/Cp932.h"

namespace zembro {

void LayoutRecorder::OnEntry(const LayoutEntry& entry) {
    // A counted entry's position is the walk's own running offset; an ignored entry adds
    // nothing, so the offset tracked so far still holds.
    if (entry.kind != LayoutKind::Ignored) {
        runningOffset_ = entry.position - 1;
    }
    CloseGroupsAtOrBelow(entry.level);

    LayoutRow row{entry, std::nullopt};
    if (entry.kind == LayoutKind::Elementary) {
        row.length = entry.picSize;
        runningOffset_ += entry.picSize * entry.occurs;
    }
    rows_.push_back(std::move(row));
    if (entry.kind == LayoutKind::Group && !entry.hasOccurs) {
        openGroups_.push_back(rows_.size() - 1);
    }
}

void LayoutRecorder::OnOccursGroupEnd(std::size_t entryIndex, std::int64_t occurrenceBytes) {
    if (entryIndex >= rows_.size()) {
        return;
    }
    LayoutRow& group = rows_[entryIndex];
    group.length = occurrenceBytes;
    // Groups inside the table end with its first occurrence, where their positions lie.
    runningOffset_ = group.entry.position - 1 + occurrenceBytes;
    CloseGroupsAbove(entryIndex);
    runningOffset_ = group.entry.position - 1 + occurrenceBytes * group.entry.occurs;
}

void LayoutRecorder::OnWalkEnd(std::int64_t total) {
    runningOffset_ = total;
    CloseGroupsAbove(0);
    walkEnded_ = true;
}

void LayoutRecorder::CloseGroupsAbove(std::size_t firstIndex) {
    while (!openGroups_.empty() && openGroups_.back() >= firstIndex) {
        LayoutRow& group = rows_[openGroups_.back()];
        group.length = runningOffset_ - (group.entry.position - 1);
        openGroups_.pop_back();
    }
}

void LayoutRecorder::CloseGroupsAtOrBelow(std::int32_t level) {
    // Open groups nest, so their levels rise from the front to the back.
    while (!openGroups_.empty() && rows_[openGroups_.back()].entry.level >= level) {
        LayoutRow& group = rows_[openGroups_.back()];
        group.length = runningOffset_ - (group.entry.position - 1);
        openGroups_.pop_back();
    }
}

std::u16string_view LayoutKindName(LayoutKind kind) {
    switch (kind) {
    case LayoutKind::Group:
        return u"group";
    case LayoutKind::Elementary:
        return u"elementary";
    case LayoutKind::Ignored:
        return u"ignored";
    }
    return u"";
}

namespace {

// The nine columns of a row, as text; std::nullopt for an empty value.
struct RowFields {
    std::int64_t line;
    std::int64_t level;
    std::string name;
    std::string kind;
    std::optional<std::int64_t> position;
    std::optional<std::int64_t> length;
    std::int64_t occurs;
    std::optional<std::int64_t> total;
    std::string picture;
};

constexpr const char* kColumnNames[] = {"line",   "level",  "name",  "kind",   "position",
                                        "length", "occurs", "total", "picture"};

RowFields MakeRowFields(const LayoutRow& row) {
    const LayoutEntry& e = row.entry;
    RowFields f{};
    f.line = e.line;
    f.level = e.level;
    f.name = platform::Utf8FromUtf16(e.name);
    f.kind = platform::Utf8FromUtf16(LayoutKindName(e.kind));
    if (e.kind != LayoutKind::Ignored) {
        f.position = e.position;
    }
    f.length = row.length;
    f.occurs = e.occurs;
    if (row.length) {
        f.total = *row.length * e.occurs;
    }
    if (e.kind != LayoutKind::Group) {
        f.picture = platform::Utf8FromUtf16(e.picture);
    }
    return f;
}

std::string NumberText(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string();
}

} // namespace

std::string QuoteCsvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string out = "\"";
    for (const char ch : field) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
    return out;
}

std::string QuoteJsonString(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string FormatLayoutCsv(const std::vector<LayoutRow>& rows) {
    std::string out;
    for (std::size_t i = 0; i < std::size(kColumnNames); ++i) {
        out += i == 0 ? "" : ",";
        out += kColumnNames[i];
    }
    out += "\r\n";
    for (const LayoutRow& row : rows) {
        const RowFields f = MakeRowFields(row);
        out += std::to_string(f.line) + ',' + std::to_string(f.level) + ',' +
               QuoteCsvField(f.name) + ',' + f.kind + ',' + NumberText(f.position) + ',' +
               NumberText(f.length) + ',' + std::to_string(f.occurs) + ',' + NumberText(f.total) +
               ',' + QuoteCsvField(f.picture) + "\r\n";
    }
    return out;
}

std::string FormatLayoutJson(const std::vector<LayoutRow>& rows, std::string_view fileUtf8,
                             std::int64_t total, bool errorSeen) {
    const auto number = [](const std::optional<std::int64_t>& value) {
        return value ? std::to_string(*value) : std::string("null");
    };
    const auto text = [](const std::string& value) {
        return value.empty() ? std::string("null") : QuoteJsonString(value);
    };
    std::string out = "{\"file\":" + QuoteJsonString(fileUtf8) +
                      ",\"total\":" + std::to_string(total) +
                      ",\"errorSeen\":" + (errorSeen ? "true" : "false") + ",\"entries\":[";
    bool first = true;
    for (const LayoutRow& row : rows) {
        const RowFields f = MakeRowFields(row);
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"line\":" + std::to_string(f.line) + ",\"level\":" + std::to_string(f.level) +
               ",\"name\":" + text(f.name) + ",\"kind\":" + QuoteJsonString(f.kind) +
               ",\"position\":" + number(f.position) + ",\"length\":" + number(f.length) +
               ",\"occurs\":" + std::to_string(f.occurs) + ",\"total\":" + number(f.total) +
               ",\"picture\":" + text(f.picture) + "}";
    }
    out += "\n]}\n";
    return out;
}

} // namespace zembro
