// The clock as the engine sees it; passed in so tests can fix the time.
#pragma once

#include <string>

namespace zembro::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight, with fractions.
    virtual double SecondsSinceMidnight() = 0;
    // Local time of day as hh:mm:ss (24-hour clock).
    virtual std::string TimeOfDay() = 0;
};

class SystemClock final : public Clock {
public:
    double SecondsSinceMidnight() override;
    std::string TimeOfDay() override;
};

} // namespace zembro::platform
