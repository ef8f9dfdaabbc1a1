// The compound-file reader and writer through its own API: round trips, modes, sharing and
// damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>

#include "platform/cfb/Format.h"
#include "platform/cfb/Storage.h"
#include "platform/cfb/StreamFile.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/support/Umask.h"

using namespace cfbtest;

namespace {

// The openings used throughout. Without the create flag, making an element under a taken name
// gives kFileAlreadyExists; kRWC is for making files and elements, kRW for changing what exists,
// kR for reading elements below a root.
constexpr unsigned kRW = cfb::readWrite | cfb::shareExclusive;
constexpr unsigned kRWC = cfb::readWrite | cfb::shareExclusive | cfb::create;
constexpr unsigned kR = cfb::read | cfb::shareExclusive;

// Counts the entries directly inside the folder, without going into subfolders. A test whose
// folder holds one compound file expects 1 after a commit, so a temporary file left behind shows
// up as 2.
size_t FileCount(const fs::path& dir) {
  return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Writes the tree in a transacted root, so nothing of it reaches the file without the Commit. The
// root is released on return, which lets the caller open the same path for writing. A failed
// ASSERT here leaves only this helper; the calling test goes on.
void MakeFile(const std::string& path, const Tree& tree) {
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::CreateFile(path, kRWC | cfb::transacted, root), cfb::kOk);
  WriteTree(*root, tree);
  ASSERT_EQ(root->Commit(), cfb::kOk);
}

TEST(CfbRoundTrip, StreamSizesAroundTheLimits) {
  ScratchDir dir;
  Tree tree;
  unsigned seed = 1;
  // Sizes on both sides of the format's limits: 64 bytes is a mini sector, 512 a sector, and from
  // 4096 bytes on a stream leaves the mini stream for sectors of its own. Each size takes its own
  // seed, so that contents swapped between two streams would not go unnoticed.
  for (size_t n : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(511), size_t(512), size_t(4095),
                   size_t(4096), size_t(4097), size_t(8) << 20})
    tree["s" + std::to_string(n)] = Pattern(n, seed++);
  tree["Sub/Deeper/x"] = Pattern(4097, 99);
  tree["Sub/y"] = Pattern(10, 98);
  // A key that ends in a slash stands for a storage with nothing in it; otherwise a storage is
  // known only from the paths of its streams.
  tree["Empty/"] = {};
  MakeFile(dir / "f.cfb", tree);
  EXPECT_EQ(ReadTree(dir / "f.cfb"), tree);
  // The 8 MiB stream needs more FAT sectors than the header holds: the DIFAT is in use.
  const base::Bytes img = base::ReadFile(dir / "f.cfb");
  // Header offset 44 counts the FAT sectors, offset 72 the DIFAT sectors. 8 MiB in 512-byte
  // sectors is 16384 sectors, and one FAT sector maps 128 of them, so this stream alone needs 128
  // FAT sectors where the header has 109 slots. The rest fit in a single DIFAT sector, which holds
  // 127 ids.
  EXPECT_GT(base::GetU32(img.data() + 44), 109u);
  EXPECT_EQ(base::GetU32(img.data() + 72), 1u);
}

TEST(CfbRoundTrip, ManyElementsKeepCaseAndOrder) {
  ScratchDir dir;
  Tree tree;
  // The names alternate between ELT0, Elt1, ELT2 and so on. They differ by number even when case
  // is ignored, so none collides with another, and their spelling must come back exactly as given.
  for (int i = 0; i < 300; ++i) tree["S/" + std::string(i % 2 ? "Elt" : "ELT") + std::to_string(i)] = Pattern(i, i);
  tree["\xC3\x89l\xC3\xA8ve"] = Pattern(3, 7);  // not ASCII
  MakeFile(dir / "f.cfb", tree);
  EXPECT_EQ(ReadTree(dir / "f.cfb"), tree);

  cfb::Ref<cfb::Storage> root, s;
  // The priority mode gives a read-only root that does not compete with a writer for the file.
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", cfb::priority, root), cfb::kOk);
  ASSERT_EQ(root->OpenStorage(u"s", kR, s), cfb::kOk);  // looked up without regard to case
  std::vector<cfb::ElementInfo> items;
  s->EnumElements(items);
  ASSERT_EQ(items.size(), 300u);
  // Strictly less, so two neighbours with equal names would fail as well as two in the wrong
  // order.
  for (size_t i = 1; i < items.size(); ++i) EXPECT_LT(cfb::detail::CompareNames(items[i - 1].name, items[i].name), 0);
  cfb::Ref<cfb::Stream> st;
  EXPECT_EQ(s->OpenStream(u"elt7", kR, st), cfb::kOk);
  cfb::ElementInfo info;
  // Stat gives the name as it is stored, not as it was asked for: the stream was opened as "elt7"
  // and answers "Elt7".
  st->Stat(info);
  EXPECT_EQ(info.name, u"Elt7");
}

