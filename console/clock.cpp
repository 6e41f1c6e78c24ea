// The time of day for read_clock, from the system's real-time clock in the
// local time zone.  The timing screen does the arithmetic on the readings.
#include <ctime>

#include "console/console.h"

void read_clock(ClockReading& reading)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    reading.minute = static_cast<uint8_t>(local.tm_min);
    reading.hour = static_cast<uint8_t>(local.tm_hour);
    reading.hundredths = static_cast<uint8_t>(now.tv_nsec / 10'000'000);
    // A leap second (tm_sec 60) is counted as the last second of the minute.
    reading.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
}
