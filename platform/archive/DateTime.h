#pragma once
// The framework's date-time and time-span values and their stored forms: a signed 32-bit status
// (0 valid, 1 invalid, 2 null) then a 64-bit float, for a date-time the days since 30 December 1899
// (the fraction is the time of day), for a span a number of days.
#include <cstdint>
#include <ctime>

namespace archive {

class Archive;

class DateTime {
 public:
  enum Status : int32_t { valid = 0, invalid = 1, null = 2 };

  DateTime() = default;
  DateTime(double days, Status status = valid) : m_dt(days), m_status(status) {}
  // From a calendar date and time; invalid when a field is out of range.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // Local time of a POSIX time.
  static DateTime FromTime(std::time_t t);
  // The current local time to the second, from the process clock.
  static DateTime Now();

  Status GetStatus() const { return m_status; }
  void SetStatus(Status s) { m_status = s; }
  double Days() const { return m_dt; }
  // Calendar fields; false (fields untouched) unless the value is valid and in range.
  bool GetParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  // The same local time as a POSIX time; -1 unless valid.
  std::time_t ToTime() const;
  // Days since 30 December 1899 of a calendar date (proleptic Gregorian).
  static int64_t SerialDay(int year, int month, int day);

  bool operator==(const DateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }

  double m_dt = 0;
  Status m_status = valid;
};

class TimeSpan {
 public:
  TimeSpan() = default;
  explicit TimeSpan(double days, DateTime::Status status = DateTime::valid) : m_span(days), m_status(status) {}
  TimeSpan(long days, int hours, int minutes, int seconds)
      : m_span(double(days) + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0) {}
  static TimeSpan FromMs(int64_t ms) { return TimeSpan(double(ms) / 86400000.0); }
  double Days() const { return m_span; }
  double TotalSeconds() const { return m_span * 86400.0; }
  bool operator==(const TimeSpan& o) const { return m_status == o.m_status && m_span == o.m_span; }

  double m_span = 0;
  DateTime::Status m_status = DateTime::valid;
};

Archive& operator<<(Archive& ar, const DateTime& d);
Archive& operator>>(Archive& ar, DateTime& d);
Archive& operator<<(Archive& ar, const TimeSpan& s);
Archive& operator>>(Archive& ar, TimeSpan& s);

}  // namespace archive

using COleDateTime = archive::DateTime;
using COleDateTimeSpan = archive::TimeSpan;
