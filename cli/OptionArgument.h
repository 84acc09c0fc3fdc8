// The two ways zembro-count takes an option's value: "--name VALUE" and "--name=VALUE".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::count {

// Whether argument is the option name, alone or with "=VALUE".
bool IsOption(const std::string& argument, std::string_view name);

// The value of arguments[index], an option name for which IsOption holds: after its "=", or
// the next argument (index then moves to it); none when the line ends there.
std::optional<std::string> TakeOptionValue(const std::vector<std::string>& arguments,
                                           std::size_t& index, std::string_view name);

} // namespace zembro::count
