#include "engine/LayoutExport.h"

#include "engine/CobolWords.h"
#include "engine/EngineImpl.h"
#include "engine/EntryWords.h"
#include "engine/PicSize.h"
#include "engine/Saturating.h"
#include "platform/Cp932.h"
#include "platform/SourceEncoding.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <array>

namespace zembro {

std::optional<std::int64_t> LayoutRowEnd(const LayoutRow& row) {
    if (!row.position || !row.length) {
        return std::nullopt;
    }
    return ExtentEnd(*row.position, *row.length);
}

std::optional<std::int64_t> LayoutRowTotal(const LayoutRow& row) {
    if (!row.length) {
        return std::nullopt;
    }
    return SaturatingMultiply(*row.length, row.occurs);
}

std::u16string_view LayoutRowKindName(LayoutRowKind kind) {
    switch (kind) {
    case LayoutRowKind::Group:
        return u"group";
    case LayoutRowKind::Elementary:
        return u"elementary";
    case LayoutRowKind::Redefines:
        return u"redefines";
    case LayoutRowKind::Condition:
        return u"condition";
    case LayoutRowKind::Renames:
        return u"renames";
    }
    return u"";
}

std::u16string LayoutFieldText(std::int32_t headerLines, const LayoutRow& row,
                               LayoutColumn column) {
    const auto number = [](const std::optional<std::int64_t>& value) {
        std::u16string text;
        if (value) {
            AppendDecimal(text, *value);
        }
        return text;
    };
    switch (column) {
    case LayoutColumn::File:
        return {};
    case LayoutColumn::Line:
        return number(LayoutShownLine(headerLines, row));
    case LayoutColumn::Level:
        return number(row.level);
    case LayoutColumn::Name:
        return row.name;
    case LayoutColumn::Kind:
        return std::u16string(LayoutRowKindName(row.kind));
    case LayoutColumn::Usage:
        return row.usage;
    case LayoutColumn::Picture:
        return row.picture;
    case LayoutColumn::Position:
        return number(row.position);
    case LayoutColumn::Length:
        return number(row.length);
    case LayoutColumn::End:
        return number(LayoutRowEnd(row));
    case LayoutColumn::Occurs:
        return number(row.occurs);
    case LayoutColumn::Total:
        return number(LayoutRowTotal(row));
    case LayoutColumn::Redefines:
        return row.redefines;
    case LayoutColumn::Counted:
        return row.counted ? u"true" : u"false";
    case LayoutColumn::Note:
        return row.note;
    case LayoutColumn::Copybook:
        return row.copybook;
    }
    return {};
}

namespace {

template <typename Char> bool StartsLikeAFormula(std::basic_string_view<Char> text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string SpreadsheetSafeText(std::string_view utf8) {
    if (!StartsLikeAFormula(utf8)) {
        return std::string(utf8);
    }
    std::string safe = "'";
    safe += utf8;
    return safe;
}

std::u16string SpreadsheetSafeText(std::u16string_view text) {
    if (!StartsLikeAFormula(text)) {
        return std::u16string(text);
    }
    std::u16string safe = u"'";
    safe += text;
    return safe;
}

std::u16string LayoutSpreadsheetFieldText(const CountReport& report, const LayoutRow& row,
                                          LayoutColumn column) {
    std::u16string text = LayoutFieldText(report, row, column);
    return IsLayoutTextColumn(column) ? SpreadsheetSafeText(text) : text;
}

std::string LayoutFileText(std::string_view nameBytes) {
    return platform::Utf8FromUtf16(platform::DecodeFileNameEscapingBytes(nameBytes));
}

std::string ValidUtf8(std::string_view bytes) {
    return platform::Utf8FromUtf16(platform::Utf16FromUtf8(bytes));
}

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

std::string FormatLayoutCsvHeader() {
    std::string out;
    for (const char* name : kLayoutColumnNames) {
        if (!out.empty()) {
            out += ',';
        }
        out += name;
    }
    out += "\r\n";
    return out;
}

LayoutCsvRowWriter::LayoutCsvRowWriter(std::string_view fileName, std::int32_t headerLines,
                                       CsvReader reader)
    : headerLines_(headerLines), spreadsheet_(reader == CsvReader::Spreadsheet) {
    const std::string file = LayoutFileText(fileName);
    fileCell_ = QuoteCsvField(spreadsheet_ ? SpreadsheetSafeText(file) : file);
}

void LayoutCsvRowWriter::Append(const LayoutRow& row, std::string& out) const {
    out += fileCell_;
    for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
        const auto id = static_cast<LayoutColumn>(column);
        std::u16string text = LayoutFieldText(headerLines_, row, id);
        if (spreadsheet_ && IsLayoutTextColumn(id)) {
            text = SpreadsheetSafeText(text);
        }
        out += ',';
        out += QuoteCsvField(platform::Utf8FromUtf16(text));
    }
    out += "\r\n";
}

std::string FormatLayoutCsvRows(const CountReport& report, std::string_view fileName,
                                CsvReader reader) {
    const LayoutCsvRowWriter writer(fileName, report.headerLines, reader);
    std::string out;
    for (const LayoutRow& row : report.rows) {
        writer.Append(row, out);
    }
    return out;
}

std::string FormatLayoutJsonHead(const CountReport& report, std::string_view fileName) {
    std::string out = "{\"file\":" + QuoteJsonString(LayoutFileText(fileName));
    if (!platform::IsValidUtf8(fileName)) {
        // The cell is for people; the bytes name the file exactly.
        static constexpr char kHex[] = "0123456789abcdef";
        out += ",\"file_bytes\":\"";
        for (const char ch : fileName) {
            const auto byte = static_cast<unsigned char>(ch);
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
        out += '"';
    }
    out += ",\"rules\":" + QuoteJsonString(LayoutRulesName(report.rules)) +
           ",\"total\":" + std::to_string(report.walkTotal) +
           ",\"listingTotal\":" + std::to_string(report.total) +
           ",\"errorSeen\":" + (report.errorSeen ? "true" : "false") + ",\"entries\":[";
    return out;
}

void AppendLayoutJsonEntry(std::int32_t headerLines, const LayoutRow& row, std::string& out) {
    out += '{';
    for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
        const auto id = static_cast<LayoutColumn>(column);
        if (column > 1) {
            out += ',';
        }
        out += '"';
        out += kLayoutColumnNames[column];
        out += "\":";
        const std::string text = platform::Utf8FromUtf16(LayoutFieldText(headerLines, row, id));
        if (text.empty()) {
            out += "null";
        } else if (IsLayoutTextColumn(id)) {
            out += QuoteJsonString(text);
        } else {
            out += text; // a number, or true or false
        }
    }
    out += '}';
}

std::string FormatLayoutJsonLine(const CountReport& report, std::string_view fileName) {
    std::string out = FormatLayoutJsonHead(report, fileName);
    bool firstRow = true;
    for (const LayoutRow& row : report.rows) {
        if (!firstRow) {
            out += ',';
        }
        firstRow = false;
        AppendLayoutJsonEntry(report.headerLines, row, out);
    }
    out += kLayoutJsonEnd;
    return out;
}

void LayoutJsonLineWriter::Add(const LayoutRow& row) {
    entry_.clear();
    if (!first_) {
        entry_ += ',';
    }
    first_ = false;
    AppendLayoutJsonEntry(headerLines_, row, entry_);
    entries_.Append(entry_);
}

platform::FileError
LayoutJsonLineWriter::WriteLine(const CountReport& report, std::string_view fileName,
                                const std::function<void(std::string_view)>& write) {
    first_ = true;
    if (entries_.Failed()) {
        return entries_.Drain(write); // no line rather than one without its entries
    }
    write(FormatLayoutJsonHead(report, fileName));
    if (platform::FileError error = entries_.Drain(write)) {
        return error;
    }
    write(kLayoutJsonEnd);
    return {};
}

} // namespace zembro
