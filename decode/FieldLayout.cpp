/*
 * Turns the entries of a copybook into the flat list of fields by which one data record is
 * decoded. Entry texts, clauses and placements run in parallel, so one index means the same entry
 * in all three. The chosen 01 entry and what follows it, up to the next 01 or 77, become fields
 * that refer to each other by index. How a field is stored comes from its usage and from a scan of
 * its PICTURE string. A refusal ends the work at once with an error text, so the result must be
 * tested before its layout is used.
 */
#include "decode/FieldLayout.h"

#include "engine/CompilerRules.h"
#include "platform/Cp932.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <limits>

namespace zembro::decode {

namespace {

using compiler::EntryRole;
using compiler::Usage;

std::string Utf8(std::u16string_view text) {
    return platform::Utf8FromUtf16(text);
}

// The word after the level number, as written (the clauses keep it in upper case).
std::u16string WrittenName(const std::u16string& text, const compiler::EntryClauses& clauses) {
    // Without this test an unnamed entry would yield its second word, which is then the start of a
    // clause such as PIC, as its name.
    if (clauses.name.empty()) {
        return {};
    }
    const std::vector<std::u16string> words = compiler::SplitEntryWords(text);
    return words.size() > 1 ? words[1] : clauses.name;
}

// The storages whose value is a whole number of digits, as an ODO object needs.
bool IsDigitStorage(FieldStorage storage) {
    return storage == FieldStorage::Zoned || storage == FieldStorage::Packed ||
           storage == FieldStorage::Binary || storage == FieldStorage::NativeBinary ||
           storage == FieldStorage::CompX;
}

// An unsigned picture gives None whatever the placed entry says about the sign's position.
// Separate is tested before embedded, because leading or trailing applies to both forms.
SignForm SignOf(bool hasSign, const compiler::PlacedEntry& placed) {
    if (!hasSign) {
        return SignForm::None;
    }
    if (placed.signSeparate) {
        return placed.signLeading ? SignForm::LeadingSeparate : SignForm::TrailingSeparate;
    }
    return placed.signLeading ? SignForm::LeadingEmbedded : SignForm::TrailingEmbedded;
}

// How an elementary item of this usage and picture keeps its value.
void DescribeStorage(FieldSpec& field, Usage usage, const compiler::EntryClauses& clauses,
                     const compiler::PlacedEntry& placed) {
    const PictureReading picture = ReadPictureForDecoding(clauses.picture);
    // Set before the switch, so every usage starts with the picture's digits and scale. The
    // BINARY-CHAR family sets both back to 0.
    field.digits = picture.digits;
    field.scale = picture.scale;
    const SignForm sign = SignOf(picture.hasSign, placed);
    switch (usage) {
    case Usage::Display:
        switch (picture.kind) {
        case PictureClass::Numeric:
            field.storage = FieldStorage::Zoned;
            field.sign = sign;
            return;
        case PictureClass::DoubleByte:
            field.storage = FieldStorage::DoubleByte;
            return;
        case PictureClass::National:
            // PIC N without a usage is national, as COBOL 2002 and NSYMBOL(NATIONAL) have it.
            field.storage = FieldStorage::National;
            return;
        case PictureClass::Edited:
        case PictureClass::Text:
            field.storage = FieldStorage::Text;
            return;
        }
        return;
    case Usage::National:
        field.storage = FieldStorage::National;
        return;
    case Usage::Display1:
        field.storage = FieldStorage::DoubleByte;
        return;
    case Usage::Binary:
        field.storage = FieldStorage::Binary;
        // The position from a SIGN clause counts only for zoned items. Here TrailingEmbedded
        // merely marks the value as signed, since two's complement has no sign position to choose.
        field.sign = picture.hasSign ? SignForm::TrailingEmbedded : SignForm::None;
        return;
    case Usage::Comp5:
        field.storage = FieldStorage::NativeBinary;
        field.sign = picture.hasSign ? SignForm::TrailingEmbedded : SignForm::None;
        return;
    case Usage::BinaryChar:
    case Usage::BinaryShort:
    case Usage::BinaryLong:
    case Usage::BinaryDouble:
        // Signed unless written UNSIGNED, which the clauses do not keep.
        field.storage = FieldStorage::NativeBinary;
        field.sign = SignForm::TrailingEmbedded;
        field.digits = 0;
        field.scale = 0;
        return;
    case Usage::CompX:
        field.storage = FieldStorage::CompX;
        field.sign = picture.hasSign ? SignForm::TrailingEmbedded : SignForm::None;
        return;
    case Usage::Packed:
        field.storage = FieldStorage::Packed;
        field.sign = picture.hasSign ? SignForm::TrailingEmbedded : SignForm::None;
        return;
    case Usage::Comp1:
        field.storage = FieldStorage::Float4;
        return;
    case Usage::Comp2:
        field.storage = FieldStorage::Float8;
        return;
    case Usage::Pointer:
    case Usage::ProcedurePointer:
    case Usage::FunctionPointer:
    case Usage::Index:
        field.storage = FieldStorage::Address;
        return;
    }
}

// Holds the value between -1,073,741,824 and 1,073,741,823, half the range of the type. The result
// can then be negated, or two of them added, without overflow, and a huge repeat count cannot wrap
// round to a small or negative number.
std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min() / 2,
                                 std::numeric_limits<std::int32_t>::max() / 2));
}

} // namespace