TEST(CfbModes, TransactedRootWithoutCommitLeavesTheFile) {
  ScratchDir dir;
  const Tree before{{"a", Pattern(100, 1)}};
  MakeFile(dir / "f.cfb", before);
  {
    // The block ends the life of the root before the file is read again. One element is added and
    // one destroyed, and both changes must vanish with the root, since Commit is never called.
    cfb::Ref<cfb::Storage> root;
    ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", kRW | cfb::transacted, root), cfb::kOk);
    WriteTree(*root, {{"b", Pattern(5000, 2)}});
    EXPECT_EQ(root->DestroyElement(u"a"), cfb::kOk);
  }
  EXPECT_EQ(ReadTree(dir / "f.cfb"), before);
}

TEST(CfbModes, DirectRootWritesOnLastRelease) {
  ScratchDir dir;
  MakeFile(dir / "f.cfb", {{"a", Pattern(100, 1)}});
  cfb::Ref<cfb::Storage> root, sub;
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", kRW, root), cfb::kOk);
  ASSERT_EQ(root->CreateStorage(u"New", kRWC, sub), cfb::kOk);
  cfb::Ref<cfb::Stream> s;
  ASSERT_EQ(sub->CreateStream(u"x", kRWC, s), cfb::kOk);
  ASSERT_EQ(s->Write("abc", 3), cfb::kOk);
  // A direct root has no Commit here: the file is written when the last reference goes, and an
  // open storage or stream below the root counts as one. So the root is released first, then the
  // storage, and the new stream is still absent from the file until its own reference is reset.
  root.Reset();
  sub.Reset();
  EXPECT_EQ(ReadTree(dir / "f.cfb").count("New/x"), 0u) << "still open below the root";
  s.Reset();
  const Tree after = ReadTree(dir / "f.cfb");
  EXPECT_EQ(after.at("New/x"), (base::Bytes{'a', 'b', 'c'}));
  // The stream that was there before is carried over when the file is written again.
  EXPECT_EQ(after.count("a"), 1u);
}

