// zembro-count's options for decoding a data file through a copybook's record
// (--decode DATA and the options that go with it), read apart from the count's own.
#pragma once

#include "decode/CodePage.h"
#include "decode/FieldDecode.h"
#include "decode/RecordDecoder.h"
#include "decode/RecordReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zembro::count {

struct DecodeArguments {
    std::string dataPath;
    std::string record; // --record NAME; empty: the first 01 record
    decode::RecordFormat format = decode::RecordFormat::Fixed;
    decode::DataEncoding encoding = decode::DataEncoding::Cp932;
    // --byte-order COMP[,NATIVE]: of COMP and BINARY, and of COMP-5, BINARY-CHAR...DOUBLE and
    // PC floating point (the same unless a second order is given).
    decode::ByteOrder byteOrder = decode::ByteOrder::Big;
    decode::ByteOrder nativeOrder = decode::ByteOrder::Big;
    std::vector<decode::RedefineChoice> redefines;
    std::int64_t first = 1;            // --records FIRST[:COUNT], 1-based
    std::optional<std::int64_t> count; // none: to the end
    bool check = false;                // --check: a report on the file instead of the records
};

enum class DecodeOptionRead {
    NotDecodeOption, // the argument is none of these options
    Read,
    Failed, // error says why
};

// Reads the decoding option at arguments[index] (and its value, advancing index past it).
// decode is made when --decode is met; the other options are kept in pending until then.
DecodeOptionRead ReadDecodeOption(const std::vector<std::string>& arguments, std::size_t& index,
                                  DecodeArguments& pending, bool& decodeGiven, std::string& error);

// Whether an argument names one of the options that only go with --decode.
bool IsDecodeOnlyOption(const std::string& argument);

// The lines of the usage text that describe these options.
std::string DecodeUsageText();

} // namespace zembro::count
