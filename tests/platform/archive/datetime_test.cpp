/*
 * Checks date arithmetic in both directions, from calendar fields to a serial day count and back,
 * then the rejection of bad fields. An archive round trip through one memory stream pins the exact
 * stored bytes, and a last check converts a time_t both ways.
 */
#include <gtest/gtest.h>

#include "platform/archive/Archive.h"
#include "platform/archive/DateTime.h"

namespace {

using archive::Archive;
using archive::DateTime;
using archive::MemoryStream;
using archive::TimeSpan;

TEST(DateTime, SerialDaysFromTheFrameworkEpoch) {
  struct Case {
    int y, mo, d, h, mi, s;
    // Before day zero the time of day still counts away from zero: 29 December 1899 at 06:00 is -1
    // - 0.25 = -1.25, not -0.75.
    double days;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},     {1899, 12, 30, 12, 0, 0, 0.5},  {1899, 12, 29, 6, 0, 0, -1.25},
      {1900, 1, 1, 0, 0, 0, 2.0},       {2000, 1, 1, 0, 0, 0, 36526.0}, {2000, 1, 1, 18, 0, 0, 36526.75},
      {1900, 3, 1, 0, 0, 0, 61.0},
  };
  for (const Case& c : cases) {
    DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(t.GetStatus(), DateTime::valid);
    EXPECT_DOUBLE_EQ(t.Days(), c.days) << c.y << "-" << c.mo << "-" << c.d;
    int y, mo, d, h, mi, s;
    // Fatal on failure, because the parts below start uninitialised.
    ASSERT_TRUE(t.GetParts(y, mo, d, h, mi, s));
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(mo, c.mo);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(mi, c.mi);
    EXPECT_EQ(s, c.s);
  }
}

TEST(DateTime, OutOfRangeFieldsAreInvalid) {
  EXPECT_EQ(DateTime(2001, 2, 29).GetStatus(), DateTime::invalid);
  EXPECT_EQ(DateTime(2000, 2, 29).GetStatus(), DateTime::valid);
  EXPECT_EQ(DateTime(2000, 13, 1).GetStatus(), DateTime::invalid);
  EXPECT_EQ(DateTime(2000, 1, 1, 24).GetStatus(), DateTime::invalid);
  EXPECT_EQ(DateTime(1e300).GetYear(), -1);
}

TEST(DateTime, StoredFormIsStatusThenDays) {
  MemoryStream m;
  {
    // The inner scope destroys the storing archive before the bytes are compared.
    Archive ar(m, Archive::store);
    ar << DateTime(2000, 1, 1, 18) << TimeSpan(0.5) << DateTime(0, DateTime::null);
  }
  // Each value takes 12 little-endian bytes, a 4-byte status then a double: 36526.75 is
  // 0x40E1D5D800000000, and the null date has status 2.
  base::Bytes want = {0, 0, 0, 0, 0, 0, 0, 0, 0xD8, 0xD5, 0xE1, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F,
                      2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(m.Data(), want);
  m.Seek(0, archive::Stream::begin);
  Archive ar(m, Archive::load);
  DateTime a, c;
  TimeSpan b;
  ar >> a >> b >> c;
  EXPECT_EQ(a, DateTime(2000, 1, 1, 18));
  EXPECT_EQ(b, TimeSpan(0.5));
  EXPECT_EQ(c.GetStatus(), DateTime::null);
}

TEST(DateTime, LocalTimeRoundTrip) {
  std::time_t t = 1700000000;
  DateTime d = DateTime::FromTime(t);
  EXPECT_EQ(d.ToTime(), t);
}

}  // namespace