TEST(CfbModes, CommitReplacesTheFileWholeAndLeavesNoTemporary) {
  ScratchDir dir;
  MakeFile(dir / "f.cfb", {{"a", Pattern(100, 1)}});
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", kRW | cfb::transacted, root), cfb::kOk);
  WriteTree(*root, {{"b", Pattern(9000, 3)}});
  ASSERT_EQ(root->Commit(), cfb::kOk);
  // The old stream "a" and the new stream "b": a commit writes the whole tree, not only what
  // changed.
  EXPECT_EQ(ReadTree(dir / "f.cfb").size(), 2u);
  // The lock moved to the new file: another writer is still kept out.
  cfb::Ref<cfb::Storage> other;
  EXPECT_EQ(cfb::OpenFile(dir / "f.cfb", kRW, other), cfb::kShareViolation);
  EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(CfbModes, ACreatedFileTakesTheUmasksModeAndACommitKeepsIt) {
  // One mask that leaves the group its rights and one that takes away those of group and others:
  // 0666 gives 0664 under 002 and 0600 under 077.
  for (mode_t mask : {mode_t(002), mode_t(077)}) {
    SCOPED_TRACE(mask);
    testsupport::Umask umask(mask);
    ScratchDir dir;
    const std::string path = dir / "course.fup";
    cfb::Ref<cfb::Storage> root;
    ASSERT_EQ(cfb::CreateFile(path, kRWC | cfb::transacted, root), cfb::kOk);
    WriteTree(*root, {{"a", Pattern(100, 1)}});
    ASSERT_EQ(root->Commit(), cfb::kOk);
    // Read after the commit, which puts a new file in place of the created one. A replacement that
    // kept the private 0600 of an ordinary temporary file would fail under the mask 002.
    EXPECT_EQ(testsupport::ModeOf(path), 0666 & ~unsigned(mask));
  }
}

TEST(CfbModes, FailedWriteKeepsTheOldFile) {
  ScratchDir dir;
  const Tree before{{"a", Pattern(100, 1)}};
  MakeFile(dir / "f.cfb", before);
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", kRW | cfb::transacted, root), cfb::kOk);
  // 1 MiB of data, well over the 64 KiB that the process may write to a file once the limit below
  // is set, so the commit has to fail partway.
  WriteTree(*root, {{"big", Pattern(1 << 20, 3)}});
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that the commit can report.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit goes down. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The status is kept and checked later: the limit and the signal handler belong to the whole
  // process, so they are put back before any expectation can write output or leave the test.
  const cfb::Status s = root->Commit();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(s, cfb::kMediumFull);
  EXPECT_EQ(ReadTree(dir / "f.cfb"), before);
  // The partly written file must be gone as well; only the old one stays in the folder.
  EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(CfbModes, CreatedFileIsACompoundFileAtOnce) {
  ScratchDir dir;
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::CreateFile(dir / "n.cfb", kRWC | cfb::transacted, root), cfb::kOk);
  cfb::Ref<cfb::Storage> reader;
  // Nothing has been committed and the creating root is still open, yet a reader finds a valid
  // compound file: creation itself writes an empty one.
  EXPECT_EQ(cfb::OpenFile(dir / "n.cfb", cfb::priority, reader), cfb::kOk);
  EXPECT_EQ(cfb::OpenFile(dir / "missing.cfb", cfb::priority, reader), cfb::kFileNotFound);
}

TEST(CfbModes, ReadOnlyRefusesChanges) {
  ScratchDir dir;
  MakeFile(dir / "f.cfb", {{"S/a", Pattern(10, 1)}});
  cfb::Ref<cfb::Storage> root, sub;
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", cfb::priority, root), cfb::kOk);
  cfb::Ref<cfb::Stream> s;
  EXPECT_EQ(root->CreateStream(u"x", kRWC, s), cfb::kAccessDenied);
  EXPECT_EQ(root->DestroyElement(u"S"), cfb::kAccessDenied);
  // An element cannot be opened with more rights than its parent has, so asking for write access
  // below a read-only root fails at the opening and not at the first write.
  EXPECT_EQ(root->OpenStorage(u"S", kRW, sub), cfb::kAccessDenied);
  ASSERT_EQ(root->OpenStorage(u"S", kR, sub), cfb::kOk);
  ASSERT_EQ(sub->OpenStream(u"a", kR, s), cfb::kOk);
  EXPECT_EQ(s->Write("x", 1), cfb::kAccessDenied);
  // Changing the size counts as a write, even when no bytes are passed.
  EXPECT_EQ(s->SetSize(0), cfb::kAccessDenied);
}

TEST(CfbElements, OpenElementsCannotBeOpenedAgainReplacedOrDestroyed) {
  ScratchDir dir;
  MakeFile(dir / "f.cfb", {{"S/a", Pattern(10, 1)}, {"t", Pattern(10, 2)}});
  cfb::Ref<cfb::Storage> root, sub, again;
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", kRW | cfb::transacted, root), cfb::kOk);
  ASSERT_EQ(root->OpenStorage(u"S", kRW, sub), cfb::kOk);
  cfb::Ref<cfb::Stream> t, t2;
  ASSERT_EQ(root->OpenStream(u"t", kRW, t), cfb::kOk);
  // Asked for in the other case on purpose: the names match without regard to case, so "s" is the
  // storage already open as "S". A read opening is refused too, because the first one is
  // exclusive.
  EXPECT_EQ(root->OpenStorage(u"s", kR, again), cfb::kAccessDenied);
  EXPECT_EQ(root->OpenStream(u"T", kR, t2), cfb::kAccessDenied);
  EXPECT_EQ(root->DestroyElement(u"S"), cfb::kAccessDenied);
  EXPECT_EQ(root->DestroyElement(u"t"), cfb::kAccessDenied);
  // The create flag allows an existing element to be replaced, but not while it is open. The
  // answer is then kAccessDenied, where a taken name without the flag gives kFileAlreadyExists.
  EXPECT_EQ(root->CreateStream(u"t", kRWC, t2), cfb::kAccessDenied);
  EXPECT_EQ(root->CreateStorage(u"S", kRWC, again), cfb::kAccessDenied);
  EXPECT_EQ(root->CreateStream(u"u", kRW, t2), cfb::kOk);
  EXPECT_EQ(root->CreateStream(u"u", kRW, t2), cfb::kFileAlreadyExists) << "no create flag";
  // The clone is an opening of the same element, not a second one.
  cfb::Ref<cfb::Stream> c;
  ASSERT_EQ(t->Clone(c), cfb::kOk);
  // The clone alone now keeps the element open, so it still cannot be destroyed. It becomes free
  // only when the clone goes too.
  t.Reset();
  EXPECT_EQ(root->DestroyElement(u"t"), cfb::kAccessDenied);
  c.Reset();
  EXPECT_EQ(root->DestroyElement(u"t"), cfb::kOk);
  sub.Reset();
  EXPECT_EQ(root->DestroyElement(u"S"), cfb::kOk);
  // The second attempt finds no such name: the first took effect in the open root at once, without
  // waiting for a commit.
  EXPECT_EQ(root->DestroyElement(u"S"), cfb::kFileNotFound);
}

TEST(CfbElements, NamesTheFormatCannotHoldAreRefused) {
  ScratchDir dir;
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::CreateFile(dir / "f.cfb", kRWC, root), cfb::kOk);
  cfb::Ref<cfb::Stream> s;
  // The empty name, the four characters the format forbids, and a name of 34 units. A directory
  // entry has 64 bytes for the name, which is 32 UTF-16 units with the terminating zero, so 31 is
  // the longest that fits.
  for (const char16_t* bad : {u"", u"a/b", u"a\\b", u"a:b", u"a!b", u"0123456789012345678901234567890123"})
    EXPECT_EQ(root->CreateStream(bad, kRWC, s), cfb::kInvalidName) << base::Utf16ToUtf8(bad);
  EXPECT_EQ(root->CreateStream(u"0123456789012345678901234567890", kRWC, s), cfb::kOk) << "31 units";
}

