/*
 * Pins the byte format of the archive layer, in both directions. Most tests store values through
 * Stored(), compare the bytes with a literal expected sequence, then load the same bytes and check
 * values, remaining length or object identity. Others feed hand-built bytes that are cut short or
 * malformed and check which exception cause comes out. Three small serialisable classes drive the
 * object tests, where classes and objects share one index sequence that starts at 1 in each new
 * archive. The last tests run several archives in turn over one disk file and use an archive in
 * the wrong direction.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/archive/Archive.h"
#include "platform/base/File.h"

namespace {

using archive::Archive;
using archive::ArchiveException;
using archive::MemoryStream;
using base::Bytes;
using base::FileException;

// A small serialisable class for the object stream.
class CTestPoint : public archive::Object {
  VLS_DECLARE_SERIAL(CTestPoint)
 public:
  CTestPoint() = default;
  explicit CTestPoint(int32_t x) : x_(x) {}
  void Serialize(Archive& ar) override {
    if (ar.IsStoring())
      ar << x_;
    else
      ar >> x_;
  }
  int32_t x_ = 0;
};
VLS_IMPLEMENT_SERIAL(CTestPoint, archive::Object, 1)

class CTestLabel : public CTestPoint {
  VLS_DECLARE_SERIAL(CTestLabel)
 public:
  void Serialize(Archive& ar) override {
    // The base part goes first in both directions, so a label's data is the 4 bytes of x_ followed
    // by the string.
    CTestPoint::Serialize(ar);
    if (ar.IsStoring())
      ar << text_;
    else
      ar >> text_;
  }
  std::string text_;
};
VLS_IMPLEMENT_SERIAL(CTestLabel, CTestPoint, 2)

// Fails half-way through its data, to check what the reader does with an object it made.
class CTestBroken : public archive::Object {
  VLS_DECLARE_SERIAL(CTestBroken)
 public:
  void Serialize(Archive& ar) override {
    if (ar.IsLoading()) {
      uint8_t b;
      ar >> b;
      // The object being read already has its index here, so a reference in its own data can lead
      // back to it. If the data ends first, the exception leaves through this Serialize.
      back_ = ar.ReadObject(nullptr);
    }
  }
  // Not owned: it may point to the object itself, so a destructor deleting it would free the
  // object twice. Tests that build a chain free it by hand.
  archive::Object* back_ = nullptr;
};
VLS_IMPLEMENT_SERIAL(CTestBroken, archive::Object, 1)

template <class F>
Bytes Stored(F&& write) {
  MemoryStream m;
  {
    // The archive is closed and gone before the stream's bytes are taken, so the result holds the
    // whole output.
    Archive ar(m, Archive::store);
    write(ar);
    ar.Close();
  }
  return m.Data();
}

// Takes ints so that tests can mix numbers and letters; each must fit in one byte, as only the low
// 8 bits are kept.
Bytes Hex(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void ExpectFileCause(const std::function<void()>& f, FileException::Cause cause) {
  try {
    f();
    // Reached only if f() returns normally. ADD_FAILURE records the failure without throwing, so
    // the handlers below do not see it.
    ADD_FAILURE() << "no exception";
  } catch (const ArchiveException& e) {
    // This handler stands before the FileException one so that an archive error is reported as the
    // wrong kind, even where its file cause would match.
    ADD_FAILURE() << "archive exception " << e.ArchiveCauseName(e.m_archiveCause);
  } catch (const FileException& e) {
    EXPECT_EQ(e.m_cause, cause) << e.what();
  }
}

void ExpectArchiveCause(const std::function<void()>& f, ArchiveException::Cause cause) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const ArchiveException& e) {
    EXPECT_EQ(e.m_archiveCause, cause) << ArchiveException::ArchiveCauseName(e.m_archiveCause);
    // An archive error also carries a file cause, and it is invalidFile whatever the archive
    // cause. A plain FileException is not caught here and fails the test by escaping.
    EXPECT_EQ(e.m_cause, FileException::invalidFile);
  }
}

struct PrefixCase {
  size_t length;
  Bytes prefix;
};

class StringPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(StringPrefix, GoldenBytesAndExactRead) {
  const PrefixCase& c = GetParam();
  std::string s(c.length, 'x');
  // A changing pattern shows misplaced bytes, which a run of one letter would hide.
  for (size_t i = 0; i < s.size(); ++i) s[i] = char('a' + i % 26);
  // The byte after the string proves that reading stops exactly at the string's end.
  Bytes b = Stored([&](Archive& ar) { ar << s << uint8_t(0x5A); });
  ASSERT_EQ(b.size(), c.prefix.size() + c.length + 1);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + c.prefix.size()), c.prefix);
  EXPECT_EQ(std::string(b.begin() + c.prefix.size(), b.end() - 1), s);

  MemoryStream m(b);
  Archive ar(m, Archive::load);
  std::string back;
  ar >> back;
  EXPECT_EQ(back, s);
  uint8_t tail;
  ar >> tail;
  EXPECT_EQ(tail, 0x5A);
  EXPECT_EQ(ar.Remaining(), 0u);
}

// The lengths sit on each side of the changes of form. Up to 254 the length is one byte; from 255
// it is FF and a u16. 65534 would then give FF FE FF, the mark of a wide-character string, so from
// there on the form is FF FF FF and a u32: 70000 is 0x11170, stored as 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Lengths, StringPrefix,
                         ::testing::Values(PrefixCase{0, Hex({0x00})}, PrefixCase{254, Hex({0xFE})},
                                           PrefixCase{255, Hex({0xFF, 0xFF, 0x00})},
                                           PrefixCase{65533, Hex({0xFF, 0xFD, 0xFF})},
                                           PrefixCase{65534, Hex({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
                                           PrefixCase{65535, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
                                           PrefixCase{70000, Hex({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})}));

TEST(ArchiveString, TruncatedAndHostileLengthsAreRefused) {
  struct Case {
    Bytes data;
  } cases[] = {
      {Hex({})},                                         // no prefix
      {Hex({0x03, 'a', 'b'})},                           // one byte short
      {Hex({0xFF, 0x10})},                               // cut inside the u16
      {Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},             // cut inside the u32
      {Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'})},  // 2 GB announced, one byte there
  };
  for (const Case& c : cases) {
    MemoryStream m(c.data, "bad.ser");
    Archive ar(m, Archive::load);
    std::string s;
    // Missing data is a file error, endOfFile, and not an archive error; the 2 GB case must end
    // the same way.
    ExpectFileCause([&] { ar >> s; }, FileException::endOfFile);
  }
  // A wide-character string is not a form this system reads.
  MemoryStream m(Hex({0xFF, 0xFE, 0xFF, 0x01, 'a', 0}));
  Archive ar(m, Archive::load);
  std::string s;
  ExpectArchiveCause([&] { ar >> s; }, ArchiveException::genericException);
}

TEST(ArchiveNumbers, LittleEndianAtTheirWidth) {
  Bytes b = Stored([](Archive& ar) {
    ar << uint8_t(0x81) << int16_t(-2) << uint16_t(0x1234) << int32_t(-2) << uint32_t(0xA1B2C3D4) << 1.0
       << 1.5f << int64_t(0x0102030405060708) << true;
  });
  Bytes want = Hex({0x81, 0xFE, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0, 0,
                    0xF0, 0x3F, 0, 0, 0xC0, 0x3F, 8, 7, 6, 5, 4, 3, 2, 1, 1});
  EXPECT_EQ(b, want);

  MemoryStream m(b);
  Archive ar(m, Archive::load);
  uint8_t u8;
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  double d;
  float f;
  int64_t i64;
  bool flag;
  ar >> u8 >> i16 >> u16 >> i32 >> u32 >> d >> f >> i64 >> flag;
  EXPECT_EQ(u8, 0x81);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u32, 0xA1B2C3D4u);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(i64, 0x0102030405060708);
  EXPECT_TRUE(flag);
  // The values take 1+2+2+4+4+8+4+8+1 = 34 bytes, so one more read must find the end.
  ExpectFileCause([&] { ar >> u8; }, FileException::endOfFile);
}

// A count below 0xFFFF takes two bytes. 0xFFFF itself is the escape, so that count needs the long
// form too: FF FF, then the value as a u32.
TEST(ArchiveCount, SixteenBitsOrEscape) {
  struct Case {
    uint64_t n;
    Bytes bytes;
  } cases[] = {{0, Hex({0, 0})},
               {0xFFFE, Hex({0xFE, 0xFF})},
               {0xFFFF, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
               {0x12345678, Hex({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})}};
  for (const Case& c : cases) {
    Bytes b = Stored([&](Archive& ar) { ar.WriteCount(c.n); });
    EXPECT_EQ(b, c.bytes) << c.n;
    MemoryStream m(b);
    Archive ar(m, Archive::load);
    EXPECT_EQ(ar.ReadCount(), c.n);
  }
  // A count of 4-byte elements that the data cannot hold is refused before anything is made.
  MemoryStream m(Hex({0x03, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}));
  Archive ar(m, Archive::load);
  // Three elements of 4 bytes need 12 bytes and only 8 follow the count. Without the element size,
  // ReadCount would have no way to tell.
  ExpectFileCause([&] { ar.ReadCount(4); }, FileException::endOfFile);
}

// The saved dialogue session: identifier, recordings count, path steps.
TEST(ArchiveGolden, DialogueSession) {
  Bytes b = Stored([](Archive& ar) {
    ar << std::string("ANG10001") << uint32_t(3);
    // The count is of steps, not of numbers: 2 steps are followed by four 16-bit values, a pair
    // for each.
    ar.WriteCount(2);
    ar << uint16_t(1) << uint16_t(2) << uint16_t(5) << uint16_t(1);
  });
  Bytes want = Hex({0x08, 0x41, 0x4E, 0x47, 0x31, 0x30, 0x30, 0x30, 0x31, 0x03, 0x00, 0x00,
                    0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x05, 0x00, 0x01, 0x00});
  // 1+8 for the identifier, 4 for the recordings, 2 for the count and 4 x 2 for the steps.
  EXPECT_EQ(b.size(), 23u);
  EXPECT_EQ(b, want);
}

// The record of a point whose class appears for the first time in its archive: new-class tag FF
// FF, schema 1, name length 10, the name, then x in little-endian order. That makes 6+10+4 = 20
// bytes, a size other tests rely on.
Bytes PointRecord(int32_t x) {
  return Hex({0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00, 'C', 'T', 'e', 's', 't', 'P', 'o', 'i', 'n', 't', x & 0xFF,
              (x >> 8) & 0xFF, (x >> 16) & 0xFF, (x >> 24) & 0xFF});
}

Bytes WithSchema(Bytes record, uint8_t schema) {
  // Byte 2 is the low byte of the schema, just after the two-byte tag.
  record[2] = schema;
  return record;
}

TEST(ArchiveObjects, TwoObjectArrayGolden) {
  std::vector<std::unique_ptr<CTestPoint>> items;
  items.push_back(std::make_unique<CTestPoint>(7));
  items.push_back(std::make_unique<CTestPoint>(-1));
  Bytes b = Stored([&](Archive& ar) { archive::SerializeObjects(ar, items); });
  Bytes want = Concat(Hex({0x02, 0x00}), PointRecord(7));
  // The class has index 1, so the second object needs only the tag 0x8001 (class bit and index)
  // before its data, -1.
  want = Concat(want, Hex({0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(b, want);

  MemoryStream m(b);
  Archive ar(m, Archive::load);
  std::vector<std::unique_ptr<CTestPoint>> back;
  archive::SerializeObjects(ar, back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->x_, 7);
  EXPECT_EQ(back[1]->x_, -1);
  EXPECT_EQ(ar.Remaining(), 0u);
}

// Indexes are given in order of first appearance: class CTestPoint 1, p 2, class CTestLabel 3, l
// 4. The null is the tag 0 and takes no index.
TEST(ArchiveObjects, NullDerivedAndBackReferences) {
  CTestPoint p(3);
  CTestLabel l;
  l.x_ = 4;
  l.text_ = "hi";
  Bytes b = Stored([&](Archive& ar) {
    ar.WriteObject(&p);
    ar.WriteObject(nullptr);
    ar.WriteObject(&l);
    ar.WriteObject(&p);  // object index 2
    ar.WriteObject(&l);  // object index 4 (class CTestLabel is 3)
  });
  Bytes want = PointRecord(3);
  want = Concat(want, Hex({0x00, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x0A, 0x00, 'C', 'T', 'e', 's', 't', 'L', 'a', 'b',
                           'e', 'l', 4, 0, 0, 0, 2, 'h', 'i', 0x02, 0x00, 0x04, 0x00}));
  EXPECT_EQ(b, want);

  MemoryStream m(b);
  Archive ar(m, Archive::load);
  bool fresh = false;
  std::unique_ptr<archive::Object> a(ar.ReadObject(VLS_RUNTIME_CLASS(CTestPoint), &fresh));
  EXPECT_TRUE(fresh);
  EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
  // Asking for the base class accepts a derived object, which keeps its real class.
  std::unique_ptr<archive::Object> c(ar.ReadObject(VLS_RUNTIME_CLASS(CTestPoint), &fresh));
  EXPECT_TRUE(fresh);
  ASSERT_TRUE(c->IsKindOf(VLS_RUNTIME_CLASS(CTestLabel)));
  EXPECT_EQ(static_cast<CTestLabel*>(c.get())->text_, "hi");
  // A back reference returns the pointer already handed out and sets fresh to false. It must not
  // go into a second unique_ptr, or the object would be freed twice.
  EXPECT_EQ(ar.ReadObject(nullptr, &fresh), a.get());
  EXPECT_FALSE(fresh);
  EXPECT_EQ(ar.ReadObject(VLS_RUNTIME_CLASS(CTestLabel), &fresh), c.get());
  EXPECT_FALSE(fresh);
}

TEST(ArchiveObjects, MalformedTagsAreRefused) {
  struct Case {
    const char* what;
    Bytes data;
    const archive::RuntimeClass* requested;
    ArchiveException::Cause cause;
  } cases[] = {
      {"unknown class", Hex({0xFF, 0xFF, 1, 0, 3, 0, 'C', 'Z', 'Z'}), nullptr, ArchiveException::badClass},
      {"class name too long", Hex({0xFF, 0xFF, 1, 0, 64, 0}), nullptr, ArchiveException::badClass},
      {"wrong schema", WithSchema(PointRecord(0), 9), nullptr, ArchiveException::badSchema},
      {"class reference before any class", Hex({0x01, 0x80}), nullptr, ArchiveException::badIndex},
      {"object reference beyond the map", Hex({0x05, 0x00}), nullptr, ArchiveException::badIndex},
      {"object reference to a class", Concat(PointRecord(1), Hex({0x01, 0x00})), nullptr, ArchiveException::badIndex},
      {"class reference to an object", Concat(PointRecord(1), Hex({0x02, 0x80})), nullptr, ArchiveException::badIndex},
      {"big class tag beyond the map", Hex({0xFF, 0x7F, 0x09, 0, 0, 0x80}), nullptr, ArchiveException::badIndex},
      {"class other than asked", PointRecord(1), VLS_RUNTIME_CLASS(CTestLabel), ArchiveException::badClass},
      {"object without a factory", Hex({0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 'C', 'O', 'b', 'j', 'e', 'c', 't'}), nullptr,
       ArchiveException::badClass},
  };
  // Most cases fail on the first read, and the exception then leaves the loop. The too-long name
  // has no letters after its length, so badClass rather than endOfFile shows that the length is
  // checked before the name is read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream m(c.data);
    Archive ar(m, Archive::load);
    // The second read of the case with two records is the one that must fail.
    ExpectArchiveCause(
        [&] {
          for (int i = 0; i < 2; ++i) delete ar.ReadObject(c.requested);
        },
        c.cause);
  }
}

TEST(ArchiveObjects, ObjectFailingInItsDataIsNotReachable) {
  // CTestBroken reads one byte, then a reference to itself (index 2), then the data ends.
  Bytes b = Hex({0xFF, 0xFF, 1, 0, 11, 0, 'C', 'T', 'e', 's', 't', 'B', 'r', 'o', 'k', 'e', 'n', 0x00, 0x02, 0x00});
  MemoryStream m(b);
  Archive ar(m, Archive::load);
  std::unique_ptr<archive::Object> ob(ar.ReadObject(nullptr));
  ASSERT_TRUE(ob);
  EXPECT_EQ(static_cast<CTestBroken*>(ob.get())->back_, ob.get());

  // Without the last two bytes the inner reference is missing. The exception comes out of
  // ReadObject, so the caller gets no pointer to a half-read object.
  MemoryStream cut(Bytes(b.begin(), b.end() - 2));
  Archive ar2(cut, Archive::load);
  ExpectFileCause([&] { delete ar2.ReadObject(nullptr); }, FileException::endOfFile);
}

TEST(ArchiveObjects, DeepNestingIsRefused) {
  // Each CTestBroken reads a byte and then an object inside itself.
  auto chain = [](int depth) {
    // The first level names the class; each further one is the class reference 0x8001 and its
    // byte. The closing null tag ends the innermost object, so the chain holds exactly `depth`
    // objects.
    Bytes b = Hex({0xFF, 0xFF, 1, 0, 11, 0, 'C', 'T', 'e', 's', 't', 'B', 'r', 'o', 'k', 'e', 'n', 0x00});
    for (int i = 1; i < depth; ++i) b = Concat(b, Hex({0x01, 0x80, 0x00}));
    return Concat(b, Hex({0x00, 0x00}));
  };
  {
    // The limit is inclusive: kMaxDepth levels load, and one more is refused below.
    MemoryStream m(chain(Archive::kMaxDepth));
    Archive ar(m, Archive::load);
    std::unique_ptr<archive::Object> top(ar.ReadObject(nullptr));
    int n = 0;
    for (auto* p = static_cast<CTestBroken*>(top.get()); p; p = static_cast<CTestBroken*>(p->back_)) ++n;
    EXPECT_EQ(n, Archive::kMaxDepth);
    for (auto* p = static_cast<CTestBroken*>(top.get())->back_; p;) {  // the test class owns nothing
      // The walk starts below the top object, which its unique_ptr frees, and takes the next
      // pointer before deleting the current object.
      auto* next = static_cast<CTestBroken*>(p)->back_;
      delete p;
      p = next;
    }
  }
  MemoryStream m(chain(Archive::kMaxDepth + 1));
  Archive ar(m, Archive::load);
  ExpectArchiveCause([&] { delete ar.ReadObject(nullptr); }, ArchiveException::genericException);
}

// The second element refers to the first (index 2). Accepting it would leave two unique_ptrs
// owning one object.
TEST(ArchiveObjects, OwningArrayRefusesBackReference) {
  Bytes b = Concat(Concat(Hex({0x02, 0x00}), PointRecord(1)), Hex({0x02, 0x00}));
  MemoryStream m(b);
  Archive ar(m, Archive::load);
  std::vector<std::unique_ptr<CTestPoint>> items;
  ExpectArchiveCause([&] { archive::SerializeObjects(ar, items); }, ArchiveException::badIndex);
}

TEST(ArchiveObjects, BigIndexesUseTheLongTags) {
  // 0x7FFE objects fill the short indexes (class 1, objects 2..0x7FFF).
  const int n = 0x7FFE;
  // Created at full size, so the elements never move: an object written again is recognised by its
  // address.
  std::vector<CTestPoint> pts(n);
  CTestLabel late;
  Bytes b = Stored([&](Archive& ar) {
    for (auto& p : pts) ar.WriteObject(&p);
    ar.WriteObject(&pts[n - 1]);  // index 0x7FFF: big object tag
    ar.WriteObject(&late);        // class 0x8000, object 0x8001
    // Lives beside `late`, so it has its own address and is written as a new object of a known
    // class.
    CTestLabel late2;
    ar.WriteObject(&late2);       // class reference with the big class tag
  });
  size_t perObject = 2 + 4;
  size_t off = PointRecord(0).size() + (n - 1) * perObject;
  // The short tag 0x7FFF announces a u32 index, so index 0x7FFF cannot be written short: FF 7F,
  // then FF 7F 00 00.
  EXPECT_EQ(Bytes(b.begin() + off, b.begin() + off + 6), Hex({0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00}));
  // Skips the 6-byte reference and the record of `late`: 6 bytes of header, 10 of name, 4 for x_
  // and 1 for the empty string. In the long form the class bit is the top bit of the u32, so class
  // 0x8000 gives 0x80008000.
  size_t late2 = off + 6 + (6 + 10 + 4 + 1);
  EXPECT_EQ(Bytes(b.begin() + late2, b.begin() + late2 + 6), Hex({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80}));

  MemoryStream m(b);
  Archive ar(m, Archive::load);
  std::vector<std::unique_ptr<archive::Object>> back;
  for (int i = 0; i < n; ++i) back.emplace_back(ar.ReadObject(VLS_RUNTIME_CLASS(CTestPoint)));
  EXPECT_EQ(ar.ReadObject(nullptr), back.back().get());
  std::unique_ptr<archive::Object> a(ar.ReadObject(VLS_RUNTIME_CLASS(CTestLabel)));
  std::unique_ptr<archive::Object> c(ar.ReadObject(VLS_RUNTIME_CLASS(CTestLabel)));
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(ar.Remaining(), 0u);
}

// Records written through fresh archives are plain concatenations, and a reader stops exactly
// after its record, so the next archive on the same file reads the next one.
TEST(ArchiveStream, FreshArchivesConcatenateOnADiskFile) {
  // The process id keeps test runs going on at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("vls_archive_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "records.ser").string();
  std::string big(5000, 'q');  // larger than one buffer
  {
    base::File f(path, base::File::modeCreate | base::File::modeWrite);
    archive::StreamOver<base::File> s(f);
    for (int i = 0; i < 3; ++i) {
      // A new archive starts with no known classes, so each record repeats the full class header
      // and can be read alone.
      Archive ar(s, Archive::store);
      CTestPoint p(i);
      ar.WriteObject(&p);
      ar << (i == 1 ? big : std::string("r"));
      ar.Close();
    }
  }
  Bytes all = base::ReadFile(path);
  Bytes first = Concat(PointRecord(0), Hex({1, 'r'}));
  EXPECT_EQ(Bytes(all.begin(), all.begin() + first.size()), first);
  // Three points of 20 bytes, two strings "r" of 2 bytes each, and the long string with its 3-byte
  // prefix: 5067 in all.
  EXPECT_EQ(all.size(), 3 * PointRecord(0).size() + 2 + 2 + 3 + big.size());

  base::File f(path, base::File::modeRead);
  archive::StreamOver<base::File> s(f);
  for (int i = 0; i < 3; ++i) {
    Archive ar(s, Archive::load);
    auto p = ar.ReadNewObject<CTestPoint>();
    std::string t;
    ar >> t;
    // Closing must leave the file just after this record, even if the archive had read ahead,
    // because the next archive starts from the file's position.
    ar.Close();
    EXPECT_EQ(p->x_, i);
    EXPECT_EQ(t, i == 1 ? big : "r");
  }
  EXPECT_EQ(f.GetPosition(), f.GetLength());
  std::filesystem::remove_all(dir);
}

TEST(ArchiveStream, WrongDirectionIsRefused) {
  MemoryStream m;
  Archive st(m, Archive::store);
  uint8_t b;
  // The cause names what the archive allows, not what was tried: reading from a storing archive
  // gives writeOnly.
  ExpectArchiveCause([&] { st >> b; }, ArchiveException::writeOnly);
  Archive ld(m, Archive::load);
  ExpectArchiveCause([&] { ld << b; }, ArchiveException::readOnly);
}

}  // namespace
