/*
 * Reads today's local date from the system time and formats dates as fixed-width YYYY-MM-DD text.
 */
#include "platform/Clock.h"

#include <cstdio>
#include <ctime>

namespace kv {

CivilDate Clock::Today() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Clock& SystemClock()
{
    static Clock clock;  // stateless
    return clock;
}

std::string ShortDateText(const CivilDate& date)
{
    char buffer[16];
    // The modulos keep each field within its width so the 16-byte buffer always fits; year 12345
    // prints as 2345.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.Year % 10000, date.Month % 100, date.Day % 100);
    return buffer;
}

}  // namespace kv