TEST(CfbStreams, ReadWriteSeekSizeAndClones) {
  ScratchDir dir;
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::CreateFile(dir / "f.cfb", kRWC | cfb::transacted, root), cfb::kOk);
  cfb::Ref<cfb::Stream> s, c;
  ASSERT_EQ(root->CreateStream(u"s", kRWC, s), cfb::kOk);
  ASSERT_EQ(s->Write("hello world", 11), cfb::kOk);
  uint64_t pos = 0;
  // The write left the stream 11 bytes long, so five back from the end is 6, where "world" begins.
  ASSERT_EQ(s->Seek(-5, cfb::Stream::fromEnd, &pos), cfb::kOk);
  EXPECT_EQ(pos, 6u);
  ASSERT_EQ(s->Clone(c), cfb::kOk);
  // A clone starts at the position of its source; from then on each moves on its own, while
  // contents and size are shared.
  EXPECT_EQ(c->Position(), 6u);
  char buf[16] = {};
  size_t got = 0;
  c->Seek(0, cfb::Stream::fromBegin);
  ASSERT_EQ(c->Read(buf, 5, &got), cfb::kOk);
  EXPECT_EQ(std::string(buf, got), "hello");
  // 16 bytes are asked for and only five remain: a short read is a success, and the count tells
  // how much came.
  ASSERT_EQ(s->Read(buf, 16, &got), cfb::kOk);
  EXPECT_EQ(std::string(buf, got), "world") << "the clone moved only its own position";
  EXPECT_EQ(s->Seek(-1, cfb::Stream::fromBegin), cfb::kInvalidFunction);
  // A position before the start is refused, but one past the end is allowed. Reading there
  // succeeds with 0 bytes, and the stream grows only when something is written.
  ASSERT_EQ(s->Seek(20, cfb::Stream::fromBegin), cfb::kOk);
  ASSERT_EQ(s->Read(buf, 4, &got), cfb::kOk);
  EXPECT_EQ(got, 0u);
  // One byte at position 20 makes the size 21. Bytes 11 to 19 were never written and form the gap.
  ASSERT_EQ(s->Write("!", 1), cfb::kOk);
  EXPECT_EQ(c->Size(), 21u) << "the gap reads as zeros";
  ASSERT_EQ(s->SetSize(4), cfb::kOk);
  // The clone sees the new size at once, though the stream was cut through the other reference.
  EXPECT_EQ(c->Size(), 4u);
  // 1 TiB is refused with a status; the caller gets an ordinary error for a size that cannot be
  // held.
  EXPECT_EQ(s->SetSize(uint64_t(1) << 40), cfb::kMediumFull);
}

TEST(CfbStreams, StreamFileRaisesFileExceptions) {
  ScratchDir dir;
  MakeFile(dir / "f.cfb", {{"a", Pattern(10, 1)}});
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", cfb::priority, root), cfb::kOk);
  cfb::StreamFile f;
  base::FileException e(base::FileException::none);
  // Opening reports failure by returning false and filling in the exception object; it does not
  // throw. The reads and writes further down throw instead.
  EXPECT_FALSE(f.OpenStream(root.get(), "zz", kR, &e));
  EXPECT_EQ(e.m_cause, base::FileException::fileNotFound);
  EXPECT_EQ(e.m_strFileName, "zz");
  ASSERT_TRUE(f.OpenStream(root.get(), "a", kR, &e));
  uint8_t buf[20];
  // Read may return less than was asked: 10 of 20 bytes here. ReadExact treats the same shortage
  // as an error, so 11 bytes of a 10-byte stream throw.
  EXPECT_EQ(f.Read(buf, 20), 10u);
  f.SeekToBegin();
  EXPECT_THROW(f.ReadExact(buf, 11), base::FileException);
  try {
    f.Write("x", 1);
    // Reached only if the write on the read-only stream did not throw.
    FAIL();
  } catch (const base::FileException& x) {
    EXPECT_EQ(x.m_cause, base::FileException::accessDenied);
  }
  // Duplicate hands over an object the caller must delete, hence the unique_ptr.
  std::unique_ptr<cfb::StreamFile> d(f.Duplicate());
  EXPECT_EQ(d->GetLength(), 10u);
}

