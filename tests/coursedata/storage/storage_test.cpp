// Shared, counted storages and streams over compound files.
#include <gtest/gtest.h>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "coursedata/storage/StorageMap.h"
#include "tests/platform/cfb/CfbTestSupport.h"

using namespace cfbtest;
using base::FileException;

namespace {

// With the leading byte the result is 17 bytes, the form LireRect reads; without it, the 16 bytes
// that LireRectBrut reads.
base::Bytes RectBytes(int32_t l, int32_t t, int32_t r, int32_t b, bool leading) {
  base::ByteWriter w;
  if (leading) w.U8(0x5A);
  for (int32_t v : {l, t, r, b}) w.I32(v);
  return w.Data();
}

// Gives each test a compound file of its own in a scratch directory. The registry behind
// TheStorageMap is shared by the whole process, so each test must leave it empty for the next.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "Skin.ECE";
    cfb::Ref<cfb::Storage> root;
    // The file is built directly on the cfb layer, so the registry knows nothing of it when a test
    // starts. It is transacted, so nothing lasts without the Commit calls below.
    ASSERT_EQ(cfb::CreateFile(file_, cfb::readWrite | cfb::shareExclusive | cfb::create | cfb::transacted, root), cfb::kOk);
    WriteTree(*root, {{"IMAGE/Bouton-1/Info", Pattern(24, 1)},
                      {"Dessin", Pattern(40, 2)},
                      {"1", RectBytes(10, 20, 30, 40, true)},
                      {"Brut", RectBytes(-1, -2, 3, 4, false)},
                      {"Court", RectBytes(1, 2, 3, 4, true)},
                      {"Vide/", {}}});
    ASSERT_EQ(root->Commit(), cfb::kOk);
    // "Court" loses its last byte.
    cfb::Ref<cfb::Stream> s;
    ASSERT_EQ(root->OpenStream(u"Court", cfb::readWrite | cfb::shareExclusive, s), cfb::kOk);
    // 17 bytes become 16, which leaves the last coordinate one byte short.
    ASSERT_EQ(s->SetSize(16), cfb::kOk);
    s.Reset();
    ASSERT_EQ(root->Commit(), cfb::kOk);
  }
  void TearDown() override {
    // The test's own objects are gone by now, so a count above zero means that a use was not given
    // back.
    EXPECT_EQ(TheStorageMap().NombreStockages(), 0u) << "every use released";
    EXPECT_EQ(TheStorageMap().NombreFlux(), 0u);
  }
  // Tries to open the file for exclusive writing, outside the registry; a share violation means
  // that someone still holds it. If the opening succeeds, w lets go of it on return.
  bool Locked() const {
    cfb::Ref<cfb::Storage> w;
    return cfb::OpenFile(file_, cfb::readWrite | cfb::shareExclusive, w) == cfb::kShareViolation;
  }

  ScratchDir dir_;
  std::string file_;
};

TEST_F(StorageTest, TwoStoragesOnOneFileAreOneOpening) {
  CStorage a, b;
  ASSERT_TRUE(a.OuvrirFichier(file_, true));
  // Another spelling of the same file: other case, a detour through "..".
  const std::string autre = (dir_.path() / "x" / ".." / "SKIN.ece").string();
  ASSERT_TRUE(b.OuvrirFichier(autre, true));
  // The registry finds a file by its resolved path, so both spellings lead to one storage with two
  // uses.
  EXPECT_EQ(a.GetStorage(), b.GetStorage());
  EXPECT_EQ(TheStorageMap().UsageStockage(a.GetStorage()), 2);
  EXPECT_EQ(TheStorageMap().NombreStockages(), 1u);
  // Copying adds a use to the same opening, so c alone can keep the file open after a and b have
  // closed.
  CStorage c(a);
  EXPECT_EQ(TheStorageMap().UsageStockage(a.GetStorage()), 3);
  a.Fermer();
  b.Fermer();
  EXPECT_TRUE(Locked());
  c.Fermer();
  EXPECT_FALSE(Locked());
}

