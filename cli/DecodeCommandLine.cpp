/*
 * Turns the options of a decode run into a DecodeArguments and supplies their part of the help
 * text. ReadDecodeOption handles one option per call: it matches the argument, takes its value,
 * checks it and stores it in pending, which gathers the results of successive calls.
 * IsDecodeOnlyOption answers from a name table of its own, without parsing or storing anything. A
 * bad value ends in a message in error and the result Failed, with pending as it was before that
 * option.
 */
#include "cli/DecodeCommandLine.h"

#include "cli/OptionArgument.h"

#include <array>
#include <charconv>

namespace zembro::count {

namespace {

// --decode itself is not in this table, as it is the option that asks for decoding. An option
// added to ReadDecodeOption that makes sense only with --decode needs its name here too.
constexpr std::array<std::string_view, 7> kDecodeOnlyOptions = {
    "--record",   "--record-format", "--data-encoding", "--byte-order",
    "--redefine", "--records",       "--check"};

// The whole text must be one decimal number from 1: from_chars stops at the first character that
// does not fit, so the test of end refuses "10x". Empty text, a leading space or plus sign, and a
// number too large for 64 bits give nullopt as well.
std::optional<std::int64_t> PositiveNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

std::optional<decode::ByteOrder> OrderOf(std::string_view name) {
    if (name == "big") {
        return decode::ByteOrder::Big;
    }
    if (name == "little") {
        return decode::ByteOrder::Little;
    }
    return std::nullopt;
}

} // namespace

bool IsDecodeOnlyOption(const std::string& argument) {
    for (const std::string_view name : kDecodeOnlyOptions) {
        if (IsOption(argument, name)) {
            return true;
        }
    }
    return false;
}

// A repeated option replaces its earlier value, except --redefine, which adds to a list.
DecodeOptionRead ReadDecodeOption(const std::vector<std::string>& arguments, std::size_t& index,
                                  DecodeArguments& pending, bool& decodeGiven, std::string& error) {
    const std::string& argument = arguments[index];
    const auto fail = [&](std::string message) {
        error = std::move(message);
        return DecodeOptionRead::Failed;
    };
    // A flag without a value: it returns before TakeOptionValue, so index stays where it is.
    if (argument == "--check") {
        pending.check = true;
        return DecodeOptionRead::Read;
    }
    std::string_view name;
    for (const std::string_view option :
         {std::string_view("--decode"), std::string_view("--record"),
          std::string_view("--record-format"), std::string_view("--data-encoding"),
          std::string_view("--byte-order"), std::string_view("--redefine"),
          std::string_view("--records")}) {
        if (IsOption(argument, option)) {
            name = option;
        }
    }
    if (name.empty()) {
        // Nothing has been changed at this point, so the argument can still be tried as another
        // kind of option.
        return DecodeOptionRead::NotDecodeOption;
    }
    const std::optional<std::string> value = TakeOptionValue(arguments, index, name);
    if (name == "--decode") {
        if (!value || value->empty()) {
            return fail("--decode needs the path of a data file");
        }
        pending.dataPath = *value;
        decodeGiven = true;
    } else if (name == "--record") {
        if (!value || value->empty()) {
            return fail("--record needs the name of an 01 record");
        }
        pending.record = *value;
    } else if (name == "--record-format") {
        // A missing value and an unknown name both become nullopt, so one message serves both.
        const auto format = value ? decode::RecordFormatFromName(*value) : std::nullopt;
        if (!format) {
            return fail("--record-format takes fixed, variable or line");
        }
        pending.format = *format;
    } else if (name == "--data-encoding") {
        const auto encoding = value ? decode::DataEncodingFromName(*value) : std::nullopt;
        if (!encoding) {
            return fail("--data-encoding takes cp932, utf-8, cp037, cp1140, cp930, cp939, "
                        "cp1390 or cp1399");
        }
        pending.encoding = *encoding;
    } else if (name == "--byte-order") {
        // "big,little" has its comma at 3 and gives big for binary and little for native. Plain
        // "big" has none: substr up to npos takes the whole text, and native copies binary. "big,"
        // fails, since the empty second part names no order.
        const std::size_t comma = value ? value->find(',') : std::string::npos;
        const auto binary =
            value ? OrderOf(std::string_view(*value).substr(0, comma)) : std::nullopt;
        const auto native = comma == std::string::npos
                                ? binary
                                : OrderOf(std::string_view(*value).substr(comma + 1));
        if (!binary || !native) {
            return fail("--byte-order takes big or little, or two of them: COMP,COMP-5");
        }
        pending.byteOrder = *binary;
        pending.nativeOrder = *native;
    } else if (name == "--redefine") {
        // The first equals sign divides the two names, and neither may be empty: "A=B" passes,
        // "=B" and "A=" do not.
        const std::size_t equals = value ? value->find('=') : std::string::npos;
        if (equals == std::string::npos || equals == 0 || equals + 1 == value->size()) {
            return fail("--redefine takes NAME=ALTERNATIVE");
        }
        pending.redefines.push_back({value->substr(0, equals), value->substr(equals + 1)});
    } else if (name == "--records") {
        const std::size_t colon = value ? value->find(':') : std::string::npos;
        const auto first =
            value ? PositiveNumber(std::string_view(*value).substr(0, colon)) : std::nullopt;
        // nullopt means a bad count here, so a missing one passes the check as 0, which
        // PositiveNumber never returns. "5:10" gives first 5 and count 10; "5" gives first 5 and,
        // below, a count stored as nullopt; "5:" and "5:0" fail.
        const auto count = colon == std::string::npos
                               ? std::optional<std::int64_t>(0)
                               : PositiveNumber(std::string_view(*value).substr(colon + 1));
        if (!first || !count) {
            return fail("--records takes FIRST or FIRST:COUNT, whole numbers from 1");
        }
        pending.first = *first;
        pending.count = colon == std::string::npos ? std::nullopt : count;
    }
    return DecodeOptionRead::Read;
}

// The defaults named in this text are not set by ReadDecodeOption, which stores only what was
// given; they have to agree with the values DecodeArguments starts with.
std::string DecodeUsageText() {
    return "  --decode DATA    decode the data file DATA through the layout of COPYBOOK's first\n"
           "                   01 record under the compiler rules: CSV with a\n"
           "                   column per item, or with --format json one JSON object a record\n"
           "  --record NAME    the 01 record to decode by\n"
           "  --record-format FORMAT\n"
           "                   fixed (default: records of the layout's length), variable\n"
           "                   (each behind a 4-byte RDW) or line (ended by LF or CR LF)\n"
           "  --data-encoding ENC\n"
           "                   the data's code page: cp932 (default), utf-8, or the host's\n"
           "                   cp037, cp1140, cp930, cp939, cp1390, cp1399\n"
           "  --byte-order ORDER[,ORDER]\n"
           "                   big (default) or little: of COMP and BINARY, and of COMP-5,\n"
           "                   BINARY-LONG and the like and PC floating point, unless a\n"
           "                   second order names theirs (GnuCOBOL -std=ibm: big,little)\n"
           "  --redefine NAME=ALTERNATIVE\n"
           "                   decode the entry ALTERNATIVE in place of the redefined NAME\n"
           "  --records FIRST[:COUNT]\n"
           "                   decode from record FIRST (1-based), COUNT records\n"
           "  --check          report whether the file fits the layout, and the records\n"
           "                   whose items do not decode, by item\n";
}

} // namespace zembro::count
