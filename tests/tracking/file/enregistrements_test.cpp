// Record streams of the follow-up storage and the total streams of results, in real files.
#include <gtest/gtest.h>

#include "platform/archive/Archive.h"
#include "tests/tracking/file/SuiviTemp.h"
#include "tracking/file/Enregistrements.h"
#include "tracking/file/FichierSuivi.h"
#include "tracking/file/Statistiques.h"

namespace {

using suivitest::Dossier;

// A follow-up storage in a new tracking file.
struct Fichier {
  // Declared first so that it is destroyed last: the storages let go of the file before the folder
  // is removed.
  Dossier d;
  CStorage racine, cours, suivi;
  Fichier() { Ouvrir(); }
  // Each step opens what exists and creates what does not, so the same code serves the first start
  // and every reopening.
  void Ouvrir() {
    Suivi::OuvrirOuCreer(racine, d / "course.fup");
    cours.OuvrirOuCreerSousStockage(racine, "ANG10001", true, true);
    suivi.OuvrirOuCreerSousStockage(cours, Suivi::kSuivi, true, true);
  }
  // Commits, lets everything go and opens the file again, as the next start of the program does.
  void Rouvrir() {
    // The commit comes before the closing, and the storages close from the innermost outwards. The
    // tests close their own streams before calling this.
    Suivi::Valider(racine);
    suivi.Fermer();
    cours.Fermer();
    racine.Fermer();
    Ouvrir();
  }
  base::Bytes Octets(const std::string& nom) {
    CStream f;
    f.Ouvrir(suivi, nom);
    base::Bytes b(size_t(f.GetLength()));
    // An empty stream gives an empty vector, and there is then nothing to read into.
    if (!b.empty()) f.ReadExact(b.data(), b.size());
    return b;
  }
};

TEST(Enregistrements, ItemRecordsAppendAcrossStarts) {
  Fichier f;
  // Covers the limits of the form: an empty text, the largest 16-bit number, and a text of 300
  // characters that needs the three-byte length.
  const std::vector<Suivi::Element> premiers = {{1, "Hello"}, {7, ""}, {65535, std::string(300, 'a')}};
  {
    CStream flux;
    flux.OuvrirOuCreer(f.suivi, Suivi::kLocutions);
    EXPECT_TRUE(Suivi::LireTous<Suivi::Element>(flux).empty());
    for (const auto& e : premiers) Suivi::Ajouter(flux, e);
  }
  // u16 and a string with its one- or three-byte length.
  EXPECT_EQ(f.Octets(Suivi::kLocutions).size(), (2 + 1 + 5) + (2 + 1) + (2 + 3 + 300));
  f.Rouvrir();
  CStream flux;
  flux.OuvrirOuCreer(f.suivi, Suivi::kLocutions);
  EXPECT_EQ(Suivi::LireTous<Suivi::Element>(flux), premiers);
  // Added after a reopening, the new record has to land behind the three that are already there,
  // which the last read confirms.
  Suivi::Ajouter(flux, Suivi::Element{2, "Bye"});
  flux.Close();
  f.Rouvrir();
  flux.OuvrirOuCreer(f.suivi, Suivi::kLocutions);
  auto tous = Suivi::LireTous<Suivi::Element>(flux);
  ASSERT_EQ(tous.size(), 4u);
  EXPECT_EQ(tous.back(), (Suivi::Element{2, "Bye"}));
}

TEST(Enregistrements, VideoQuestionForm) {
  Fichier f;
  const Suivi::QuestionVideo q{3, "Where?", 1, {"Here", "There", "Nowhere"}};
  {
    CStream flux;
    flux.OuvrirOuCreer(f.suivi, Suivi::kVideo);
    Suivi::Ajouter(flux, q);
    Suivi::Ajouter(flux, Suivi::QuestionVideo{4, "", 0, {}});
  }
  // The question number takes one byte here, not two as in Element, while the answer count takes
  // four. The second question is the smallest possible record: number, empty text, one byte and a
  // zero count, 7 bytes in all.
  const base::Bytes attendu = {3, 6, 'W', 'h', 'e', 'r', 'e', '?', 1, 3, 0, 0, 0, 4, 'H', 'e', 'r', 'e',
                               5, 'T', 'h', 'e', 'r', 'e', 7, 'N', 'o', 'w', 'h', 'e', 'r', 'e',
                               4, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(f.Octets(Suivi::kVideo), attendu);
  CStream flux;
  flux.OuvrirOuCreer(f.suivi, Suivi::kVideo);
  auto tous = Suivi::LireTous<Suivi::QuestionVideo>(flux);
  ASSERT_EQ(tous.size(), 2u);
  EXPECT_EQ(tous[0], q);
}

TEST(Enregistrements, BrokenTailYieldsTheRecordsBeforeAndIsKept) {
  struct Cas {
    const char* quoi;
    // Bytes placed after two whole records, each stopping in a different field: half of the 2-byte
    // number, 2 of 10 announced characters, and a 0xFF marker followed by only half of its 2-byte
    // length.
    base::Bytes queue;
  } cas[] = {
      {"number cut", {9}},
      {"text cut", {9, 0, 10, 'a', 'b'}},
      {"long length cut", {9, 0, 0xFF, 0x10}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    Fichier f;
    CStream flux;
    flux.OuvrirOuCreer(f.suivi, Suivi::kQuestions);
    Suivi::Ajouter(flux, Suivi::Element{1, "One"});
    Suivi::Ajouter(flux, Suivi::Element{2, "Two"});
    flux.Write(c.queue.data(), c.queue.size());
    // Starts with the opposite of the expected answer, so the check below also proves that the
    // reader sets it.
    bool entier = true;
    std::vector<Suivi::Element> lus;
    EXPECT_EQ(Suivi::LireEnregistrements(
                  flux,
                  [&](CArchive& ar) {
                    Suivi::Element e;
                    e.Lire(ar);
                    // Reached only when the whole element was read; a cut record throws in Lire
                    // and never enters the list.
                    lus.push_back(e);
                  },
                  &entier),
              2u);
    EXPECT_FALSE(entier);
    EXPECT_EQ(lus, (std::vector<Suivi::Element>{{1, "One"}, {2, "Two"}}));
    // Each whole record takes 2 + 1 + 3 = 6 bytes, so the position is the start of the broken
    // tail, not the end of the stream.
    EXPECT_EQ(flux.GetPosition(), 12u);
    EXPECT_EQ(flux.GetLength(), 12u + c.queue.size());  // nothing cut
  }
  // A whole stream says so.
  Fichier f;
  CStream flux;
  flux.OuvrirOuCreer(f.suivi, Suivi::kQuestions);
  Suivi::Ajouter(flux, Suivi::Element{1, "One"});
  bool entier = false;
  EXPECT_EQ(Suivi::LireEnregistrements(flux, [](CArchive& ar) { Suivi::Element().Lire(ar); }, &entier), 1u);
  EXPECT_TRUE(entier);
}

TEST(Enregistrements, AppendThatFailsPartWayIsCutBack) {
  // A record whose writing fails after some of its bytes, larger than the archive's buffer so
  // that part of it has reached the stream: the stream ends where it ended before.
  Fichier f;
  CStream flux;
  flux.OuvrirOuCreer(f.suivi, Suivi::kSuivi);
  Evt::Seuil seuil;
  Suivi::AjouterEvenement(flux, seuil, 1);
  const uint64_t avant = flux.GetLength();
  EXPECT_THROW(Suivi::AjouterEnregistrement(flux,
                                            [](CArchive& ar) {
                                              const std::string bloc(10000, 'x');
                                              ar << bloc;
                                              throw base::FileException(base::FileException::diskFull);
                                            }),
               base::FileException);
  // Both length and position go back, so the next append continues directly behind the last whole
  // record.
  EXPECT_EQ(flux.GetLength(), avant);
  EXPECT_EQ(flux.GetPosition(), avant);
  Evt::FinCours fin;
  Suivi::AjouterEvenement(flux, fin, 1);
  size_t n = 0;
  // Two events are read, the one before the failure and the one after it; leftover bytes between
  // them would break the reading at that point.
  EXPECT_EQ(Suivi::PreparerJournal(flux, 1, [&](Evt::Base&) { ++n; }), 2u);
  EXPECT_EQ(n, 2u);
}

TEST(Enregistrements, DayLogWithACutTailYieldsItsWholeRecordsAndIsKept) {
  for (int version : {0, 1}) {
    SCOPED_TRACE(version);
    Fichier f;
    CStream flux;
    flux.OuvrirOuCreer(f.suivi, Suivi::kSuivi);
    Evt::DebutCours debut;
    Evt::Prononc p;
    p.element.Set(12);
    Suivi::AjouterEvenement(flux, debut, version);
    Suivi::AjouterEvenement(flux, p, version);
    // The end of the two whole records, which is where reading must stop for every cut tried
    // below.
    const uint64_t entier = flux.GetLength();
    Evt::QuestionDialogue q;
    q.locutions.Set({{1, 2, 3}});
    Suivi::AjouterEvenement(flux, q, version);
    // Each cut inside the last record.
    for (uint64_t coupe = entier + 1; coupe < flux.GetLength(); ++coupe) {
      CStream c;
      c.Creer(f.suivi, "Coupe");
      // Copied from the complete log each time, so one cut does not affect the next.
      const base::Bytes tout = f.Octets(Suivi::kSuivi);
      c.Write(tout.data(), size_t(coupe));
      bool whole = true;
      // An empty callback is accepted: the records are still read and counted.
      EXPECT_EQ(Suivi::PreparerJournal(c, version, {}, &whole), 2u) << coupe;
      EXPECT_FALSE(whole);
      EXPECT_EQ(c.GetPosition(), entier);
      EXPECT_EQ(c.GetLength(), coupe);
      // The stream is closed before its element is deleted, so that the next round can create the
      // same name again.
      c.Close();
      f.suivi.SupprimerElement("Coupe");
    }
  }
}

TEST(Enregistrements, ReadOnlyStreamWithABrokenTailIsLeftAsItIs) {
  Fichier f;
  {
    CStream flux;
    flux.OuvrirOuCreer(f.suivi, Suivi::kGlossaire);
    Suivi::Ajouter(flux, Suivi::Element{0, "cat"});
    // One byte is half of a 2-byte number, enough to make the tail broken.
    flux.Write("\x05", 1);
  }
  CStream flux;
  flux.Ouvrir(f.suivi, Suivi::kGlossaire, false);
  EXPECT_EQ(Suivi::LireTous<Suivi::Element>(flux).size(), 1u);
  // 2 + 1 + 3 = 6 bytes of record plus the stray byte. Reading leaves the length at 7 and the
  // position at 6, where the tail begins.
  EXPECT_EQ(flux.GetLength(), 7u);
  EXPECT_EQ(flux.GetPosition(), 6u);
}

TEST(Enregistrements, HugeAnswerCountIsRefusedWithoutAllocating) {
  Fichier f;
  CStream flux;
  flux.OuvrirOuCreer(f.suivi, Suivi::kVideo);
  Suivi::Ajouter(flux, Suivi::QuestionVideo{1, "Q", 1, {"A"}});
  // The count claims 0x7FFFFFFF answers but only "A" follows. Making room for that count up front
  // would ask for about two billion strings, so the record has to be rejected as broken while the
  // one before it is still returned.
  const base::Bytes faux = {2, 1, 'Q', 1, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'A'};
  flux.Write(faux.data(), faux.size());
  EXPECT_EQ(Suivi::LireTous<Suivi::QuestionVideo>(flux).size(), 1u);
}

TEST(Enregistrements, ExerciseSummariesByTypeAndVersion) {
  for (int version : {0, 1}) {
    SCOPED_TRACE(version);
    Fichier f;
    SuiviExo9 s9;
    s9.source = "dog";
    s9.destinations = {"chien", "Hund"};
    s9.commentaires = {"", "n"};
    s9.difficultes = {1, 3};
    SuiviExo4 s4;
    s4.titre = "Dictation";
    s4.texte = "The cat sleeps.";
    {
      CStream e9, e4, e6;
      e9.OuvrirOuCreer(f.suivi, Suivi::NomFluxExercice(9));
      e4.OuvrirOuCreer(f.suivi, Suivi::NomFluxExercice(4));
      e6.OuvrirOuCreer(f.suivi, Suivi::NomFluxExercice(6));
      // Each type has its own stream, and a record is the exercise number followed by the summary.
      // The numbers 12 and 3 are out of order on purpose: reading returns them as they were
      // appended, not sorted.
      Suivi::AjouterExercice(e9, 12, s9, version);
      Suivi::AjouterExercice(e9, 3, s9, version);
      Suivi::AjouterExercice(e4, 1, s4, version);
      Suivi::AjouterExercice(e6, 5, SuiviExo6(), version);
    }
    f.Rouvrir();
    CStream e9, e4, e6;
    e9.OuvrirOuCreer(f.suivi, Suivi::NomFluxExercice(9));
    e4.OuvrirOuCreer(f.suivi, Suivi::NomFluxExercice(4));
    e6.OuvrirOuCreer(f.suivi, Suivi::NomFluxExercice(6));
    // Type and version are not in the stream; they must match those used for writing, or the bytes
    // are read as another layout.
    auto l9 = Suivi::LireExercices(e9, 9, version);
    ASSERT_EQ(l9.size(), 2u);
    EXPECT_EQ(l9[0].numero, 12);
    EXPECT_EQ(l9[1].numero, 3);
    // Checks that the type number produced the matching summary class, not just some summary.
    auto* r9 = dynamic_cast<SuiviExo9*>(l9[1].resume.get());
    ASSERT_TRUE(r9);
    EXPECT_EQ(r9->destinations, s9.destinations);
    EXPECT_EQ(r9->difficultes, s9.difficultes);
    auto l4 = Suivi::LireExercices(e4, 4, version);
    ASSERT_EQ(l4.size(), 1u);
    EXPECT_EQ(dynamic_cast<SuiviExo4&>(*l4[0].resume).texte, s4.texte);
    auto l6 = Suivi::LireExercices(e6, 6, version);
    ASSERT_EQ(l6.size(), 1u);
    EXPECT_EQ(l6[0].numero, 5);
    // A type 6 summary has no content, so the record is just its number.
    EXPECT_EQ(f.Octets(Suivi::NomFluxExercice(6)), base::Bytes{5});
    // There is no summary class for type 12 (CreerSuiviExo gives none), and the answer is an empty
    // list rather than an exception.
    EXPECT_TRUE(Suivi::LireExercices(e6, 12, version).empty());
  }
}

// Statistics streams.
base::Bytes Stocker(const std::function<void(archive::Stream&)>& ecrire) {
  archive::MemoryStream m;
  ecrire(m);
  return m.Data();
}

TEST(Statistiques, DialogueStreamOfTwelveQuestionsIs48Bytes) {
  Suivi::SetsDialogue sets;
  // Given out of order to show that the stream sorts them by question number.
  sets[0].entrees = {{4, {85, 2}}, {1, {0, 1}}, {9, {100, 0}}};
  sets[0].temps = COleDateTimeSpan(0, 0, 2, 30);
  const base::Bytes b = Stocker([&](archive::Stream& s) { Suivi::EcrireDialogue(s, 12, sets); });
  // 4 bytes of question count, then two blocks of 12 bytes of time span, 4 bytes of entry count
  // and 4 bytes per entry: 4 + (16 + 12) + (16 + 0) = 48.
  ASSERT_EQ(b.size(), 48u);
  // Entries in increasing question order after the count and the time span.
  EXPECT_EQ(b[0], 12);
  EXPECT_EQ(b[4 + 12], 3);
  const base::Bytes entrees(b.begin() + 20, b.begin() + 32);
  // Each entry is a 2-byte question number, low byte first, and two single bytes: question 4 with
  // {85, 2} becomes 4, 0, 85, 2.
  EXPECT_EQ(entrees, (base::Bytes{1, 0, 0, 1, 4, 0, 85, 2, 9, 0, 100, 0}));
  Suivi::SetsDialogue relus;
  relus[1].entrees[3] = {1, 1};  // replaced by the stream's
  archive::MemoryStream m(b);
  Suivi::LireDialogue(m, relus);
  EXPECT_EQ(relus[0].entrees, sets[0].entrees);
  EXPECT_EQ(relus[0].temps, sets[0].temps);
  EXPECT_TRUE(relus[1].entrees.empty());
}

TEST(Statistiques, PronunciationRoundTripIgnoresTheHeadCounts) {
  Suivi::SetsPrononciation sets;
  sets[0].entrees = {{0, 7}, {39, 3}};
  sets[1].entrees = {{12, 5}};
  sets[1].temps = COleDateTimeSpan(1, 0, 0, 0);
  const base::Bytes b = Stocker([&](archive::Stream& s) { Suivi::EcrirePrononciation(s, 40, 77, sets); });
  // The two head counts take 8 bytes and each entry 3, one less than in the dialogue stream: 8 +
  // 22 + 19 = 49.
  EXPECT_EQ(b.size(), 8u + (16 + 6) + (16 + 3));
  Suivi::SetsPrononciation relus;
  archive::MemoryStream m(b);
  Suivi::LirePrononciation(m, relus);
  EXPECT_EQ(relus[0].entrees, sets[0].entrees);
  EXPECT_EQ(relus[1].entrees, sets[1].entrees);
  EXPECT_EQ(relus[1].temps, sets[1].temps);
}

TEST(Statistiques, DamagedStreamsAreRefusedAndLeaveEmptySets) {
  Suivi::SetsDialogue sets;
  sets[0].entrees = {{1, {50, 2}}, {2, {60, 2}}};
  const base::Bytes bon = Stocker([&](archive::Stream& s) { Suivi::EcrireDialogue(s, 2, sets); });
  // Offset 16 is the entry count of the first set, behind the 4-byte question count and the
  // 12-byte time span.
  auto avecCompte = [&](int32_t n) {
    base::Bytes b = bon;
    std::memcpy(b.data() + 16, &n, 4);
    return b;
  };
  struct Cas {
    const char* quoi;
    base::Bytes octets;
  } cas[] = {
      {"cut in an entry", base::Bytes(bon.begin(), bon.end() - 19)},
      {"second block missing", base::Bytes(bon.begin(), bon.end() - 16)},
      {"negative count", avecCompte(-1)},
      {"count beyond the stream", avecCompte(0x10000000)},
      {"empty", {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    Suivi::SetsDialogue relus;
    // Old content that must be gone after the failure. With the second block missing, even the
    // first set, which was read completely, has to end up empty.
    relus[1].entrees[5] = {1, 1};
    archive::MemoryStream m(c.octets);
    EXPECT_THROW(Suivi::LireDialogue(m, relus), base::FileException);
    EXPECT_TRUE(relus[0].entrees.empty());
    EXPECT_TRUE(relus[1].entrees.empty());
  }
}

TEST(Statistiques, TotalStreamInTheFileIsReplaced) {
  Fichier f;
  Suivi::SetsDialogue sets;
  sets[1].entrees = {{1, {71, 0}}, {2, {57, 0}}, {3, {90, 0}}};
  Suivi::RemplacerFlux(f.cours, Suivi::kDialogue, [&](CStream& s) {
    archive::StreamOver<CStream> a(s);
    Suivi::EcrireDialogue(a, 3, sets);
  });
  // The second version is shorter, so any bytes left from the first one would show in the length.
  // The question count stays 3, as it is independent of how many entries a set holds.
  sets[1].entrees.erase(3);
  Suivi::RemplacerFlux(f.cours, Suivi::kDialogue, [&](CStream& s) {
    archive::StreamOver<CStream> a(s);
    Suivi::EcrireDialogue(a, 3, sets);
  });
  f.Rouvrir();
  CStream s;
  s.Ouvrir(f.cours, Suivi::kDialogue);
  // Question count, an empty first set, then a second set with two entries: 44 bytes, where the
  // first version had 48.
  EXPECT_EQ(s.GetLength(), 4u + 16 + 16 + 8);
  archive::StreamOver<CStream> a(s);
  Suivi::SetsDialogue relus;
  Suivi::LireDialogue(a, relus);
  EXPECT_EQ(relus[1].entrees, sets[1].entrees);
}

}  // namespace