TEST_F(StorageTest, TheFileStaysOpenUntilTheLastStreamBelowIsReleased) {
  // Declared outside the inner block so that it outlives the three storages it was opened through.
  CStream flux;
  {
    CStorage racine, image, bouton;
    ASSERT_TRUE(racine.OuvrirFichier(file_, true, true));
    ASSERT_TRUE(image.OuvrirSousStockage(racine, "IMAGE", true, true));
    ASSERT_TRUE(bouton.OuvrirSousStockage(image, "Bouton-1", false, true));
    flux.Ouvrir(bouton, "Info");
    // An open object counts as a use on each storage above it, not just on its direct parent.
    EXPECT_EQ(TheStorageMap().UsageStockage(racine.GetStorage()), 4) << "itself, IMAGE, Bouton-1, the stream";
    EXPECT_EQ(TheStorageMap().UsageFlux(flux.GetStream()), 1);
  }
  // The CStorage objects are gone, but the stream's uses keep Bouton-1, IMAGE and the root
  // registered.
  EXPECT_EQ(TheStorageMap().NombreStockages(), 3u);
  EXPECT_TRUE(Locked());
  uint8_t b[24];
  flux.ReadExact(b, 24);
  EXPECT_EQ(base::Bytes(b, b + 24), Pattern(24, 1));
  // Closing the stream gives back the last use on all three storages, and the file is unlocked.
  flux.Close();
  EXPECT_EQ(TheStorageMap().NombreStockages(), 0u);
  EXPECT_FALSE(Locked());
}

TEST_F(StorageTest, AStreamOpenedTwiceIsACloneWithItsOwnPosition) {
  CStorage racine;
  ASSERT_TRUE(racine.OuvrirFichier(file_, false, true));
  CStream a, b;
  a.Ouvrir(racine, "Dessin");
  uint8_t x[8];
  a.ReadExact(x, 8);
  b.Ouvrir(racine, "Dessin");  // the system would refuse a second opening
  // The clone starts at 0, although a has already read eight bytes.
  EXPECT_EQ(b.GetPosition(), 0u);
  b.ReadExact(x, 4);
  EXPECT_EQ(a.GetPosition(), 8u);
  EXPECT_EQ(b.GetPosition(), 4u);
  CStream c(a);
  EXPECT_EQ(c.GetPosition(), 8u) << "a copy starts where its source is";
  // The caller owns what Duplicate returns, so it goes straight into a unique_ptr.
  std::unique_ptr<cfb::StreamFile> d(b.Duplicate());
  EXPECT_EQ(d->GetPosition(), 4u);
  d->SeekToEnd();
  EXPECT_EQ(b.GetPosition(), 4u);
  EXPECT_EQ(TheStorageMap().NombreFlux(), 4u);
  // One use for racine itself and one for each of the four streams a, b, c and d.
  EXPECT_EQ(TheStorageMap().UsageStockage(racine.GetStorage()), 5);
}

TEST_F(StorageTest, SecondOpeningOfAReadOnlyStreamStaysReadOnly) {
  CStorage racine;
  ASSERT_TRUE(racine.OuvrirFichier(file_, true, true, true));
  CStream lecture, ecriture;
  lecture.Ouvrir(racine, "Dessin", false);
  // Asking for write access has no effect here: the stream is already registered, and the second
  // opening takes over the access of the first.
  ecriture.Ouvrir(racine, "Dessin", true);
  try {
    ecriture.Write("x", 1);
    FAIL() << "wrote through a read-only opening";
  } catch (const FileException& e) {
    EXPECT_EQ(e.m_cause, FileException::accessDenied);
  }
  // Both must be closed before the registry drops the stream; only then does seul count as a first
  // opening and get write access.
  lecture.Close();
  ecriture.Close();
  CStream seul;
  seul.Ouvrir(racine, "Dessin", true);
  EXPECT_NO_THROW(seul.Write("x", 1));
}

TEST_F(StorageTest, TheFirstOpeningsModeHolds) {
  CStorage lecture, ecriture;
  ASSERT_TRUE(lecture.OuvrirFichier(file_, false));
  ASSERT_TRUE(ecriture.OuvrirFichier(file_, true));
  // The second call asks for write access but receives the existing read-only storage, so creating
  // a sub-storage through it fails.
  EXPECT_EQ(lecture.GetStorage(), ecriture.GetStorage());
  EXPECT_FALSE(ecriture.GetStorage()->IsWritable());
  CStorage sous;
  EXPECT_FALSE(sous.CreerSousStockage(ecriture, "Nouveau"));
}

TEST_F(StorageTest, NamesDifferingInCaseAreSeparateKeys) {
  CStorage racine;
  ASSERT_TRUE(racine.OuvrirFichier(file_, false, true));
  CStream a;
  a.Ouvrir(racine, "Dessin");
  CStream b;
  // Not shared: it goes to the compound file, which finds the same element already open.
  try {
    // The registry compares element names exactly, while the compound file ignores case.
    b.Ouvrir(racine, "DESSIN");
    FAIL();
  } catch (const FileException& e) {
    EXPECT_EQ(e.m_cause, FileException::accessDenied);
  }
  EXPECT_FALSE(b.IsOpen());
  CStorage s1, s2;
  ASSERT_TRUE(s1.OuvrirSousStockage(racine, "IMAGE"));
  // Without the raising flag the same conflict comes back as false and leaves s2 closed.
  EXPECT_FALSE(s2.OuvrirSousStockage(racine, "image"));
  EXPECT_FALSE(s2.IsOpen());
}