TEST(CfbSharing, SecondWriteOpeningIsASharingViolation) {
  ScratchDir dir;
  MakeFile(dir / "f.cfb", {{"a", Pattern(10, 1)}});
  cfb::Ref<cfb::Storage> w, w2, r;
  // All openings here are in one process, so the hold belongs to the opening and not to the
  // process: a second writer is refused even by its own process.
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", kRW, w), cfb::kOk);
  EXPECT_EQ(cfb::OpenFile(dir / "f.cfb", kRW, w2), cfb::kShareViolation);
  // Creating over a held file is refused like opening it; otherwise the holder's file would be
  // replaced under it.
  EXPECT_EQ(cfb::CreateFile(dir / "f.cfb", kRWC, w2), cfb::kShareViolation);
  EXPECT_EQ(cfb::OpenFile(dir / "f.cfb", cfb::priority, r), cfb::kOk) << "readers are not kept out";
  w.Reset();
  EXPECT_EQ(cfb::OpenFile(dir / "f.cfb", kRW, w2), cfb::kOk);
}

TEST(CfbSharing, HoldInAnotherProcessIsASharingViolation) {
  ScratchDir dir;
  MakeFile(dir / "f.cfb", {{"a", Pattern(10, 1)}});
  cfb::Ref<cfb::Storage> w;
  {
    Child holder({Bin("cfbtool"), "hold", dir / "f.cfb", "30"});
    ASSERT_GT(holder.pid(), 0);
    // Waits until the child says it has the file. Without this the opening below could run before
    // the hold is taken, and succeed.
    ASSERT_EQ(holder.Line(), "held\n");
    EXPECT_EQ(cfb::OpenFile(dir / "f.cfb", kRW, w), cfb::kShareViolation);
    EXPECT_EQ(cfb::OpenFile(dir / "f.cfb", cfb::priority, w), cfb::kOk) << "readers are not kept out";
    EXPECT_EQ(cfb::MakeFileException(cfb::kShareViolation, "f").m_cause, base::FileException::sharingViolation);
  }
  // Drops the reader left from the block above. The holder has gone out of scope by now, and its
  // hold must have gone with it for the write opening to succeed.
  w.Reset();
  EXPECT_EQ(cfb::OpenFile(dir / "f.cfb", kRW, w), cfb::kOk);
}

// --- damaged files ---

base::Bytes SmallImage() {
  // Two streams on either side of the 4096-byte limit: "big" takes ten 512-byte sectors of its
  // own, "small" two 64-byte mini sectors. The damages below count on directory entry 0 being the
  // root, 1 "big" and 2 "small", so adding or renaming a stream here can shift what they hit.
  cfb::detail::Node root;
  root.type = cfb::detail::kRoot;
  root.name = u"Root Entry";
  auto s = std::make_unique<cfb::detail::Node>();
  s->type = cfb::detail::kStream;
  s->name = u"big";
  s->data = Pattern(5000, 1);
  root.Add(std::move(s));
  auto m = std::make_unique<cfb::detail::Node>();
  m->type = cfb::detail::kStream;
  m->name = u"small";
  m->data = Pattern(100, 2);
  root.Add(std::move(m));
  return cfb::detail::Serialize(root);
}

// One way to spoil a good image and the status the parser must give for it. The function changes
// the image in place; a lambda without captures converts to the plain function pointer.
struct Damage {
  const char* what;
  void (*apply)(base::Bytes&);
  cfb::Status expected;
};

// Header offset 48 holds the id of the first directory sector.
uint32_t DirSector(const base::Bytes& b) { return base::GetU32(b.data() + 48); }
// Sector n starts at 512 + n * 512, since the header takes the place of one sector. Entries are
// 128 bytes, four to a sector, so i must stay below 4. With the directory in sector 3, entry 1 is
// at 512 + 1536 + 128 = 2176.
uint8_t* Entry(base::Bytes& b, int i) { return b.data() + 512 + DirSector(b) * 512 + 128 * i; }
// Header offset 76 is the first DIFAT slot, the id of the first FAT sector. That sector holds 128
// links of four bytes, so only ids below 128 can be reached this way.
uint8_t* FatEntry(base::Bytes& b, uint32_t id) { return b.data() + 512 + base::GetU32(b.data() + 76) * 512 + 4 * id; }

