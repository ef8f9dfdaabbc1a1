/*
 * Converts between calendar dates, system times and a day count held as a double, whose whole part
 * counts days from 30 December 1899 and whose fraction is the time of day. Calendar work goes
 * through whole days from 1970, shifted by `kEpoch1970`. The constructor checks its parts and
 * marks the value invalid instead of throwing; GetParts is the way back, on which the single-part
 * getters and ToTime rely. The archive operators store a status and a double for both dates and
 * spans.
 */
#include "platform/archive/DateTime.h"

#include <cmath>

#include "platform/archive/Archive.h"
#include "platform/base/Clock.h"

namespace archive {

namespace {

// Days from 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is taken to begin in March, which puts the leap day last, so January and February
  // count to the year before. For 1970-01-01 that gives year 1969, era 4 and day 135080 of the
  // era: 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years, where C++ would round
  // towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February, and the year goes up by
  // one for them below.
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}

const int64_t kEpoch1970 = DaysFromCivil(1899, 12, 30);  // negative: 1899 lies before 1970

// The framework's range: years 100 to 9999.
const double kMinDays = -657434.0;
// The fraction lets the last day's times through: 23:59:59 is about 0.999988 of a day.
const double kMaxDays = 2958465.99999;

}  // namespace

// 30 December 1899 is day 0 and 1 January 1900 is day 2. The parts are not checked here; the
// constructor does that before calling.
int64_t DateTime::SerialDay(int year, int month, int day) { return DaysFromCivil(year, unsigned(month), unsigned(day)) - kEpoch1970; }

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month's range is tested before the day's, because the month indexes `kMonthDays`.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > kMonthDays[month - 1] + (month == 2 && leap) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59) {
    m_status = invalid;
    return;
  }
  double date = double(SerialDay(year, month, day));
  // Six in the morning is 0.25. On 29 December 1899, day -1, the stored value is therefore -1.25,
  // not -0.75.
  double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before the epoch the time of day still counts forward from midnight.
  m_dt = date >= 0 ? date + time : date - time;
}

DateTime DateTime::FromTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return DateTime(0, invalid);
  return DateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

DateTime DateTime::Now() { return FromTime(base::clock().WallTime()); }

bool DateTime::GetParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
  // On failure the output arguments are left untouched.
  if (m_status != valid || !std::isfinite(m_dt) || m_dt < kMinDays || m_dt > kMaxDays) return false;
  double whole = std::trunc(m_dt);
  double frac = std::fabs(m_dt - whole);
  // Most seconds have no exact binary fraction, so rounding is needed; cutting off could show a
  // time one second early.
  int64_t secs = std::llround(frac * 86400.0);
  int64_t days = int64_t(whole);
  if (secs >= 86400) {
    secs -= 86400;
    days += m_dt >= 0 ? 1 : -1;
  }
  CivilFromDays(days + kEpoch1970, year, month, day);
  hour = int(secs / 3600);
  minute = int(secs / 60 % 60);
  second = int(secs % 60);
  return true;
}

// Each getter unpacks the whole date again and answers -1 for an invalid or out-of-range one.
// Callers that need several parts do better with one GetParts.
#define VLS_DATETIME_PART(fn, field)            \
  int DateTime::fn() const {                    \
    int y, mo, d, h, mi, s;                     \
    if (!GetParts(y, mo, d, h, mi, s)) return -1; \
    return field;                               \
  }
VLS_DATETIME_PART(GetYear, y)
VLS_DATETIME_PART(GetMonth, mo)
VLS_DATETIME_PART(GetDay, d)
VLS_DATETIME_PART(GetHour, h)
VLS_DATETIME_PART(GetMinute, mi)
VLS_DATETIME_PART(GetSecond, s)
#undef VLS_DATETIME_PART

std::time_t DateTime::ToTime() const {
  int y, mo, d, h, mi, s;
  // -1 is also the valid time one second before 1970 UTC, so the result alone cannot tell the two
  // apart.
  if (!GetParts(y, mo, d, h, mi, s)) return -1;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // Leaves it to mktime to work out whether daylight saving applied on that local date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

namespace {
// Dates and spans share a 12-byte form, an `int32_t` status then a `double`, and the member
// pointer says where the number goes. Both values are read before `v` is changed, so data that
// ends early leaves it as it was.
template <class T>
Archive& LoadStatusAndDays(Archive& ar, T& v, double T::*field) {
  int32_t st;
  double days;
  ar >> st >> days;
  v.m_status = DateTime::Status(st);
  v.*field = days;
  return ar;
}
}  // namespace

Archive& operator<<(Archive& ar, const DateTime& d) { return ar << int32_t(d.m_status) << d.m_dt; }
Archive& operator>>(Archive& ar, DateTime& d) { return LoadStatusAndDays(ar, d, &DateTime::m_dt); }
Archive& operator<<(Archive& ar, const TimeSpan& s) { return ar << int32_t(s.m_status) << s.m_span; }
Archive& operator>>(Archive& ar, TimeSpan& s) { return LoadStatusAndDays(ar, s, &TimeSpan::m_span); }

}  // namespace archive