TEST_F(StorageTest, DescendreSharesOrOpensAndReleasesTheParent) {
  CStorage tenu, curseur;
  ASSERT_TRUE(tenu.OuvrirFichier(file_, false, true));
  ASSERT_TRUE(curseur.OuvrirFichier(file_, false, true));
  cfb::Storage* racine = tenu.GetStorage();
  // Descendre swaps curseur's use of the root for a use of IMAGE, which in turn counts once on the
  // root. The total therefore stays at 2.
  ASSERT_TRUE(curseur.Descendre("IMAGE", false, true));
  EXPECT_EQ(TheStorageMap().UsageStockage(racine), 2) << "tenu, and IMAGE's use";
  CStorage autre;
  ASSERT_TRUE(autre.OuvrirSousStockage(tenu, "IMAGE"));
  EXPECT_EQ(autre.GetStorage(), curseur.GetStorage());
  ASSERT_TRUE(curseur.Descendre("Bouton-1"));
  // tenu, autre and curseur count once each; going one level deeper does not change the root's
  // count.
  EXPECT_EQ(TheStorageMap().UsageStockage(racine), 3);
  try {
    curseur.Descendre("Absent", false, true);
    FAIL();
  } catch (const FileException& e) {
    EXPECT_EQ(e.m_cause, FileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, "Bouton-1") << "the storage in which the call failed";
  }
  // A failed Descendre does not go back to the storage it started from: curseur ends up closed and
  // its uses are released.
  EXPECT_FALSE(curseur.IsOpen());
  EXPECT_EQ(TheStorageMap().UsageStockage(racine), 2);
}

TEST_F(StorageTest, FailuresRaiseFileExceptionsNamingThePlace) {
  CStorage s;
  struct Case {
    std::string path;
    FileException::Cause cause;
  };
  base::WriteFileAtomic(dir_ / "plain.txt", std::string("not a compound file"));
  base::Bytes coupe = base::ReadFile(file_);
  coupe.resize(1024);
  base::WriteFileAtomic(dir_ / "coupe.ece", coupe);
  // Codes that carry a system error give its cause ("already exists, not a storage": access
  // denied); the others are generic.
  for (const Case& c : {Case{dir_ / "absent.ece", FileException::fileNotFound},
                        Case{dir_ / "plain.txt", FileException::accessDenied},
                        Case{dir_ / "coupe.ece", FileException::genericException}}) {
    // The same failure is tried twice: without the raising flag it is a plain false, with it an
    // exception that names the path.
    EXPECT_FALSE(s.OuvrirFichier(c.path));
    try {
      s.OuvrirFichier(c.path, false, true);
      FAIL() << c.path;
    } catch (const FileException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.path;
      EXPECT_EQ(e.m_strFileName, c.path);
    }
  }
  CStorage racine, sous;
  ASSERT_TRUE(racine.OuvrirFichier(file_, false, true));
  try {
    // racine was opened for reading, so creation is refused. For a root storage the exception
    // carries the resolved path of the file, where a sub-storage is named by its element.
    sous.CreerSousStockage(racine, "Nouveau", true);
    FAIL();
  } catch (const FileException& e) {
    EXPECT_EQ(e.m_cause, FileException::accessDenied);
    EXPECT_EQ(e.m_strFileName, CheminReelStockage(file_)) << "the parent storage";
  }
  EXPECT_TRUE(CStorage().Commit(true)) << "nothing held";
}

TEST_F(StorageTest, AWriterInAnotherProcessIsASharingViolation) {
  Child holder({Bin("cfbtool"), "hold", file_, "30"});
  // Waiting for this line makes sure that the other process has the file open before the attempt
  // below.
  ASSERT_EQ(holder.Line(), "held\n");
  CStorage s;
  try {
    s.OuvrirFichier(file_, true, true);
    FAIL();
  } catch (const FileException& e) {
    EXPECT_EQ(e.m_cause, FileException::sharingViolation);
  }
  // After the failed attempt s is free again and can be opened for reading.
  EXPECT_TRUE(s.OuvrirFichier(file_, false)) << "reading is allowed";
}

