/*
 * Turns one reading of the system clock into local wall time, as a number of seconds or as text.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zembro::platform {
namespace {

std::tm LocalNow(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

} // namespace

double SystemClock::SecondsSinceMidnight() {
    // A single reading feeds both the whole seconds and the fraction; two readings could fall on
    // either side of a second's edge and disagree.
    const auto now = std::chrono::system_clock::now();
    const std::tm local = LocalNow(now);
    const auto sinceEpoch = now.time_since_epoch();
    // std::tm holds whole seconds, so the part below one second comes from the time point itself:
    // 13:30:15.25 gives 46800 + 1800 + 15 + 0.25 = 48615.25.
    const double fraction = std::chrono::duration<double>(
                                sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch))
                                .count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

std::string SystemClock::TimeOfDay() {
    const std::tm local = LocalNow(std::chrono::system_clock::now());
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace zembro::platform