// Header offsets used: 30 sector size as a power of two, 44 FAT sector count, 48 first directory
// sector, 76 first FAT sector. Offsets within an entry: 64 name length in bytes, 66 type, 68 left
// sibling, 76 child, 116 first sector, 120 size. What lacks the signature gets kFileAlreadyExists,
// a signature with an unusable header kInvalidHeader, and a fault found beyond the header fields
// kDocfileCorrupt.
const Damage kDamages[] = {
    {"not a compound file", [](base::Bytes& b) { b[0] = 'X'; }, cfb::kFileAlreadyExists},
    {"empty", [](base::Bytes& b) { b.clear(); }, cfb::kFileAlreadyExists},
    {"cut in the header", [](base::Bytes& b) { b.resize(300); }, cfb::kInvalidHeader},
    {"cut after the header", [](base::Bytes& b) { b.resize(512); }, cfb::kDocfileCorrupt},
    {"cut in the data", [](base::Bytes& b) { b.resize(b.size() - 2048); }, cfb::kDocfileCorrupt},
    {"bad sector size", [](base::Bytes& b) { base::PutU16(b.data() + 30, 20); }, cfb::kInvalidHeader},
    {"huge FAT count", [](base::Bytes& b) { base::PutU32(b.data() + 44, 0xFFFFFFFF); }, cfb::kDocfileCorrupt},
    {"FAT sector outside", [](base::Bytes& b) { base::PutU32(b.data() + 76, 100000); }, cfb::kDocfileCorrupt},
    {"directory outside", [](base::Bytes& b) { base::PutU32(b.data() + 48, 0xFFFFFFF0); }, cfb::kDocfileCorrupt},
    {"directory loops", [](base::Bytes& b) { base::PutU32(FatEntry(b, DirSector(b)), DirSector(b)); }, cfb::kDocfileCorrupt},
    {"stream chain loops",
     [](base::Bytes& b) {
       // The chain of "big" becomes start, start + 1, start and so on without end. A reader that
       // followed links until the end mark would never stop.
       const uint32_t start = base::GetU32(Entry(b, 1) + 116);
       base::PutU32(FatEntry(b, start + 1), start);
     },
     cfb::kDocfileCorrupt},
    {"stream larger than its chain", [](base::Bytes& b) { base::PutU32(Entry(b, 1) + 120, 900000); }, cfb::kDocfileCorrupt},
    {"small stream outside the mini stream", [](base::Bytes& b) { base::PutU32(Entry(b, 2) + 116, 5000); },
     cfb::kDocfileCorrupt},
    {"sibling loop", [](base::Bytes& b) { base::PutU32(Entry(b, 1) + 68, 0); }, cfb::kDocfileCorrupt},
    {"child outside the directory", [](base::Bytes& b) { base::PutU32(Entry(b, 0) + 76, 77); }, cfb::kDocfileCorrupt},
    {"bad name length", [](base::Bytes& b) { base::PutU16(Entry(b, 1) + 64, 200); }, cfb::kDocfileCorrupt},
    {"unknown entry type", [](base::Bytes& b) { Entry(b, 1)[66] = 7; }, cfb::kDocfileCorrupt},
    {"root is no root", [](base::Bytes& b) { Entry(b, 0)[66] = 1; }, cfb::kDocfileCorrupt},
};

TEST(CfbDamage, DamagedFilesAreRefused) {
  const base::Bytes good = SmallImage();
  {
    // The undamaged image must parse first; otherwise the refusals below would prove nothing about
    // the damages.
    cfb::detail::Node root;
    ASSERT_EQ(cfb::detail::Parse(good.data(), good.size(), root), cfb::kOk);
    ASSERT_EQ(root.children.size(), 2u);
  }
  for (const Damage& d : kDamages) {
    // A fresh copy each time, so that one damage never adds to another.
    base::Bytes b = good;
    d.apply(b);
    cfb::detail::Node root;
    EXPECT_EQ(cfb::detail::Parse(b.data(), b.size(), root), d.expected) << d.what;
    // The same checks where the large streams stay in the image.
    cfb::detail::Node kept;
    // The pointer passed on addresses the bytes but shares ownership of the whole vector, so the
    // image lives as long as anything parsed from it still points into it.
    const auto image = std::make_shared<const base::Bytes>(b);
    EXPECT_EQ(cfb::detail::Parse(std::shared_ptr<const uint8_t>(image, image->data()), image->size(), kept), d.expected)
        << d.what << " (in place)";
  }
}