// Scans the picture once, each symbol with its repeat count, and settles scale and kind
// afterwards, since both depend on everything the picture holds. S9(5)V99 counts 5 + 2 = 7 digits
// with 2 of them after the point, so digits is 7, scale is 2 and hasSign is set. An empty picture
// gives 0 digits and keeps the kind Text.
PictureReading ReadPictureForDecoding(std::u16string_view picture) {
    PictureReading reading;
    const std::u16string text = platform::AsciiUpperCopy(picture);
    bool seenPoint = false;
    bool seenDigit = false;
    bool letters = false; // X or A
    bool edited = false;  // an editing symbol
    std::int64_t digitsAfterPoint = 0;
    std::int64_t scalingAfterPoint = 0;
    std::int64_t scalingBeforeDigits = 0; // P positions left of every digit, no V before them
    std::int64_t scalingAfterDigits = 0;  // P positions right of the digits, before any V
    std::int64_t digits = 0;
    bool national = false;
    bool doubleByte = false;
    for (std::size_t i = 0; i < text.size();) {
        const char16_t symbol = text[i++];
        std::int64_t repeat = 1;
        if (i < text.size() && text[i] == u'(') {
            const std::size_t close = text.find(u')', i);
            // A parenthesis that is never closed ends the scan. The symbol in front of it is not
            // counted, while what was read earlier stands.
            if (close == std::u16string::npos) {
                break;
            }
            repeat = 0;
            for (std::size_t k = i + 1; k < close; ++k) {
                // The bound keeps the count at 9,999,999,999 or less, far inside 64 bits, by
                // ignoring further digits. Characters that are not digits are passed over, and
                // empty parentheses give a count of 0.
                if (text[k] >= u'0' && text[k] <= u'9' && repeat < 1'000'000'000) {
                    repeat = repeat * 10 + (text[k] - u'0');
                }
            }
            i = close + 1;
        }
        switch (symbol) {
        case u'9':
            digits += repeat;
            seenDigit = true;
            if (seenPoint) {
                digitsAfterPoint += repeat;
            }
            break;
        case u'S':
            reading.hasSign = true;
            break;
        case u'V':
            seenPoint = true;
            break;
        case u'P':
            // Where no V has come yet, a P is judged by whether a 9 has been seen, so the symbols
            // must be read from left to right.
            if (seenPoint) {
                scalingAfterPoint += repeat;
            } else if (seenDigit) {
                scalingAfterDigits += repeat;
            } else {
                scalingBeforeDigits += repeat;
            }
            break;
        case u'X':
        case u'A':
            letters = true;
            break;
        case u'N':
            national = true;
            break;
        case u'G':
            doubleByte = true;
            break;
        default:
            edited = true; // Z * + - . , CR DB B 0 / and currency signs
            break;
        }
    }
    reading.digits = ClampToInt32(digits);
    if (seenPoint) {
        // Digits and P positions after V add up: V99 gives 2 and VPP99 gives 2 + 2 = 4. P
        // positions between the digits and a closing V count the other way, so 99PPV gives -2.
        reading.scale = ClampToInt32(digitsAfterPoint + scalingAfterPoint - scalingAfterDigits);
    } else if (scalingBeforeDigits > 0) {
        // PIC PP99: the point stands left of the scaling positions.
        reading.scale = ClampToInt32(scalingBeforeDigits + digits);
    } else {
        // The point stands right of the last position here, so the scale is 0 or negative. 9(3)PP
        // gives -2, and the stored digits 123 mean 12300.
        reading.scale = ClampToInt32(-scalingAfterDigits);
    }
    // The first class that fits wins, so the order ranks them. One X makes a picture Text even
    // when it also holds editing symbols, and ZZ9 is Edited although it has a digit position.
    // Numeric remains for pictures of 9, S, V and P alone; without a digit position the default
    // Text stays.
    if (doubleByte) {
        reading.kind = PictureClass::DoubleByte;
    } else if (national) {
        reading.kind = PictureClass::National;
    } else if (letters) {
        reading.kind = PictureClass::Text;
    } else if (edited) {
        reading.kind = PictureClass::Edited;
    } else if (digits > 0) {
        reading.kind = PictureClass::Numeric;
    }
    return reading;
}