TEST_F(StorageTest, ReplacingOrDestroyingAnOpenElementFails) {
  CStorage racine;
  ASSERT_TRUE(racine.OuvrirFichier(file_, true, true, true));
  {
    CStream ouvert;
    ouvert.Ouvrir(racine, "Dessin");
    CStream nouveau;
    // Creer would replace the element under the open stream, so it must throw and leave the 40
    // bytes alone.
    EXPECT_THROW(nouveau.Creer(racine, "Dessin"), FileException);
    EXPECT_FALSE(racine.SupprimerElement("Dessin"));
    CStorage image;
    ASSERT_TRUE(image.OuvrirSousStockage(racine, "IMAGE", true));
    EXPECT_FALSE(racine.SupprimerElement("IMAGE"));
    EXPECT_EQ(ouvert.GetLength(), 40u) << "the open stream is intact";
  }
  // The stream and IMAGE went out of scope with the block, so the same deletions now succeed. The
  // second try on IMAGE fails because it no longer exists.
  EXPECT_TRUE(racine.SupprimerElement("Dessin"));
  EXPECT_TRUE(racine.SupprimerElement("IMAGE"));
  EXPECT_FALSE(racine.SupprimerElement("IMAGE"));
  CStorage autre;
  // racine still holds the file here, so it cannot be created anew.
  EXPECT_FALSE(autre.CreerFichier(file_)) << "the file is open in the program";
}

TEST_F(StorageTest, RectanglesAreReadWholeOrNotAtAll) {
  CStorage racine;
  ASSERT_TRUE(racine.OuvrirFichier(file_, false, true));
  EXPECT_EQ(racine.LireRect("1"), (gfx::Rect{10, 20, 30, 40}));
  // The number is turned into the element name, so 1 reads the stream "1".
  EXPECT_EQ(racine.LireRectElement(1), (gfx::Rect{10, 20, 30, 40}));
  EXPECT_EQ(racine.LireRectBrut("Brut"), (gfx::Rect{-1, -2, 3, 4}));
  struct Case {
    const char* nom;
    FileException::Cause cause;
  };
  // "Court" holds the leading byte and 15 of the 16 bytes that follow, so the read runs out inside
  // the last coordinate.
  for (const Case& c : {Case{"Court", FileException::endOfFile}, Case{"Absent", FileException::fileNotFound}}) {
    try {
      racine.LireRect(c.nom);
      FAIL() << c.nom;
    } catch (const FileException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.nom;
    }
  }
  // This covers the reads that threw as well: their streams must not stay registered.
  EXPECT_EQ(TheStorageMap().NombreFlux(), 0u) << "the streams were released";
}

TEST_F(StorageTest, ListerElementsSortsStoragesAndStreams) {
  CStorage racine;
  ASSERT_TRUE(racine.OuvrirFichier(file_, false, true));
  // The sets start with an old entry to show that the call replaces their contents instead of
  // adding to them.
  std::set<std::string> stockages{"old"}, flux{"old"};
  ASSERT_TRUE(racine.ListerElements(stockages, flux));
  // Just the direct children are listed; Bouton-1 inside IMAGE does not appear.
  EXPECT_EQ(stockages, (std::set<std::string>{"IMAGE", "Vide"}));
  EXPECT_EQ(flux, (std::set<std::string>{"1", "Brut", "Court", "Dessin"}));
  EXPECT_FALSE(CStorage().ListerElements(stockages, flux));
}

TEST_F(StorageTest, WritingThroughTheRegistryAndCommitting) {
  {
    CStorage racine, pages;
    // The file does not exist yet, so this takes the creating path, as do the sub-storage and the
    // stream below.
    ASSERT_TRUE(racine.OuvrirOuCreerFichier(dir_ / "Suivi.dat", true, true));
    ASSERT_TRUE(pages.OuvrirOuCreerSousStockage(racine, "Pages", true, true));
    CStream f;
    f.OuvrirOuCreer(pages, "Texte0");
    f.Write("abc", 3);
    f.Close();
    ASSERT_TRUE(pages.Commit(true));
  }  // direct mode: written when the last use goes
  // ReadTree opens the file afresh, after the block has released its uses, so it sees what really
  // reached the disk.
  const Tree t = ReadTree(dir_ / "Suivi.dat");
  EXPECT_EQ(t, (Tree{{"Pages/Texte0", base::Bytes{'a', 'b', 'c'}}}));
  {
    CStorage racine;
    // Creating over an existing file starts from an empty storage, but the file keeps its old tree
    // until a commit.
    ASSERT_TRUE(racine.CreerFichier(dir_ / "Suivi.dat", true, true));
    CStream f;
    f.Creer(racine, "Neuf");
    f.Close();
  }  // transacted, never committed: the old content stays
  EXPECT_EQ(ReadTree(dir_ / "Suivi.dat"), t);
}

}  // namespace
