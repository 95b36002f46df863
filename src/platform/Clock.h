#pragma once
// The calendar date, behind a seam so tests can fix it.
#include <string>

namespace kv {

struct CivilDate {
    int Year = 2000;
    int Month = 1;
    int Day = 1;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual CivilDate Today() const;  // local date
};

Clock& SystemClock();
// The short date form used in records: YYYY-MM-DD (stable, locale-free).
std::string ShortDateText(const CivilDate& date);

}  // namespace kv
