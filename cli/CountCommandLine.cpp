/*
 * Turns the program's arguments into options and at most one error message. One pass from the left
 * reads each argument and stops at the first it cannot accept. Rules that tie options together are
 * checked only after the pass, so the order in which they were typed does not matter. The options
 * of decoding go through a reader of their own, which works on the same argument index, options
 * and error text. The usage text is written by hand beside the parser, so a changed option needs a
 * change in both.
 */
#include "cli/CountCommandLine.h"

#include "cli/OptionArgument.h"

#include <optional>

namespace zembro::count {

// The caller has to look at error before it uses the options: after an early return they hold just
// what was read up to that point.
ParsedCommandLine ParseCountArguments(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    CountOptions& options = parsed.options;
    // Counts the mode options as they come, repeats included, so --log --log counts 2 and is
    // refused below. The mode itself keeps only the last one.
    int modeOptions = 0;
    // Needed beside options.format: csv is also the default, so the value alone cannot tell
    // whether --format was written.
    bool formatGiven = false;
    bool optionsEnded = false;
    bool decodeGiven = false;
    bool decodeOnlyGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is a FILE, standard input, and an empty argument counts as a FILE too; that
        // test comes before argument[0] is read. Files and options may be mixed, and after "--"
        // everything is a FILE: "-- --log" names a file called --log.
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            options.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Reading goes on after --help and --version, so an unknown option later on the line
            // is still an error.
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument.starts_with("-I")) {
            // Both spellings work: "-Icopy" gives the folder copy, and "-I copy" takes the next
            // argument. The folders stay in the order given.
            if (argument.size() > 2) {
                options.copyFolders.push_back(argument.substr(2));
            } else if (i + 1 < arguments.size()) {
                // The ++i steps over the folder, which would otherwise be read again as a FILE.
                // The next argument is taken whatever it looks like, even with a leading "-".
                options.copyFolders.push_back(arguments[++i]);
            } else {
                parsed.error = "-I needs the path of a copybook folder";
                return parsed;
            }
        } else if (argument == "--listing") {
            options.mode = OutputMode::Listing;
            ++modeOptions;
        } else if (argument == "--log") {
            options.mode = OutputMode::Log;
            ++modeOptions;
        } else if (argument == "--layout") {
            options.mode = OutputMode::Layout;
            ++modeOptions;
        } else if (argument == "--spreadsheet") {
            options.spreadsheet = true;
        } else if (IsOption(argument, "--settings")) {
            const auto value = TakeOptionValue(arguments, i, "--settings");
            if (!value) {
                parsed.error = "--settings needs the path of a settings file";
                return parsed;
            }
            // Kept apart from the path, so that a settings file that was named can be told from
            // none without judging the text of the path.
            options.hasSettingsPath = true;
            options.settingsPath = *value;
        } else if (IsOption(argument, "--encoding")) {
            const auto value = TakeOptionValue(arguments, i, "--encoding");
            // A missing value and an unknown name both end up as no choice, so the one message
            // below serves both.
            options.encoding = value ? platform::ReadEncodingChoice(*value) : std::nullopt;
            if (!options.encoding) {
                parsed.error = "--encoding takes auto, cp932 or utf-8";
                return parsed;
            }
        } else if (IsOption(argument, "--rules")) {
            const auto value = TakeOptionValue(arguments, i, "--rules");
            // The value must match exactly: Classic with a capital is refused, as is a missing
            // value. When --rules is given twice, the last one counts.
            if (value && *value == "classic") {
                options.rules = CountRules::Classic;
            } else if (value && *value == "compiler") {
                options.rules = CountRules::Compiler;
            } else {
                parsed.error = "--rules takes classic or compiler";
                return parsed;
            }
        } else if (IsOption(argument, "--source-format")) {
            const auto value = TakeOptionValue(arguments, i, "--source-format");
            if (value && *value == "fixed") {
                options.freeFormat = false;
            } else if (value && *value == "free") {
                options.freeFormat = true;
            } else {
                parsed.error = "--source-format takes fixed or free";
                return parsed;
            }
        } else if (IsOption(argument, "--format")) {
            const auto value = TakeOptionValue(arguments, i, "--format");
            if (value && *value == "csv") {
                options.format = LayoutFormat::Csv;
            } else if (value && *value == "json") {
                options.format = LayoutFormat::Json;
            } else {
                parsed.error = "--format takes csv or json";
                return parsed;
            }
            // Set only after the value was accepted; the checks after the loop use it to refuse
            // --format where it has no meaning, even with the default csv.
            formatGiven = true;
        } else if (const DecodeOptionRead read =
                       ReadDecodeOption(arguments, i, options.decode, decodeGiven, parsed.error);
                   read != DecodeOptionRead::NotDecodeOption) {
            // The options of --decode are read apart (cli/DecodeCommandLine.h).
            if (read == DecodeOptionRead::Failed) {
                // No message is set here, because the reader was handed parsed.error to put its
                // own in.
                return parsed;
            }
            // argument still refers to the option itself, even when its value was the argument
            // after it. Once true, the flag stays true for the rest of the pass.
            decodeOnlyGiven = decodeOnlyGiven || IsDecodeOnlyOption(argument);
        } else {
            // Last in the chain, so it catches whatever begins with "-" and was not recognised
            // above, short forms such as -x included.
            parsed.error = "unknown option " + argument;
            return parsed;
        }
    }
    // Done after the loop, so decoding wins over a mode option on either side of it. "--decode D
    // --log" then counts 2 modes and gets the message that names --decode.
    if (decodeGiven) {
        options.mode = OutputMode::Decode;
        ++modeOptions;
    }
    // A request for help or the version skips the checks below; otherwise --help alone would fail
    // for want of a FILE.
    if (options.help || options.version) {
        return parsed;
    }
    const bool decoding = options.mode == OutputMode::Decode;
    // The first rule that is broken gives the message. This one stands first, so the branches
    // after it can rely on a single mode.
    if (modeOptions > 1) {
        parsed.error = decodeGiven ? "--decode excludes --listing, --log and --layout"
                                   : "--listing, --log and --layout exclude each other";
    } else if (decodeOnlyGiven && !decoding) {
        parsed.error = "--record, --record-format, --data-encoding, --byte-order, --redefine, "
                       "--records and --check belong to --decode";
    } else if (decoding && options.rules == CountRules::Classic) {
        // Classic is the default, so --decode also fails here when --rules is not given at all:
        // --rules compiler has to be written out.
        parsed.error = "--decode decodes by the layout of the compiler rules, not --rules classic";
    } else if (decoding && options.decode.check && (formatGiven || options.spreadsheet)) {
        // Tests whether --format was given and not its value, so even --format csv is refused with
        // --check.
        parsed.error = "--check prints a report: --format and --spreadsheet do not go with it";
    } else if (decoding && options.files.size() != 1) {
        // Refuses no FILE as well as several; the data file is the value of --decode and is not in
        // this list.
        parsed.error = "--decode takes one FILE, the copybook";
    } else if (decoding && options.spreadsheet && options.format != LayoutFormat::Csv) {
        parsed.error = "--spreadsheet belongs to the CSV format";
    } else if (decoding) {
        // The options above are all --decode needs.
    } else if (formatGiven && options.mode != OutputMode::Layout) {
        // Reached only without --decode. The empty branch above keeps decoding out of the checks
        // from here on, which would otherwise refuse its --format and --spreadsheet because the
        // mode is not Layout.
        parsed.error = "--format belongs to --layout";
    } else if (options.spreadsheet &&
               (options.mode != OutputMode::Layout || options.format != LayoutFormat::Csv)) {
        // Both parts must hold: --spreadsheet fails without --layout, and also with --layout
        // --format json.
        parsed.error = "--spreadsheet belongs to --layout with the CSV format";
    } else if (options.files.empty()) {
        parsed.error = "no FILE given";
    } else if ((options.mode == OutputMode::Listing || options.mode == OutputMode::Log) &&
               options.files.size() > 1) {
        // Only these two modes are held to one FILE; the totals and --layout take several.
        parsed.error = "--listing and --log take one FILE";
    }
    return parsed;
}