// Reads each entry on its own and places nothing, so a record that LayOutRecordFields would refuse
// is still listed. An unnamed 01 entry gives an empty string.
std::vector<std::string> RecordNames(const std::vector<std::u16string>& entryTexts) {
    std::vector<std::string> names;
    for (const std::u16string& text : entryTexts) {
        const compiler::EntryClauses clauses = compiler::ReadEntryClauses(text);
        if (clauses.level == 1) {
            names.push_back(Utf8(WrittenName(text, clauses)));
        }
    }
    return names;
}

FieldLayoutResult LayOutRecordFields(const std::vector<std::u16string>& entryTexts,
                                     const std::vector<compiler::EntryClauses>& clauses,
                                     const compiler::RecordLayout& placed,
                                     std::u16string_view recordName) {
    FieldLayoutResult result;
    // The clauses hold names in upper case, so folding the wanted name once allows a plain
    // comparison.
    const std::u16string wanted = platform::AsciiUpperCopy(recordName);
    std::size_t first = clauses.size();
    for (std::size_t e = 0; e < clauses.size(); ++e) {
        if (clauses[e].level == 1 && (wanted.empty() || clauses[e].name == wanted)) {
            first = e;
            break;
        }
    }
    if (first == clauses.size()) {
        result.error = wanted.empty() ? "the copybook has no 01 record"
                                      : "the copybook has no 01 record " + Utf8(recordName);
        result.refusal = FieldLayoutResult::Refusal::NoRecord;
        result.name = Utf8(recordName);
        return result;
    }
    // This refers into the result, so a refusal further down returns with the fields made so far
    // still in it.
    std::vector<FieldSpec>& fields = result.layout.fields;
    std::vector<std::u16string> upperNames; // the clauses' names, for REDEFINES and ODO
    // Skipped entries get no field, so field indexes and entry indexes drift apart. This list and
    // upperNames grow in step with fields to bridge that. The pointers lead into the caller's
    // clauses, which must stay unchanged during the call.
    std::vector<const compiler::EntryClauses*> fieldClauses;
    std::vector<std::int32_t> open; // fields of the open groups, outermost first
    for (std::size_t e = first; e < clauses.size(); ++e) {
        const compiler::EntryClauses& entry = clauses[e];
        if (e > first && (entry.level == 1 || entry.level == 77)) {
            break;
        }
        // Condition names (88) and RENAMES (66) have no storage of their own. Skipping them before
        // the size test keeps them from refusing the record.
        if (entry.level == 88 || entry.level == 66 || entry.level < 1 || entry.level > 49) {
            continue;
        }
        const compiler::PlacedEntry& where = placed.entries[e];
        FieldSpec field;
        field.level = entry.level;
        field.name = Utf8(WrittenName(entryTexts[e], entry));
        const std::string shown = field.name.empty() ? "FILLER" : field.name;
        if (where.role == EntryRole::Unsized) {
            result.error = "the entry " + shown + " has no size under the compiler rules";
            result.refusal = FieldLayoutResult::Refusal::Unsized;
            result.name = shown;
            return result;
        }
        // Equal levels close a group too, because siblings do not nest. With levels 01, 05, 10,
        // 05, where the first two are groups, the second 05 closes the first 05 and gets the 01 as
        // its parent.
        while (!open.empty() &&
               fields[static_cast<std::size_t>(open.back())].level >= entry.level) {
            open.pop_back();
        }
        field.parent = open.empty() ? kNoField : open.back();
        field.picture = Utf8(entry.picture);
        field.offset = where.offset;
        field.length = where.size;
        // The 01 entry counts as a single occurrence even if it carries OCCURS. For other tables
        // the minimum is capped at the maximum, so the permitted range is never empty.
        field.hasOccurs = entry.hasOccurs && e != first;
        field.occursMax = field.hasOccurs ? where.occurs : 1;
        field.occursMin = field.hasOccurs ? std::min(entry.occursMin, field.occursMax) : 1;
        if (where.role == EntryRole::Group) {
            field.storage = FieldStorage::Group;
        } else {
            field.usage = Utf8(compiler::UsageName(where.usage));
            DescribeStorage(field, where.usage, entry, where);
        }
        const auto index = static_cast<std::int32_t>(fields.size());
        if (!entry.redefines.empty() && e != first) {
            // Searching backwards makes the nearest earlier entry of that name under the same
            // parent win. The index found is smaller than the field's own, which
            // RecordDecoder::Make relies on. Without a match the field keeps kNoField and counts
            // as an ordinary one.
            for (std::int32_t j = index; j-- > 0;) {
                if (fields[static_cast<std::size_t>(j)].parent == field.parent &&
                    upperNames[static_cast<std::size_t>(j)] == entry.redefines) {
                    field.redefines = j;
                    break;
                }
            }
        }
        // field is moved from here, so the steps below use index and where instead.
        fields.push_back(std::move(field));
        upperNames.push_back(entry.name);
        fieldClauses.push_back(&entry);
        if (where.role == EntryRole::Group) {
            open.push_back(index);
        }
    }
    // The object of each OCCURS DEPENDING ON: the nearest earlier numeric item of that name.
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const compiler::EntryClauses& entry = *fieldClauses[f];
        if (!entry.dependingOn || !fields[f].hasOccurs) {
            continue;
        }
        // Starting just below the table keeps it from being its own object. The name is compared
        // without its groups, so of several earlier items that share it, the last one before the
        // table is taken.
        for (std::size_t j = f; j-- > 0;) {
            if (upperNames[j] == entry.dependingOnName && IsDigitStorage(fields[j].storage)) {
                fields[f].dependingOn = static_cast<std::int32_t>(j);
                break;
            }
        }
        if (fields[f].dependingOn == kNoField) {
            result.error = "the object " + Utf8(entry.dependingOnName) + " of " + fields[f].name +
                           " OCCURS DEPENDING ON is no earlier numeric item of the record";
            result.refusal = FieldLayoutResult::Refusal::BadObject;
            result.name = fields[f].name;
            result.object = Utf8(entry.dependingOnName);
            return result;
        }
    }
    // The 01 entry is always the first field added, so front() exists whenever this point is
    // reached.
    result.layout.recordLength = fields.front().length;
    return result;
}

// Reads the clauses of every entry, also those outside the wanted record, so that texts, clauses
// and placements share their indexes.
FieldLayoutResult LayOutRecordFields(const std::vector<std::u16string>& entryTexts,
                                     std::u16string_view recordName) {
    std::vector<compiler::EntryClauses> clauses;
    clauses.reserve(entryTexts.size());
    for (const std::u16string& text : entryTexts) {
        clauses.push_back(compiler::ReadEntryClauses(text));
    }
    const compiler::RecordLayout placed = compiler::LayOutEntries(clauses);
    return LayOutRecordFields(entryTexts, clauses, placed, recordName);
}

} // namespace zembro::decode
