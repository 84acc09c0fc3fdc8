/*
 * Recognises an option in either of its two spellings and fetches its value, moving the caller's
 * index only when the value is a separate argument.
 */
#include "cli/OptionArgument.h"

namespace zembro::count {

namespace {

bool HasAttachedValue(const std::string& argument, std::string_view name) {
    // The size test keeps the index in range, and the "=" test stops "--records=3" from matching
    // "--record".
    return argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
           argument[name.size()] == '=';
}

} // namespace

bool IsOption(const std::string& argument, std::string_view name) {
    return argument == name || HasAttachedValue(argument, name);
}

std::optional<std::string> TakeOptionValue(const std::vector<std::string>& arguments,
                                           std::size_t& index, std::string_view name) {
    const std::string& argument = arguments[index];
    if (HasAttachedValue(argument, name)) {
        return argument.substr(name.size() + 1);
    }
    if (index + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments[++index];
}

} // namespace zembro::count