// A file's large streams are read in place; the first change of one gives it its own bytes, and
// the others, the file and any later opening keep theirs.
TEST(CfbStreams, StreamsReadInPlaceChangeOnlyOnTheirOwnCopy) {
  // Three streams above the 4096-byte limit and one below it. "b" will be written into, "a" cut
  // short, and "Sub/c" and "small" left alone, to show that they survive the commit unchanged.
  ScratchDir dir;
  Tree tree;
  tree["a"] = Pattern(5000, 1);
  tree["b"] = Pattern(70000, 2);
  tree["Sub/c"] = Pattern(9000, 3);
  tree["small"] = Pattern(100, 4);
  MakeFile(dir / "f.cfb", tree);
  {
    cfb::detail::Node root;
    const auto image = std::make_shared<const base::Bytes>(base::ReadFile(dir / "f.cfb"));
    ASSERT_EQ(cfb::detail::Parse(std::shared_ptr<const uint8_t>(image, image->data()), image->size(), root), cfb::kOk);
    const cfb::detail::Node* b = root.Find(u"b");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->image) << "a chain of consecutive sectors is not copied";
    // StreamData and StreamSize give the contents wherever they lie, so the comparison reads
    // straight from the image.
    EXPECT_EQ(base::Bytes(b->StreamData(), b->StreamData() + b->StreamSize()), tree["b"]);
  }
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::OpenFile(dir / "f.cfb", kRW | cfb::transacted, root), cfb::kOk);
  cfb::Ref<cfb::Stream> s;
  ASSERT_EQ(root->OpenStream(u"b", kRW, s), cfb::kOk);
  // Seven bytes at 100 to 106 of 70000. The others must be taken over from the file when the
  // stream gets its own bytes, which the read of the full length checks.
  ASSERT_EQ(s->Seek(100, cfb::Stream::fromBegin), cfb::kOk);
  ASSERT_EQ(s->Write("changed", 7), cfb::kOk);
  s->Seek(0, cfb::Stream::fromBegin);
  base::Bytes back(70000);
  size_t got = 0;
  ASSERT_EQ(s->Read(back.data(), back.size(), &got), cfb::kOk);
  ASSERT_EQ(got, back.size());
  std::memcpy(tree["b"].data() + 100, "changed", 7);
  EXPECT_EQ(back, tree["b"]);
  s.Reset();
  cfb::Ref<cfb::Stream> a;
  ASSERT_EQ(root->OpenStream(u"a", kRW, a), cfb::kOk);
  // From 5000 bytes to 10: the stream falls below the 4096-byte limit, so the commit has to store
  // it in the mini stream instead of in sectors of its own.
  ASSERT_EQ(a->SetSize(10), cfb::kOk);
  tree["a"].resize(10);
  a.Reset();
  ASSERT_EQ(root->Commit(), cfb::kOk);
  // Released before the check, so that the tree comes from the written file and from no open root.
  root.Reset();
  EXPECT_EQ(ReadTree(dir / "f.cfb"), tree);
}

TEST(CfbDamage, OpeningADamagedFileNamesTheFailure) {
  ScratchDir dir;
  base::Bytes b = SmallImage();
  // Cuts the last four sectors, as in the "cut in the data" case above, but this time through a
  // real file.
  b.resize(b.size() - 2048);
  base::WriteFileAtomic(dir / "bad.cfb", b);
  cfb::Ref<cfb::Storage> root;
  const cfb::Status s = cfb::OpenFile(dir / "bad.cfb", cfb::priority, root);
  EXPECT_EQ(s, cfb::kDocfileCorrupt);
  // A failed opening leaves the caller's reference empty.
  EXPECT_FALSE(root);
  const base::FileException e = cfb::MakeFileException(s, dir / "bad.cfb");
  // Damage has no cause of its own among the file exceptions and falls under the generic one; the
  // file name is still carried along for the message.
  EXPECT_EQ(e.m_cause, base::FileException::genericException);
  EXPECT_EQ(e.m_strFileName, dir / "bad.cfb");
}

// --- version 4 ---