// The literals join into one text, with the part about decoding put in by DecodeUsageText between
// --encoding and --help. Descriptions start in column 20, so a longer option name, such as
// --source-format, puts its description on the next line.
std::string UsageText() {
    return "Usage: zembro-count [--listing | --log |\n"
           "                     --layout [--format csv|json] [--spreadsheet]]\n"
           "                    [--settings INI] [--encoding auto|cp932|utf-8]\n"
           "                    [--rules classic|compiler] [--source-format fixed|free]\n"
           "                    [-I DIR]...\n"
           "                    FILE...\n"
           "       zembro-count --rules compiler --decode DATA [--record NAME]\n"
           "                    [--record-format fixed|variable|line] [--data-encoding ENC]\n"
           "                    [--byte-order ORDER[,ORDER]] [--redefine NAME=ALTERNATIVE]...\n"
           "                    [--records FIRST[:COUNT]] [--format csv|json]\n"
           "                    [--spreadsheet | --check] COPYBOOK\n"
           "Counts the bytes of the COBOL data description entries of each FILE and prints\n"
           "FILE,total per file. A FILE of - reads pasted text (UTF-8) from standard input.\n"
           "\n"
           "  --listing        print the listing with each entry's start position (one FILE)\n"
           "  --log            run in debug mode and print the whole log (one FILE)\n"
           "  --layout         print every entry's line, level, name, kind, usage, picture,\n"
           "                   position, length, end, occurs, total, redefines, counted, note\n"
           "  --format FORMAT  csv (default), or json: one JSON object a line per FILE\n"
           "  --spreadsheet    the CSV for a spreadsheet: a UTF-8 byte order mark, and text\n"
           "                   cells that start with = + - @ get a leading ' so that they\n"
           "                   are not run as formulas (without it: the cells as written,\n"
           "                   for programs)\n"
           "  --rules RULES    classic (default) or compiler: sizes and offsets as a COBOL\n"
           "                   compiler lays them out\n"
           "  --source-format FORMAT\n"
           "                   fixed (default) or free, with --rules compiler\n"
           "  -I DIR           with --rules compiler, a folder where COPY looks for\n"
           "                   copybooks (repeatable): after the folder of the file that\n"
           "                   holds the COPY statement, before the settings' OptCopyPath;\n"
           "                   a name is tried as written, then with .cpy .CPY .cbl .CBL\n"
           "                   .cob .COB; COPY name OF LIB looks in the subfolder LIB;\n"
           "                   REPLACING (==a== BY ==b==, words, literals, LEADING,\n"
           "                   TRAILING, :TAG:) and REPLACE ... / REPLACE OFF apply\n"
           "  --settings INI   take the [Option] keys of a Zembro.ini file\n"
           "  --encoding ENC   how each FILE is decoded: auto (default: UTF-8 when it has a\n"
           "                   byte order mark or is UTF-8 with a multi-byte character,\n"
           "                   code page 932 otherwise), cp932 or utf-8; the columns are\n"
           "                   then counted in code page 932 bytes, as for pasted text\n" +
           DecodeUsageText() +
           "  --help           print this text\n"
           "  --version        print the version\n"
           "\n"
           "Exit status:\n"
           "  0  every FILE counted, no line rejected\n"
           "  1  a line was rejected (the rest is counted and printed); with --decode, an\n"
           "     item or a record that did not decode (the rest is decoded and printed)\n"
           "  2  a usage error, or a FILE or standard input that cannot be read\n"
           "  3  a count that could not be completed (a work file failed, the count ended\n"
           "     unexpectedly, not enough memory); its message goes to standard error\n"
           "  4  the output could not be written, with a message on standard error\n";
}

} // namespace zembro::count
