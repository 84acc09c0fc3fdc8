/*
 * Plans once how records of a layout split into columns, then decodes each record by that plan.
 * Make settles which REDEFINES alternatives are shown, expands tables at their maximum into one
 * column per occurrence, and notes which variable tables lie before each column. Decode reads the
 * OCCURS DEPENDING ON objects first, turns their counts into distances by which later items move
 * up, and then decodes column by column. Faults in a record go to its error list without stopping
 * the work. Decode overwrites counts_, shifts_ and scratch_, so two calls on one decoder must not
 * overlap.
 */
#include "decode/RecordDecoder.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace zembro::decode {

namespace {

// Only the bytes a to z change. Every byte of a longer UTF-8 character is above 0x7F and passes
// through, so such characters are compared exactly.
std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return upper;
}

// Keeps errors about long items short: HexOf drops the bytes past the 64th and puts "..." in their
// place.
constexpr std::size_t kMaxHexBytes = 64;

std::string HexOf(std::string_view bytes) {
    std::string hex;
    AppendHex(bytes.substr(0, kMaxHexBytes), hex);
    if (bytes.size() > kMaxHexBytes) {
        hex += "...";
    }
    return hex;
}

// to_chars writes no terminating zero, so the string is built up to the end pointer it returns.
// The longest 64-bit value takes 20 characters with its sign, so the buffer suffices.
std::string Decimal(std::int64_t value) {
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The value of a decoded whole number, or nothing for a fraction or one beyond 18 digits.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    // A decimal point rules the text out even when the fraction is zero, so 5.00 is refused like
    // 5.25.
    if (text.size() > 19 || text.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up, since from_chars alone would take 12A as 12. Empty text
    // fails through the error code.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

DecodeError RecordError(RecordProblem problem) {
    DecodeError error;
    error.kind = DecodeErrorKind::Record;
    error.record = std::move(problem);
    return error;
}

// The ending decodedWith is built for every kind but used only by the three object kinds. It tells
// the reader that the table was taken at its maximum, which is what ObjectValue returns when it
// reports one of them.
std::string DescribeReason(const DecodeError& error) {
    const std::string decodedWith =
        "; " + error.table + " is decoded with " + Decimal(error.maximum) + " occurrences";
    switch (error.kind) {
    case DecodeErrorKind::Item: {
        std::string reason(DecodeProblemText(error.problem));
        // at counts from 1, so 0 means that no single byte is named.
        if (error.at > 0) {
            reason += " at its byte " + Decimal(error.at);
        }
        return reason;
    }
    case DecodeErrorKind::RecordEnds:
        return "the record ends after " + Decimal(error.recordBytes) +
               " bytes, before this item and the items after it";
    case DecodeErrorKind::ObjectMissing:
        return "the record ends before this OCCURS DEPENDING ON object" + decodedWith;
    case DecodeErrorKind::ObjectBad:
        return std::string(DecodeProblemText(error.problem)) + decodedWith;
    case DecodeErrorKind::ObjectOutside:
        return "the OCCURS DEPENDING ON value " + error.value + " is outside " +
               Decimal(error.minimum) + " to " + Decimal(error.maximum) + decodedWith;
    case DecodeErrorKind::Record:
        return DescribeRecordProblem(error.record);
    }
    return {};
}

std::string DescribeError(const DecodeError& error) {
    // An error with neither field nor bytes is not tied to a place in the record, so no position
    // is printed for it.
    if (error.field.empty() && error.bytes.empty()) {
        return DescribeReason(error);
    }
    std::string text = error.field.empty() ? std::string("the record") : error.field;
    // Offsets count from 0 and printed positions from 1, so offset 0 appears as position 1.
    text += " at position " + Decimal(error.offset + 1) + ": " + DescribeReason(error);
    if (!error.bytes.empty()) {
        text += " (bytes " + error.bytes + ")";
    }
    return text;
}

// The steps build on each other: redefinition chains, shown entries, subtrees with columns,
// variable tables, columns, then names and shifts. They rely on parent and redefines pointing to
// smaller indexes, as LayOutRecordFields makes them. The decoder is handed over only at the very
// end, so a refusal returns without one.
RecordDecoder::Made RecordDecoder::Make(FieldLayout layout, const DecodeOptions& options) {
    Made made;
    auto decoder = std::unique_ptr<RecordDecoder>(new RecordDecoder());
    RecordDecoder& self = *decoder;
    self.layout_ = std::move(layout);
    self.conventions_ = options.conventions;
    self.text_ = std::make_unique<TextDecoder>(options.conventions.encoding);
    // Has to be bound after the layout is moved in, because it refers to the decoder's own copy.
    const std::vector<FieldSpec>& fields = self.layout_.fields;
    const std::size_t n = fields.size();
    if (n == 0) {
        made.error = "the record has no entries";
        made.refusal = Made::Refusal::NoEntries;
        return made;
    }

    // Each entry of a REDEFINES chain belongs to the set of the entry the chain starts at.
    std::vector<std::int32_t> chainRoot(n);
    std::vector<bool> redefined(n, false);
    // One forward pass is enough, since the redefined entry comes earlier and its root is already
    // known. If entry 2 redefines entry 1 and entry 3 redefines entry 2, all three get root 1, and
    // only redefined[1] is set.
    for (std::size_t f = 0; f < n; ++f) {
        const std::int32_t r = fields[f].redefines;
        chainRoot[f] =
            r == kNoField ? static_cast<std::int32_t>(f) : chainRoot[static_cast<std::size_t>(r)];
        if (r != kNoField) {
            redefined[static_cast<std::size_t>(chainRoot[f])] = true;
        }
    }
    std::vector<std::int32_t> chosen(n);
    // Each entry starts as its own choice, so without an option the original is shown and the
    // entries that redefine it are hidden.
    for (std::size_t f = 0; f < n; ++f) {
        chosen[f] = static_cast<std::int32_t>(f);
    }
    for (const RedefineChoice& choice : options.redefines) {
        const std::string name = AsciiUpper(choice.name);
        const std::string alternative = AsciiUpper(choice.alternative);
        std::int32_t root = kNoField;
        // Only the entry a chain starts at can be named here, not one in its middle. If several
        // carry the name, the first is taken.
        for (std::size_t f = 0; f < n && root == kNoField; ++f) {
            if (redefined[f] && AsciiUpper(fields[f].name) == name) {
                root = static_cast<std::int32_t>(f);
            }
        }
        if (root == kNoField) {
            made.error = "the record has no redefined entry " + choice.name;
            made.refusal = Made::Refusal::NoRedefinedEntry;
            return made;
        }
        std::int32_t pick = kNoField;
        for (std::size_t f = 0; f < n && pick == kNoField; ++f) {
            // The root belongs to its own set, so an option may also name the original entry as
            // the alternative.
            if (chainRoot[f] == root && AsciiUpper(fields[f].name) == alternative) {
                pick = static_cast<std::int32_t>(f);
            }
        }
        if (pick == kNoField) {
            made.error = "no entry " + choice.alternative + " redefines " + choice.name;
            made.refusal = Made::Refusal::NoAlternative;
            return made;
        }
        // A later option for the same root replaces an earlier one.
        chosen[static_cast<std::size_t>(root)] = pick;
    }
    self.shown_.assign(n, false);
    self.shown_[0] = true;
    std::vector<std::vector<std::int32_t>> children(n);
    // A parent comes before its members, so its own state is final when they are reached, and
    // hiding a group hides everything beneath it. An entry without a parent, other than the record
    // itself, stays hidden.
    for (std::size_t f = 1; f < n; ++f) {
        const std::int32_t parent = fields[f].parent;
        if (parent == kNoField) {
            continue;
        }
        children[static_cast<std::size_t>(parent)].push_back(static_cast<std::int32_t>(f));
        const auto root = static_cast<std::size_t>(chainRoot[f]);
        const bool inSet = redefined[root];
        self.shown_[f] = self.shown_[static_cast<std::size_t>(parent)] &&
                         (!inSet || chosen[root] == static_cast<std::int32_t>(f));
    }
    // Which subtrees hold a named elementary item: the others give no column.
    std::vector<bool> hasColumns(n, false);
    // Runs backwards so that members are judged before their group. An unnamed group still counts
    // when a named item lies in it, while an unnamed elementary item does not.
    for (std::size_t f = n; f-- > 0;) {
        if (!self.shown_[f]) {
            continue;
        }
        if (fields[f].storage != FieldStorage::Group && !fields[f].name.empty()) {
            hasColumns[f] = true;
        }
        if (hasColumns[f] && fields[f].parent != kNoField) {
            hasColumns[static_cast<std::size_t>(fields[f].parent)] = true;
        }
    }

    // The tables of variable length, in order.
    std::map<std::int32_t, std::int32_t> tableOf;
    // Hidden tables are left out, so one inside an alternative that was not chosen moves nothing.
    for (std::size_t f = 0; f < n; ++f) {
        if (!self.shown_[f] || fields[f].dependingOn == kNoField) {
            continue;
        }
        VariableTable table;
        table.field = static_cast<std::int32_t>(f);
        table.object = fields[f].dependingOn;
        table.stride = fields[f].length;
        // The offset just past the last possible occurrence: 5 occurrences of 4 bytes from offset
        // 10 end at 30.
        table.end = fields[f].offset + fields[f].length * fields[f].occursMax;
        table.outermost = true;
        // A table with another table among its groups is not outermost. Decode gives it a shift of
        // 0, so what follows it keeps its place whatever its count.
        for (std::int32_t p = fields[f].parent; p != kNoField;
             p = fields[static_cast<std::size_t>(p)].parent) {
            if (fields[static_cast<std::size_t>(p)].hasOccurs) {
                table.outermost = false;
            }
        }
        tableOf[table.field] = static_cast<std::int32_t>(self.tables_.size());
        self.tables_.push_back(table);
    }
    // Lists the tables whose full extent ends at or before the offset, measured with every table
    // at its maximum. Nested tables and those with no extent are left out.
    const auto shiftsBefore = [&](std::int64_t offset, std::int32_t except) {
        std::vector<std::int32_t> list;
        for (std::size_t t = 0; t < self.tables_.size(); ++t) {
            const VariableTable& table = self.tables_[t];
            if (table.outermost && table.field != except && table.end <= offset &&
                table.end > fields[static_cast<std::size_t>(table.field)].offset) {
                list.push_back(static_cast<std::int32_t>(t));
            }
        }
        return list;
    };
    // This needs a loop of its own, because shiftsBefore looks through the whole of tables_. An
    // object can stand behind another variable table, and its place then depends on that table's
    // count.
    for (VariableTable& table : self.tables_) {
        table.shiftedBy =
            shiftsBefore(fields[static_cast<std::size_t>(table.object)].offset, table.field);
    }

    // Every occurrence of every shown named elementary item, in order.
    struct Walk {
        std::int32_t field;
        std::int64_t delta; // from the subscripts above
        std::vector<std::int32_t> subscripts;
        std::vector<std::pair<std::int32_t, std::int32_t>> dependsOn;
    };
    bool tooMany = false;
    // Walks depth first and takes itself as a parameter, since a lambda cannot name itself. Each
    // occurrence adds (i - 1) * length to delta: an item at offset 7 in a 10-byte table group lies
    // at 7 + 20 = 27 in the third occurrence. inner is copied afresh for each occurrence, so
    // subscripts do not carry over to the next.
    const auto walk = [&](auto& self_, const Walk& at) -> void {
        const FieldSpec& field = fields[static_cast<std::size_t>(at.field)];
        const std::int64_t occurs = field.hasOccurs ? field.occursMax : 1;
        for (std::int64_t i = 1; i <= occurs && !tooMany; ++i) {
            Walk inner = at;
            inner.delta = at.delta + (i - 1) * field.length;
            if (field.hasOccurs) {
                inner.subscripts.push_back(static_cast<std::int32_t>(i));
                const auto table = tableOf.find(at.field);
                if (table != tableOf.end()) {
                    // Pairs the table with the position of its own subscript, the last one added.
                    // Earlier subscripts belong to outer tables, and Decode must compare the right
                    // one with the count.
                    inner.dependsOn.emplace_back(
                        table->second, static_cast<std::int32_t>(inner.subscripts.size() - 1));
                }
            }
            if (field.storage != FieldStorage::Group) {
                // Nested tables multiply, so a few entries can ask for a huge number of columns.
                // The test comes before the column is added, so exactly kMaxColumns are still
                // allowed, and the flag ends the loops at every level above.
                if (self.columns_.size() >= kMaxColumns) {
                    tooMany = true;
                    return;
                }
                FieldColumn column;
                column.field = at.field;
                column.subscripts = std::move(inner.subscripts);
                column.offset = field.offset + inner.delta;
                column.dependsOn = std::move(inner.dependsOn);
                self.columns_.push_back(std::move(column));
                continue;
            }
            for (const std::int32_t child : children[static_cast<std::size_t>(at.field)]) {
                if (hasColumns[static_cast<std::size_t>(child)]) {
                    inner.field = child;
                    self_(self_, inner);
                }
            }
        }
    };
    // With no named elementary item shown, the decoder is still made but has no columns.
    if (hasColumns[0]) {
        walk(walk, Walk{0, 0, {}, {}});
    }
    if (tooMany) {
        made.error = "the record holds more than " + Decimal(kMaxColumns) + " items";
        made.refusal = Made::Refusal::TooManyItems;
        return made;
    }

    // Names: a name that several shown items carry is qualified by its groups until the
    // items differ (GROUP.NAME).
    std::map<std::string, std::vector<std::int32_t>> byName;
    for (std::size_t f = 0; f < n; ++f) {
        if (hasColumns[f] && fields[f].storage != FieldStorage::Group) {
            byName[AsciiUpper(fields[f].name)].push_back(static_cast<std::int32_t>(f));
        }
    }
    std::vector<std::string> qualified(n);
    for (auto& [upper, list] : byName) {
        // Puts up to depth group names in front of the item's name. Unnamed groups are passed over
        // without using up depth.
        const auto qualify = [&](std::int32_t f, int depth) {
            std::string name = fields[static_cast<std::size_t>(f)].name;
            for (std::int32_t p = fields[static_cast<std::size_t>(f)].parent;
                 p != kNoField && depth > 0; p = fields[static_cast<std::size_t>(p)].parent) {
                if (!fields[static_cast<std::size_t>(p)].name.empty()) {
                    name = fields[static_cast<std::size_t>(p)].name + "." + name;
                    --depth;
                }
            }
            return name;
        };
        // Items that share a name all get the same depth, raised until no two agree. CITY in the
        // groups HOME and WORK collides at depth 0 and becomes HOME.CITY and WORK.CITY at depth 1.
        // Names still equal at depth 64 are left so.
        for (int depth = 0; depth <= 64; ++depth) {
            std::map<std::string, int> seen;
            for (const std::int32_t f : list) {
                qualified[static_cast<std::size_t>(f)] = qualify(f, depth);
                ++seen[AsciiUpper(qualified[static_cast<std::size_t>(f)])];
            }
            if (std::all_of(seen.begin(), seen.end(),
                            [](const auto& s) { return s.second == 1; })) {
                break;
            }
        }
    }
    for (FieldColumn& column : self.columns_) {
        column.name = qualified[static_cast<std::size_t>(column.field)];
        if (!column.subscripts.empty()) {
            column.name += '(';
            // Subscripts run from the outermost table inwards, so (2,3) is the third inner
            // occurrence within the second outer one.
            for (std::size_t k = 0; k < column.subscripts.size(); ++k) {
                if (k > 0) {
                    column.name += ',';
                }
                column.name += Decimal(column.subscripts[k]);
            }
            column.name += ')';
        }
        // Uses the offset of this very occurrence, not that of the field. Tables the column
        // belongs to are then removed, because their counts decide whether it is present and not
        // where it lies.
        std::vector<std::int32_t> shifted = shiftsBefore(column.offset, kNoField);
        std::erase_if(shifted, [&](std::int32_t t) {
            return std::any_of(column.dependsOn.begin(), column.dependsOn.end(),
                               [&](const auto& d) { return d.first == t; });
        });
        column.shiftedBy = std::move(shifted);
    }
    self.members_.assign(n, {});
    self.columnsPer_.assign(n, 0);
    // Backwards again, because a group's number is the sum over its members, each multiplied by
    // its maximum occurrences. One item beside a table of 3 occurrences with 2 items each gives 1
    // + 3 * 2 = 7. The number stands for a single occurrence of the group itself.
    for (std::size_t f = n; f-- > 0;) {
        if (!hasColumns[f]) {
            continue;
        }
        if (fields[f].storage != FieldStorage::Group) {
            self.columnsPer_[f] = 1;
        }
        for (const std::int32_t child : children[f]) {
            if (hasColumns[static_cast<std::size_t>(child)]) {
                self.members_[f].push_back(child);
                const FieldSpec& member = fields[static_cast<std::size_t>(child)];
                self.columnsPer_[f] +=
                    self.columnsPer_[static_cast<std::size_t>(child)] *
                    static_cast<std::size_t>(member.hasOccurs ? member.occursMax : 1);
            }
        }
    }
    self.counts_.assign(self.tables_.size(), 0);
    self.shifts_.assign(self.tables_.size(), 0);
    made.decoder = std::move(decoder);
    return made;
}

// Reads the count of one table from the record. The shifts of the tables in shiftedBy must already
// hold this record's values. On any fault it adds an error and returns the maximum, so the table
// causes no shift and decoding can go on.
std::int64_t RecordDecoder::ObjectValue(const VariableTable& table, std::string_view record,
                                        DecodedRecord& out) {
    const FieldSpec& tableField = layout_.fields[static_cast<std::size_t>(table.field)];
    const FieldSpec& object = layout_.fields[static_cast<std::size_t>(table.object)];
    std::int64_t offset = object.offset;
    for (const std::int32_t t : table.shiftedBy) {
        offset -= shifts_[static_cast<std::size_t>(t)];
    }
    DecodeError error;
    error.field = object.name;
    error.offset = offset;
    error.table = tableField.name.empty() ? "FILLER" : tableField.name;
    error.minimum = tableField.occursMin;
    error.maximum = tableField.occursMax;
    // Has to come before substr, which throws for a start past the end and quietly shortens a
    // range that runs over it.
    if (offset < 0 || offset + object.length > static_cast<std::int64_t>(record.size())) {
        error.kind = DecodeErrorKind::ObjectMissing;
        out.errors.push_back(std::move(error));
        return tableField.occursMax;
    }
    const std::string_view bytes =
        record.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(object.length));
    scratch_.clear();
    const FieldResult result = DecodeField(object, bytes, conventions_, *text_, scratch_);
    if (!result) {
        error.kind = DecodeErrorKind::ObjectBad;
        error.bytes = HexOf(bytes);
        error.problem = result.problem;
        out.errors.push_back(std::move(error));
        return tableField.occursMax;
    }
    const std::optional<std::int64_t> value = WholeNumber(scratch_);
    // The limits themselves are allowed, so a count of 0 passes when the minimum is 0.
    if (!value || *value < tableField.occursMin || *value > tableField.occursMax) {
        error.kind = DecodeErrorKind::ObjectOutside;
        error.bytes = HexOf(bytes);
        error.value = scratch_;
        out.errors.push_back(std::move(error));
        return tableField.occursMax;
    }
    return *value;
}

// out can be used again for the next record: its lists are resized or reset here, and each value
// is cleared in the column loop before use.
void RecordDecoder::Decode(std::string_view record, DecodedRecord& out) {
    const std::size_t count = columns_.size();
    out.values.resize(count);
    out.states.assign(count, ValueState::Decoded);
    out.offsets.assign(count, -1);
    // Must be cleared before the tables are read, since ObjectValue already adds errors.
    out.errors.clear();
    std::int64_t removed = 0;
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        const VariableTable& table = tables_[t];
        counts_[t] = ObjectValue(table, record, out);
        const std::int64_t max = layout_.fields[static_cast<std::size_t>(table.field)].occursMax;
        // With a maximum of 5, a count of 2 and 4 bytes an occurrence, the shift is (5 - 2) * 4 =
        // 12, so an item planned at offset 30 is read at 18.
        shifts_[t] = table.outermost ? (max - counts_[t]) * table.stride : 0;
        removed += shifts_[t];
    }
    // This is the length the counts call for. It can differ from record.size(), and the two are
    // not compared here.
    out.length = layout_.recordLength - removed;
    bool endReported = false;
    for (std::size_t c = 0; c < count; ++c) {
        const FieldColumn& column = columns_[c];
        std::string& value = out.values[c];
        value.clear();
        bool present = true;
        // Absence is settled before the end of the record is tested, so occurrences beyond the
        // count are no error. They keep the offset -1 and an empty value.
        for (const auto& [table, k] : column.dependsOn) {
            if (column.subscripts[static_cast<std::size_t>(k)] >
                counts_[static_cast<std::size_t>(table)]) {
                present = false;
                break;
            }
        }
        if (!present) {
            out.states[c] = ValueState::Absent;
            continue;
        }
        std::int64_t offset = column.offset;
        for (const std::int32_t t : column.shiftedBy) {
            offset -= shifts_[static_cast<std::size_t>(t)];
        }
        const FieldSpec& field = layout_.fields[static_cast<std::size_t>(column.field)];
        out.offsets[c] = offset;
        if (offset + field.length > static_cast<std::int64_t>(record.size())) {
            out.states[c] = ValueState::Failed;
            // Only the first item that runs past the end adds an error. The later ones are still
            // marked Failed and given their offset.
            if (!endReported) {
                endReported = true;
                DecodeError error;
                error.column = static_cast<std::int32_t>(c);
                error.field = column.name;
                error.offset = offset;
                error.kind = DecodeErrorKind::RecordEnds;
                error.recordBytes = static_cast<std::int64_t>(record.size());
                out.errors.push_back(std::move(error));
            }
            continue;
        }
        const std::string_view bytes =
            record.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(field.length));
        const FieldResult result = DecodeField(field, bytes, conventions_, *text_, value);
        if (!result) {
            // DecodeField is given the column's own string, so clearing it ensures that a failed
            // column carries no text.
            value.clear();
            out.states[c] = ValueState::Failed;
            DecodeError error;
            error.column = static_cast<std::int32_t>(c);
            error.field = column.name;
            error.offset = offset;
            error.bytes = HexOf(bytes);
            error.problem = result.problem;
            // result.at counts from 0 and the reported byte from 1. For a one-byte item the
            // position would say nothing new, so it is left out.
            if (field.length > 1) {
                error.at = static_cast<std::int64_t>(result.at) + 1;
            }
            out.errors.push_back(std::move(error));
        }
    }
}

} // namespace zembro::decode