// A version 4 file by hand: 4096-byte sectors; sector 0 FAT, 1 directory, 2 mini FAT, 3 mini
// stream, 4-5 a 5000-byte stream.
base::Bytes Version4Image(const base::Bytes& big, const base::Bytes& small) {
  // The header fills a whole 4096-byte sector here, so the six sectors need room for seven. The
  // layout is fixed: `big` must be 4097 to 8192 bytes to match its two-sector chain, and `small`
  // must stay below 4096 bytes to belong in the mini stream.
  constexpr size_t ss = 4096;
  base::Bytes f(ss * 7, 0);
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(f.data(), sig, 8);
  // Minor version, then major version 4, the byte order mark, and the sector sizes as powers of
  // two: 12 for 4096 bytes, 6 for 64.
  base::PutU16(&f[24], 0x3E);
  base::PutU16(&f[26], 4);
  base::PutU16(&f[28], 0xFFFE);
  base::PutU16(&f[30], 12);
  base::PutU16(&f[32], 6);
  base::PutU32(&f[40], 1);  // directory sectors
  // One FAT sector, the directory at sector 1, the 4096-byte limit for small streams, one mini FAT
  // sector at 2, and no DIFAT chain. The first of the 109 slots names sector 0 as the FAT; the
  // others are marked free.
  base::PutU32(&f[44], 1);
  base::PutU32(&f[48], 1);
  base::PutU32(&f[56], 4096);
  base::PutU32(&f[60], 2);
  base::PutU32(&f[64], 1);
  base::PutU32(&f[68], 0xFFFFFFFE);
  for (int i = 0; i < 109; ++i) base::PutU32(&f[76 + 4 * i], i == 0 ? 0 : 0xFFFFFFFF);
  // The added 1 steps over the header: sector 0 starts at 4096, sector 4 at 20480.
  auto sec = [&](int id) { return f.data() + ss * (id + 1); };
  for (size_t i = 0; i < ss / 4; ++i) base::PutU32(sec(0) + 4 * i, 0xFFFFFFFF);
  // Sector 0 is marked as a FAT sector, 1 to 3 are chains of a single sector, and 4 leads to 5,
  // where the chain ends.
  const uint32_t fat[] = {0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 5, 0xFFFFFFFE};
  for (int i = 0; i < 6; ++i) base::PutU32(sec(0) + 4 * i, fat[i]);
  for (size_t i = 0; i < ss / 4; ++i) base::PutU32(sec(2) + 4 * i, 0xFFFFFFFF);
  // Rounded up to whole mini sectors: 150 bytes take 3, linked 0, 1, 2, end.
  const uint32_t mini = uint32_t((small.size() + 63) / 64);
  for (uint32_t i = 0; i < mini; ++i) base::PutU32(sec(2) + 4 * i, i + 1 < mini ? i + 1 : 0xFFFFFFFE);
  std::memcpy(sec(3), small.data(), small.size());
  std::memcpy(sec(4), big.data(), big.size());
  auto entry = [&](int i, const char16_t* name, uint8_t type, uint32_t left, uint32_t right, uint32_t child,
                   uint32_t start, uint64_t size) {
    uint8_t* e = sec(1) + 128 * i;
    size_t n = 0;
    for (; name[n]; ++n) base::PutU16(e + 2 * n, name[n]);
    // The length is in bytes and counts the terminating zero, which the zero-filled buffer already
    // holds: "Petit" gives 2 * 5 + 2 = 12.
    base::PutU16(e + 64, uint16_t(2 * n + 2));
    e[66] = type;
    e[67] = 1;
    base::PutU32(e + 68, left);
    base::PutU32(e + 72, right);
    base::PutU32(e + 76, child);
    base::PutU32(e + 116, start);
    base::PutU64(e + 120, size);
  };
  const uint32_t none = 0xFFFFFFFF;
  // The root's start and size describe the mini stream: sector 3, and 3 * 64 = 192 bytes for a
  // 150-byte stream. Its child is entry 1, whose right sibling is entry 2, as "Grand" sorts before
  // "Petit". The start 4 of "Grand" is a sector, the start 0 of "Petit" a mini sector.
  entry(0, u"Root Entry", 5, none, none, 1, 3, mini * 64);
  entry(1, u"Grand", 2, none, 2, none, 4, big.size());
  entry(2, u"Petit", 2, none, none, none, 0, small.size());
  // A 4096-byte sector holds 32 entries. The unused ones still need their links set to none,
  // because a zero would name entry 0, the root.
  for (int i = 3; i < 32; ++i) {
    uint8_t* e = sec(1) + 128 * i;
    base::PutU32(e + 68, none);
    base::PutU32(e + 72, none);
    base::PutU32(e + 76, none);
  }
  return f;
}

TEST(CfbVersion4, IsRead) {
  ScratchDir dir;
  const base::Bytes big = Pattern(5000, 4), small = Pattern(150, 5);
  base::WriteFileAtomic(dir / "v4.cfb", Version4Image(big, small));
  const Tree t = ReadTree(dir / "v4.cfb");
  EXPECT_EQ(t, (Tree{{"Grand", big}, {"Petit", small}}));
  // Written back, it is version 3.
  {
    cfb::Ref<cfb::Storage> root;
    ASSERT_EQ(cfb::OpenFile(dir / "v4.cfb", kRW | cfb::transacted, root), cfb::kOk);
    ASSERT_EQ(root->Commit(), cfb::kOk);
  }
  // The major version is at offset 26. The commit rewrites the file even though nothing was
  // changed, and the contents must be the same afterwards.
  EXPECT_EQ(base::GetU16(base::ReadFile(dir / "v4.cfb").data() + 26), 3);
  EXPECT_EQ(ReadTree(dir / "v4.cfb"), t);
}

}  // namespace

namespace {

TEST(CfbMemory, InMemoryRootHoldsElements) {
  cfb::Ref<cfb::Storage> root;
  ASSERT_EQ(cfb::CreateInMemory(root), cfb::kOk);
  WriteTree(*root, {{"a/b", Pattern(5000, 1)}});
  // A root with no file behind it accepts a commit all the same, so callers need not treat it
  // apart.
  EXPECT_EQ(root->Commit(), cfb::kOk);
  Tree t;
  ReadTreeInto(*root, "", t);
  EXPECT_EQ(t, (Tree{{"a/b", Pattern(5000, 1)}}));
}

}  // namespace
