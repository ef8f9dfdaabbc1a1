// The matching, letter-guessing and crossword pages inside the exercise screen on the headless
// desktop: loading and refusals, layouts, links dragged from dot to dot, letters from the keys and
// the keyboard with the hangman's stages, a crossword generated from a glossary and typed in, the
// scores, the events and the view-history forms; and the start-up registration of every page.
#include <algorithm>

#include "coursedata/context/Contexte.h"
#include "exercises/type1/Type1.h"
#include "exercises/type11/Type11.h"
#include "exercises/type4/Type4.h"
#include "exercises/wordlabels/Type2.h"
#include "exercises/wordlabels/Type3.h"
#include "screens/buttons/DibButton.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/textwin/FenTexte.h"
#include "tests/exercises/crossword/GrilleFixture.h"
#include "tests/exercises/wordlabels/JeuxFixture.h"

// Neither page class is declared here, so they come from an included header. The macro's second
// argument names the base, which makes CTypeEssai7 a page type through CTypeEssai.
VLS_IMPLEMENT_SERIAL(CTypeEssai, CTypeBase, 1)
VLS_IMPLEMENT_SERIAL(CTypeEssai7, CTypeEssai, 1)

namespace ecrantest {
namespace {

// The table from type number to page class belongs to the class CExercice and not to an object, so
// it outlives a test. The test therefore empties it before and after its own registration.
TEST(InscriptionTest, EveryPageOfTheseTypesIsRegisteredOnce) {
  // Without this clearing, an entry left by earlier code could pass for one made by
  // InscrirePagesJeux, and the null checks on types 5 to 10 would depend on what ran before.
  for (int t = 1; t <= 11; ++t) CExercice::SetClassePage(t, nullptr);
  InscrirePagesJeux();
  EXPECT_EQ(CExercice::GetClassePageType(1), VLS_RUNTIME_CLASS(CType1));
  EXPECT_EQ(CExercice::GetClassePageType(2), VLS_RUNTIME_CLASS(CType2));
  EXPECT_EQ(CExercice::GetClassePageType(3), VLS_RUNTIME_CLASS(CType3));
  EXPECT_EQ(CExercice::GetClassePageType(4), VLS_RUNTIME_CLASS(CType4));
  EXPECT_EQ(CExercice::GetClassePageType(11), VLS_RUNTIME_CLASS(CType11));
  // The call must leave the types it has no page for untouched. The number is streamed so that a
  // failure inside the loop tells which type it was.
  for (int t : {5, 6, 7, 8, 9, 10}) EXPECT_EQ(CExercice::GetClassePageType(t), nullptr) << t;
  // The view history finds them by name.
  for (const char* n : {"CType1", "CType2", "CType3", "CType4", "CType11"})
    EXPECT_NE(archive::Registry::Instance().Find(n), nullptr) << n;
  // Leaves the shared table empty, so that later code in the same process does not meet these five
  // pages unasked.
  for (int t = 1; t <= 11; ++t) CExercice::SetClassePage(t, nullptr);
}

// ---- matching

std::string Bloc1(const std::vector<std::string>& src, const std::vector<std::string>& dst, const std::string& type = "Pairs") {
  // Builds the exercise text with keys numbered from 1: sources {"coffee", "cake"} become
  // SRC1=coffee and SRC2=cake. An empty vector writes no key of its column, which is how the
  // refusal test gets its two cases.
  std::string s = "{001}\n[Type1]\nTYPE=" + type + "\n";
  for (size_t i = 0; i < src.size(); ++i) s += "SRC" + std::to_string(i + 1) + "=" + src[i] + "\n";
  for (size_t i = 0; i < dst.size(); ++i) s += "DEST" + std::to_string(i + 1) + "=" + dst[i] + "\n";
  return s;
}

// Hosts a matching page built from two word lists and plays it through the same press, move and
// release calls for each test. Positions come from the page's own anchors, so the tests do not
// depend on the layout or on the shuffle.
class AssociationTest : public JeuxFixture {
 protected:
  CType1* Paires(const std::vector<std::string>& src, const std::vector<std::string>& dst, const std::string& type = "Pairs") {
    // Gives a null pointer when the page refuses the text, so a caller has to test the result
    // before using it.
    return Heberger<CType1>(1, Bloc1(src, dst, type));
  }
  // Both indices count from 0. The destination is a place in the shuffled column, so a right link
  // is Relier(p, i, GetSources()[i].partenaire) and not Relier(p, i, i).
  static void Relier(CType1* p, int source, int destination) {
    // The two anchors are copied before the gesture starts, so the release lands on the point that
    // was read even if the page changes its members on the way.
    const gfx::Point a = p->GetSources()[size_t(source)].ancre, b = p->GetDestinations()[size_t(destination)].ancre;
    p->Presser(a);
    // A stop halfway gives the page a move away from both members before it reaches the
    // destination, as a real drag does.
    p->Deplacer({(a.x + b.x) / 2, (a.y + b.y) / 2});
    p->Deplacer(b);
    p->Relacher(b);
  }
};

TEST_F(AssociationTest, AColumnWithoutMembersIsRefusedNamingItsFirstKey) {
  struct Cas {
    std::vector<std::string> src, dst;
    std::string cle;
  };
  // With no source the message must name SRC1, with no destination DEST1. The other column has one
  // member in each case, so the refusal can only come from the empty one.
  const Cas cas[] = {{{}, {"milk"}, "SRC1"}, {{"coffee"}, {}, "DEST1"}};
  for (const Cas& c : cas) {
    // Drops the messages of the previous case, otherwise back() could still hold the text about
    // SRC1 while DEST1 is being tested.
    messages.clear();
    EXPECT_EQ(Paires(c.src, c.dst), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().texte.find("[Type1]\n" + c.cle), std::string::npos) << messages.back().texte;
    // Closes the refused exercise's screen before the next case opens its own.
    ecran.reset();
  }
}

TEST_F(AssociationTest, DestinationsAreShuffledWithTheirPartnersAndLaidOutInTwoColumns) {
  // Four sources against five destinations, so one destination must end up without a partner. The
  // type is written in lower case here and in capitals in the summary test, and both must be read
  // as the opposites kind.
  CType1* p = Paires({"coffee", "cake", "card", "water"}, {"milk", "slice", "cash", "glass", "spoon"}, "opposite");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsOppose());
  const auto& s = p->GetSources();
  const auto& d = p->GetDestinations();
  ASSERT_EQ(s.size(), 4u);
  ASSERT_EQ(d.size(), 5u);
  const char* justes[] = {"milk", "slice", "cash", "glass"};
  for (size_t i = 0; i < s.size(); ++i) {
    // Must hold before the next line, which uses the partner as an index: a partner of -1 turned
    // into size_t would read far outside the vector.
    ASSERT_GE(s[i].partenaire, 0);
    EXPECT_EQ(d[size_t(s[i].partenaire)].texte, justes[i]);
    // The partnership is stored on both sides as indices. If "milk" is shuffled to place 3, source
    // 0 holds partner 3 and destination 3 holds partner 0.
    EXPECT_EQ(d[size_t(s[i].partenaire)].partenaire, int(i));
    EXPECT_LT(s[i].ancre.x, d[0].ancre.x);
    EXPECT_NE(p->GetFenTexte(ui::UINT(CType1::kSource0 + int(i))), nullptr);
  }
  // The distractor has no source.
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const CMembreAssociation& m) { return m.partenaire < 0; }), 1);
  EXPECT_NE(p->GetFenTexte(ui::UINT(CType1::kDestination0 + 4)), nullptr);
  EXPECT_EQ(p->ExtraTimeMs(), 4000u);
  // An anchor has to lie in the play area and hit its own member, since the drags in Relier press
  // and release exactly on anchors.
  for (const auto* col : {&s, &d})
    for (const CMembreAssociation& m : *col) {
      EXPECT_TRUE(p->GetZoneJeu().Contains(m.ancre));
      EXPECT_TRUE(CType1::Touche(m, m.ancre));
    }
}

TEST_F(AssociationTest, TheSummaryKeepsTheKindAndTwelveMembersOfEachColumn) {
  std::vector<std::string> src, dst;
  // Fourteen members are two more than the summary takes. Naming them from 1 lets the last name
  // kept show the limit: s12 and d12, with s13, s14, d13 and d14 left out.
  for (int i = 1; i <= 14; ++i) {
    src.push_back("s" + std::to_string(i));
    dst.push_back("d" + std::to_string(i));
  }
  CType1* p = Paires(src, dst, "OPPOSITE");
  ASSERT_NE(p, nullptr);
  std::unique_ptr<SuiviExo> s = p->MakeSuiviExo();
  auto* r = dynamic_cast<SuiviExo1*>(s.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->oppose, 1);
  ASSERT_EQ(r->sources.size(), 12u) << "14 sources yield 12";
  ASSERT_EQ(r->destinations.size(), 12u);
  EXPECT_EQ(r->sources.front(), "s1");
  EXPECT_EQ(r->sources.back(), "s12");
  // The page shuffles its destinations but the summary lists them in the order of the exercise
  // text, so the twelfth is d12 whatever the shuffle gave.
  EXPECT_EQ(r->destinations.back(), "d12");
  // The page goes with its screen, so p must not be used again until the next line gives it a new
  // one. The summary in s is owned by the test.
  ecran.reset();
  // Pairs, and a column that ends at its first empty key.
  p = Heberger<CType1>(1, "{001}\n[Type1]\nTYPE=Pairs\nSRC1=coffee\nSRC2=cake\nSRC3=\nSRC4=tea\nDEST1=milk\nDEST2=slice\n");
  ASSERT_NE(p, nullptr);
  // This assignment frees the first summary, and r points into it until the cast below sets it
  // again.
  s = p->MakeSuiviExo();
  r = dynamic_cast<SuiviExo1*>(s.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->oppose, 0);
  // SRC4=tea is written in the text but comes after the empty SRC3, so it must not appear.
  EXPECT_EQ(r->sources, (std::vector<std::string>{"coffee", "cake"}));
  EXPECT_EQ(r->destinations, (std::vector<std::string>{"milk", "slice"}));
}

// The place word a text window hands its menu: the exercise with a column and a sentence.
int Place(int type, int numero, int colonne, int phrase) {
  // Packs the expected place through CContexte itself, so the tests compare whole words and need
  // not know how type, number, column and sentence share the bits.
  CContexte c;
  c.SetExercice(type, numero);
  c.SetColonnePhrase(colonne, phrase);
  return int(c.GetMot32());
}

TEST_F(AssociationTest, MembersHandOnTheirPlaceAndShowTheHandWhileThePageIsPlayed) {
  CType1* p = Paires({"coffee", "cake", "card"}, {"milk", "slice", "cash"});
  ASSERT_NE(p, nullptr);
  const int n = p->GetNumber();
  for (size_t i = 0; i < p->GetSources().size(); ++i) {
    CFenTexte* f = p->GetFenTexte(ui::UINT(CType1::kSource0 + int(i)));
    ASSERT_NE(f, nullptr);
    // Sources are column 0 and their sentences count from 1, so source 0 hands on sentence 1.
    EXPECT_EQ(f->GetContexte(), Place(1, n, 0, int(i) + 1)) << "source " << i;
  }
  for (size_t i = 0; i < p->GetDestinations().size(); ++i) {
    CFenTexte* f = p->GetFenTexte(ui::UINT(CType1::kDestination0 + int(i)));
    ASSERT_NE(f, nullptr);
    // A destination hands on its partner's sentence, not its own place on the screen. If "cash" is
    // shuffled to the top, its partner is source 2 and its sentence is 3.
    EXPECT_EQ(f->GetContexte(), Place(1, n, 1, p->GetDestinations()[i].partenaire + 1)) << "destination " << i;
  }
  // The cursor is shared by the whole program. Ending a temporary one here makes sure that the
  // hand seen below was set by this page.
  CurseurGlobal().FinTemporaire();
  const gfx::Rect zone = p->GetZoneJeu();
  // Four pixels right of and below the play area's corner, so no member can be under it.
  const gfx::Point dehors{zone.right + 4, zone.bottom + 4};
  for (const auto* col : {&p->GetSources(), &p->GetDestinations()}) {
    p->Deplacer(col->front().ancre);
    EXPECT_TRUE(CurseurGlobal().IsTemporaire()) << "the hand over a member";
    EXPECT_EQ(CurseurGlobal().GetTypeTemporaire(), 3);
    p->Deplacer(dehors);
    EXPECT_FALSE(CurseurGlobal().IsTemporaire()) << "the cursor as it was outside the play area";
  }
  // A drag holds its own cursor; over a member after the release, the hand again.
  const gfx::Point a = p->GetSources()[0].ancre;
  // Press and release on the same source make no link. They show the cursor changing from type 3
  // to type 2 for the drag and back to 3 at the release, without a move in between.
  p->Presser(a);
  EXPECT_EQ(CurseurGlobal().GetTypeTemporaire(), 2);
  p->Relacher(a);
  EXPECT_EQ(CurseurGlobal().GetTypeTemporaire(), 3);
  p->Deplacer(dehors);
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());
  // Nothing to take once the solution is shown.
  Commande(CTypeBase::kCmdSolution);
  // Source 0 showed the hand at this very point before the solution, so a plain cursor now comes
  // from the page's state and not from the position.
  p->Deplacer(a);
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());
}

TEST_F(AssociationTest, AllLinksRightSucceedAtTheLastRelease) {
  CType1* p = Paires({"coffee", "cake", "card"}, {"milk", "slice", "cash"});
  ASSERT_NE(p, nullptr);
  // No check command is sent. The first two releases leave links to make, and the third completes
  // them and makes the page judge itself.
  for (int i = 0; i < 3; ++i) Relier(p, i, p->GetSources()[size_t(i)].partenaire);
  EXPECT_EQ(p->GetState(), esReussi);
  // A last release that succeeds is not counted as a check. The same release with a wrong link
  // counts one, as the next test shows.
  EXPECT_EQ(p->GetNbVerifications(), 0);
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 1.0f);
  EXPECT_EQ(p->GetNbLiens(), 3);
  EXPECT_EQ(Joue(), "GOOD1.WAV");
  const Journal::Ligne* fin = Derniere("FinExo1");
  ASSERT_NE(fin, nullptr);
  EXPECT_EQ(fin->pourcent, 100);
  Photo("type1-fin-E10");
}

// Follows one page from a wrong full set of links, through the marks, to a repair by dragging. It
// relies on the page judging itself at the release that completes the links.
TEST_F(AssociationTest, AWrongLinkIsMarkedAndCorrectedByDraggingAgain) {
  CType1* p = Paires({"coffee", "cake", "card"}, {"milk", "slice", "cash"});
  ASSERT_NE(p, nullptr);
  const auto partenaire = [&](int i) { return p->GetSources()[size_t(i)].partenaire; };
  // Sources 0 and 1 exchanged.
  Relier(p, 0, partenaire(1));
  // This takes the destination of source 0, so sources 0 and 1 are both wrong. The page is not
  // judged until source 2 is linked as well.
  Relier(p, 1, partenaire(0));
  Relier(p, 2, partenaire(2));
  EXPECT_EQ(p->GetState(), esCommence);
  EXPECT_EQ(p->GetNbVerifications(), 1);
  EXPECT_TRUE(p->GetMarques());
  EXPECT_EQ(p->GetNbFaux(), 2);
  EXPECT_EQ(p->GetSources()[0].couleur, gfx::PALETTERGB(255, 0, 0));
  EXPECT_EQ(p->GetSources()[2].couleur, gfx::PALETTERGB(0, 128, 0));
  // Two of the three links are wrong, which leaves one right out of three sources: 1/3.
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 1.0f / 3.0f);
  Photo("type1-faux-E10");
  // Dropping on a linked destination moves its link: source 0 takes its right partner from 1.
  Relier(p, 0, partenaire(0));
  // The destination wanted by source 0 was held by source 1. A destination carries one link, so
  // source 1 loses its own. Sources 0 and 2 stay linked, hence two links, and the marks go because
  // they described the former set.
  EXPECT_EQ(p->GetSources()[1].lien, -1);
  EXPECT_EQ(p->GetNbLiens(), 2);
  EXPECT_FALSE(p->GetMarques());
  Relier(p, 1, partenaire(1));
  EXPECT_EQ(p->GetState(), esReussi);
  // The repair succeeds at the release, so the count stays at the one failed check.
  EXPECT_EQ(p->GetNbVerifications(), 1);
}

TEST_F(AssociationTest, SourcesWithoutADestinationAreNotAskedFor) {
  // The third source has no DEST3 to go with it and gets partner -1. Linking it is impossible, so
  // the page must finish after two links.
  CType1* p = Paires({"coffee", "cake", "card"}, {"milk", "slice"});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSources()[2].partenaire, -1);
  Relier(p, 0, p->GetSources()[0].partenaire);
  EXPECT_EQ(p->GetState(), esCommence);
  Relier(p, 1, p->GetSources()[1].partenaire);
  EXPECT_EQ(p->GetState(), esReussi);
  // The score still divides by all three sources, so a page that ends as solved gives 2/3 here and
  // not 1.
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 2.0f / 3.0f);
}

TEST_F(AssociationTest, TheSolutionLinksEverySourceToItsPartner) {
  CType1* p = Paires({"coffee", "cake", "card"}, {"milk", "slice", "cash"});
  ASSERT_NE(p, nullptr);
  // A wrong link is made first, so the solution has to replace a link and not merely fill empty
  // ones.
  Relier(p, 0, p->GetSources()[1].partenaire);
  Commande(CTypeBase::kCmdSolution);
  EXPECT_EQ(p->GetState(), esSolution);
  for (const CMembreAssociation& s : p->GetSources()) EXPECT_EQ(s.lien, s.partenaire);
  // The links drawn by the solution earn nothing: the score stays at what the player had, which
  // was no right link.
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 0.0f);
  EXPECT_EQ(Joue(), "BAD1.WAV");
  EXPECT_EQ(Compter("FinExo1"), 1);
  Photo("type1-solution-E10");
}

// Checks the stored form twice: a copy must know the link from both ends, and a record whose two
// ends disagree must be refused on reading. The bad records are made by patching the bytes of a
// good one.
TEST_F(AssociationTest, TheViewHistoryKeepsTheLinksAndRefusesAOneSidedOne) {
  CType1* p = Paires({"coffee", "cake"}, {"milk", "slice"});
  ASSERT_NE(p, nullptr);
  // Source 0 is linked to the partner of source 1, so link and partner differ and a mix-up of the
  // two fields would show in the copy.
  Relier(p, 0, p->GetSources()[1].partenaire);
  std::unique_ptr<CType1> copie = Copie(*p);
  ASSERT_NE(copie, nullptr);
  EXPECT_EQ(copie->GetNbLiens(), 1);
  EXPECT_EQ(copie->GetSources()[0].lien, p->GetSources()[0].lien);
  EXPECT_EQ(copie->GetDestinations()[size_t(p->GetSources()[0].lien)].lien, 0);
  EXPECT_EQ(copie->GetSources()[1].texte, "cake");

  // The same record with one end of a link changed: a link that only one side knows is refused.
  archive::MemoryStream flux;
  {
    // The archive lives in its own block and is closed there, so the stream holds the whole record
    // before its bytes are taken.
    archive::Archive ar(flux, archive::Archive::store);
    ar.WriteObject(p);
    ar.Close();
  }
  // A member as the record holds it: its partner, its link, its colour and its text.
  const auto Membre = [](const CMembreAssociation& m, int32_t lien) {
    base::Bytes b;
    // The three numbers are written lowest byte first, four bytes each, then one byte of length
    // and the text. A member "milk" is therefore 12 bytes of numbers, a 4 and four letters, 17
    // bytes in all.
    for (int32_t v : {m.partenaire, lien, int32_t(m.couleur)})
      for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    b.push_back(uint8_t(m.texte.size()));
    b.insert(b.end(), m.texte.begin(), m.texte.end());
    return b;
  };
  // There are two destinations, so the one that is not linked is 1 minus the linked one.
  const int lie = p->GetSources()[0].lien, libre = 1 - lie;
  struct Cas {
    const char* quoi;
    // A reference into the page's own members, so the page must stay open while the cases run.
    const CMembreAssociation& membre;
    int32_t lien;
  };
  // Source 0 is the only linked source. The cases give a destination a link of -1 against a source
  // that names it, a link of 1 to a source that holds -1, and a link of 2 where the sources are
  // numbered 0 and 1.
  const Cas cas[] = {
      {"the linked destination forgets its source", p->GetDestinations()[size_t(lie)], -1},
      {"the other destination names the second source, which names nothing", p->GetDestinations()[size_t(libre)], 1},
      {"the linked destination names a source that is not there", p->GetDestinations()[size_t(lie)], 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // A fresh copy of the good record for each case, so that a patch does not carry over into the
    // next.
    base::Bytes octets = flux.Data();
    const base::Bytes avant = Membre(c.membre, c.membre.lien), apres = Membre(c.membre, c.lien);
    const auto ou = std::search(octets.begin(), octets.end(), avant.begin(), avant.end());
    ASSERT_NE(ou, octets.end());
    // The pattern must occur once. With a second match the patch might change some other part of
    // the record, and the refusal would prove nothing about links.
    ASSERT_EQ(std::search(ou + 1, octets.end(), avant.begin(), avant.end()), octets.end());
    // Old and new forms have the same length because only the link number differs, so everything
    // after it keeps its place and the record stays readable up to the check.
    std::copy(apres.begin(), apres.end(), ou);
    archive::MemoryStream lu(octets, "UNDO.000");
    archive::Archive ar(lu, archive::Archive::load);
    try {
      std::unique_ptr<archive::Object> o(ar.ReadObject(&CVueBase::classInfo));
      // Reached only when reading does not throw. The failure is recorded without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "the record was read";
    } catch (const archive::ArchiveException& e) {
      // The cause matters as well: a damaged stream could throw for other reasons, and badIndex
      // shows that the link itself was refused.
      EXPECT_EQ(e.m_archiveCause, archive::ArchiveException::badIndex);
    }
  }
}

// ---- letter guessing

class PenduTest : public JeuxFixture {
 protected:
  // The base set-up comes first because it prepares the directories. The sound file is then
  // written before ChargerSons reads the directory, otherwise the failure test would have no
  // PENDU1.WAV to hear. 2205 samples at 22050 per second last a tenth of a second.
  void SetUp() override {
    JeuxFixture::SetUp();
    std::vector<int16_t> s(2205, 3000);
    wave::WriteWavePcm16(dir.Dir("prog") + "PENDU1.WAV", 22050, s);
    exos.ChargerSons(dir.Dir("prog"));
  }
  CType4* Mot(const std::string& corps) { return Heberger<CType4>(4, "{001}\n[Type4]\n" + corps); }
  // Hands the letters straight to the page one after the other and runs the waiting messages once
  // at the end, so the tests see the state after the whole string.
  void Taper(CType4* p, const std::string& lettres) {
    for (char c : lettres) p->OnCaractere(c);
    bureau.desk->ProcessPending();
  }
  std::string Mot1361(CType4* p) {
    CFenTexte* f = p->GetFenTexte(ui::UINT(CType4::kMot));
    // A missing window gives "(none)", which makes a comparison fail with a readable text and
    // spares the caller a null pointer.
    return f ? f->GetTexteComplet() : "(none)";
  }
};

TEST_F(PenduTest, KeysAreLaidOutInBlocksAndFallBackToOneBlockWhenTooTall) {
  struct Cas {
    int alphabet, extra;
    gfx::Rect zone;
    size_t premiereLigne;  // keys on the first row
    bool unBloc;
  };
  // With keys 41 wide, 533 pixels hold exactly 13, so 26 letters take two rows of 32. Three extra
  // keys in a block of their own need 64 + 2 + 32 = 98 pixels: that fits in 300 but not in 64,
  // where the single block is used. A width of 30 holds no whole key and still gets one per row.
  const Cas cas[] = {{26, 0, {0, 0, 533, 300}, 13, false},
                     {26, 3, {0, 0, 533, 300}, 13, false},
                     {26, 3, {0, 0, 533, 64}, 13, true},
                     {26, 0, {0, 0, 30, 2000}, 1, false}};
  for (const Cas& c : cas) {
    const auto places = CClavier::Places(c.alphabet, c.extra, c.zone, {41, 32});
    ASSERT_EQ(places.size(), size_t(c.alphabet + c.extra));
    // The first row is found by its top edge, so the count needs no knowledge of the gaps between
    // keys.
    const size_t n = size_t(std::count_if(places.begin(), places.end(), [&](const gfx::Rect& r) { return r.top == places[0].top; }));
    EXPECT_EQ(n, c.premiereLigne);
    // A zone narrower than a key gets one key a row, centred on it.
    for (const gfx::Rect& r : places) EXPECT_GE(r.left, c.zone.Width() >= 41 ? c.zone.left : c.zone.left - 6);
    if (c.extra > 0) {
      const int basAlphabet = places[size_t(c.alphabet - 1)].bottom;
      // Apart from the alphabet 2 px below it, or right after it in one block.
      if (c.unBloc)
        EXPECT_LE(places[size_t(c.alphabet)].top, basAlphabet);
      else
        EXPECT_EQ(places[size_t(c.alphabet)].top, basAlphabet + 2);
    }
  }
}

TEST_F(PenduTest, AWordGuessedWithTwoWrongLettersSucceeds) {
  CType4* p = Mot("TITLE=\"What you pay with\"\nTEXT=ice-cream\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetIndice(), "What you pay with");
  // The hyphen is no letter to guess, so it is shown from the start: three blanks, the hyphen,
  // five blanks.
  EXPECT_EQ(p->GetMot().GetMasque(), "___-_____");
  EXPECT_EQ(p->GetClavier().Nombre(), 26);
  EXPECT_EQ(p->ExtraTimeMs(), 800u);
  Photo("type4-debut-E10");
  // Upper or lower case presses the same key; a used key does nothing.
  Taper(p, "zEx");
  EXPECT_EQ(p->GetMot().GetErreurs(), 2);
  EXPECT_EQ(p->GetMot().GetMasque(), "__e-__e__");
  Taper(p, "e");
  // Four letters were sent but the second e met a used key, so three events are written.
  EXPECT_EQ(Compter("Exo4"), 3);
  EXPECT_NE(p->GetSprite(CType4::kPendu0 + 2), nullptr);
  // The counter's picture numbers go down as the misses go up, while the hangman's go up: two
  // misses give kCompteur0 - 2 and kPendu0 + 2. The picture of the first miss must be gone.
  EXPECT_NE(p->GetSprite(CType4::kCompteur0 - 2), nullptr);
  EXPECT_EQ(p->GetSprite(CType4::kPendu0 + 1), nullptr);
  Taper(p, "icram");
  EXPECT_EQ(p->GetState(), esReussi);
  // The two misses do not lower the score of a word that is found.
  EXPECT_FLOAT_EQ(p->GetScoreBrut(), 1.0f);
  EXPECT_EQ(Joue(), "GOOD1.WAV");
  EXPECT_EQ(Mot1361(p), "ice-cream");
  const Journal::Ligne* fin = Derniere("FinExo4");
  ASSERT_NE(fin, nullptr);
  EXPECT_EQ(fin->pourcent, 100);
  EXPECT_EQ(fin->etat, esReussi);
  // The result is stored with its score.
  Photo("type4-fin-E10");
}

TEST_F(PenduTest, TheClueAndTheFinishedWordHandOnTheExercisesPlace) {
  CType4* p = Mot("TITLE=\"What you pay with\"\nTEXT=cash\n");
  ASSERT_NE(p, nullptr);
  CFenTexte* indice = p->GetFenTexte(ui::UINT(CType4::kIndice));
  CFenTexte* mot = p->GetFenTexte(ui::UINT(CType4::kMot));
  ASSERT_NE(indice, nullptr);
  ASSERT_NE(mot, nullptr);
  EXPECT_EQ(indice->GetContexte(), Place(4, p->GetNumber(), 0, 0));
  EXPECT_EQ(mot->GetContexte(), 0) << "the mask is no word of the course";
  Commande(CTypeBase::kCmdSolution);
  // The window is fetched again after the solution instead of reusing the earlier pointer, which
  // may no longer be the one on the screen.
  mot = p->GetFenTexte(ui::UINT(CType4::kMot));
  ASSERT_NE(mot, nullptr);
  // The clue is column 0 and the word column 1. The word has a place only once it is shown in
  // full.
  EXPECT_EQ(mot->GetContexte(), Place(4, p->GetNumber(), 1, 0));
}

TEST_F(PenduTest, TheSummaryHoldsTheTitleAndTheWord) {
  // The title has no quotation marks here, while the other tests write them. Both forms must give
  // the same text.
  CType4* p = Mot("TITLE=What you pay with\nTEXT=ice-cream\n");
  ASSERT_NE(p, nullptr);
  std::unique_ptr<SuiviExo> s = p->MakeSuiviExo();
  auto* r = dynamic_cast<SuiviExo4*>(s.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->titre, "What you pay with");
  EXPECT_EQ(r->texte, "ice-cream");
}

TEST_F(PenduTest, TheSeventhWrongLetterFailsWithTheHangmansSound) {
  CType4* p = Mot("TITLE=\"x\"\nTEXT=cash\n");
  ASSERT_NE(p, nullptr);
  // Six letters that are not in "cash". The page has to remain in play, so that the seventh miss
  // is shown to be the one that ends it.
  Taper(p, "bdefgi");
  EXPECT_EQ(p->GetState(), esCommence);
  EXPECT_EQ(p->GetMot().GetErreurs(), 6);
  Taper(p, "j");
  EXPECT_EQ(p->GetState(), esSolution);
  EXPECT_EQ(Joue(), "PENDU1.WAV");
  EXPECT_NE(p->GetSprite(CType4::kPendu0 + 7), nullptr);
  EXPECT_EQ(Mot1361(p), "cash");
  for (int i = 0; i < p->GetClavier().Nombre(); ++i) EXPECT_FALSE(p->GetClavier().Touche(i)->IsActif());
  // Nothing more is taken.
  Taper(p, "c");
  EXPECT_EQ(Compter("Exo4"), 7);
  const Journal::Ligne* fin = Derniere("FinExo4");
  ASSERT_NE(fin, nullptr);
  EXPECT_EQ(fin->pourcent, 0);
  Photo("type4-echec-E10");
}

TEST_F(PenduTest, TheCheckOnlyCountsAndTheSolutionFailsWithTheFailureSound) {
  // LETTERS adds one key to the 26 of the alphabet, which makes 27.
  CType4* p = Mot("TITLE=\"x\"\nTEXT=cash\nLETTERS=\xE9\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetClavier().Nombre(), 27);
  Taper(p, "c");
  // Unlike on the matching page, checking here neither ends the exercise nor marks anything wrong:
  // only the count changes.
  Commande(CTypeBase::kCmdVerifier);
  EXPECT_EQ(p->GetNbVerifications(), 1);
  EXPECT_EQ(p->GetState(), esCommence);
  Commande(CTypeBase::kCmdSolution);
  EXPECT_EQ(p->GetState(), esSolution);
  // Giving up plays the general failure sound; PENDU1.WAV is kept for the seventh miss.
  EXPECT_EQ(Joue(), "BAD1.WAV");
}

TEST_F(PenduTest, AnEmptyWordIsRefusedAndAMaskOfAnotherLengthIsFitted) {
  messages.clear();
  EXPECT_EQ(Mot("TITLE=\"x\"\n"), nullptr);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().texte.find("TEXT="), std::string::npos);
  ecran.reset();
  // A mask of two characters for a word of four keeps its c and is filled up with blanks.
  CType4* p = Mot("TITLE=\"x\"\nTEXT=cash\nMASK=c_\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetMot().GetMasque(), "c___");
}

TEST_F(PenduTest, TheViewHistoryKeepsTheUsedKeysAndTheMisses) {
  CType4* p = Mot("TITLE=\"x\"\nTEXT=cash\n");
  ASSERT_NE(p, nullptr);
  Taper(p, "cz");
  std::unique_ptr<CType4> copie = Copie(*p);
  ASSERT_NE(copie, nullptr);
  EXPECT_EQ(copie->GetMot().GetMasque(), "c___");
  EXPECT_EQ(copie->GetMot().GetErreurs(), 1);
  // Keys are numbered from 0 for a, so 2 is the c that was typed and 1 the b that was not.
  EXPECT_FALSE(copie->GetMot().Disponible(2));
  EXPECT_TRUE(copie->GetMot().Disponible(1));
}

// ---- crossword

class MotsCroisesTest : public JeuxFixture {
 protected:
  // Sets the side to 5, the smallest the page accepts, which keeps the grids small and gives the
  // later tests a known starting value.
  void SetUp() override {
    JeuxFixture::SetUp();
    ThePreferences().SetInt("EXERCISES", "CrossWordDim", 5);
  }
  // The glossary is shared by the whole program. Without emptying it, the test that expects no
  // glossary would depend on the order of the tests.
  void TearDown() override {
    GetGlossaire().Vider();
    JeuxFixture::TearDown();
  }
  // Opens a crossword on a course built afresh. The configuration and the index must be written
  // before Charger reads them, and the tab is shown before the page is asked for. The result is
  // null if the page is not a crossword. Because the list is loaded anew, earlier results do not
  // survive this call.
  CType11* Grille() {
    testsupport::Write(dir.Dir("course/EXERCICE") + "Type11.cfg", "[Type11]\nLETTERS=\n");
    index = "[Type2]\nNb=0\n";
    Charger();
    Ouvrir();
    ecran->AfficherOnglet(11);
    bureau.desk->ProcessPending();
    return dynamic_cast<CType11*>(ecran->GetPageExercice());
  }
  // Types the answer of every word, as the keys would.
  void Remplir(CType11* p, bool justes) {
    const FenMotsCroises* g = p->GetGrille();
    for (const MotCroise& m : g->GetMots()) {
      // A word's start is a column when it runs across and a row when it runs down. A word down
      // with ligne 2 and debut 1 begins at x = 2, y = 1.
      const int x = m.horizontal ? m.debut : m.ligne, y = m.horizontal ? m.ligne : m.debut;
      // Through the grid's own pick of the word's first cell.
      const_cast<FenMotsCroises*>(g)->Choisir({x * g->GetLargeurCase() + FenMotsCroises::kMarge + 2,
                                               y * g->GetHauteurCase() + FenMotsCroises::kMarge + 2},
                                              m.horizontal);
      for (char c : m.texte) {
        // The wrong letter is Z, or Y where Z would be right, so no cell is filled correctly by
        // accident.
        const int i = p->GetClavier().ToucheDe(justes ? c : (c == 'Z' ? 'Y' : 'Z'));
        p->SendMessage(ui::WM_COMMAND, ui::WPARAM(CType11::kPremiereTouche + i), 0);
        // Crossing words share cells, so the grid can be complete before the last word is reached.
        // Typing stops there, as the page is finished.
        if (p->IsFinished()) return;
      }
    }
  }
  grilletest::TempDir gdir;
};

TEST_F(MotsCroisesTest, WithoutAGlossaryThePageStaysEmptyAndStoresNothing) {
  CType11* p = Grille();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetCote(), 5);
  EXPECT_TRUE(p->GetGrille()->GetMots().empty());
  // The list has no crossword exercise: the page makes its entry, whose one part is this crossword.
  for (int set = 0; set < 2; ++set) {
    ASSERT_NE(liste.GetResult(set, 11, 1), nullptr);
    EXPECT_EQ(liste.GetResult(set, 11, 1)->parties.size(), 1u);
  }
  // Storing a crossword that has no words must be harmless too.
  p->StoreResult();
  // A crossword without words is not solved by checking it, and its solution is not a success.
  Commande(CTypeBase::kCmdVerifier);
  EXPECT_FALSE(p->IsFinished());
  Commande(CTypeBase::kCmdSolution);
  EXPECT_EQ(p->GetState(), esSolution);
  Quitter();
  EXPECT_EQ(liste.GetResult(0, 11, 1)->parties[0].etat, esSolution);
  EXPECT_EQ(Progres(p), "0");
  // Without result sets (no course) nothing is made or stored.
  ecran.reset();
  // Empties the result sets and opens without loading again, so the page finds no place to make
  // its entry in.
  liste.Vider();
  Ouvrir();
  ecran->AfficherOnglet(11);
  bureau.desk->ProcessPending();
  // Whether a page exists in this state is left open: if there is one, storing must not create a
  // result.
  if (CTypeBase* q = ecran->GetPageExercice()) q->StoreResult();
  EXPECT_TRUE(liste.GetResultats(0).empty());
}

TEST_F(MotsCroisesTest, TheProgressCountsTheCrosswordsSolvedAndTheResultsStreamKeepsThem) {
  // Eight short words with many letters in common, so that they can cross in a grid of side 5.
  grilletest::FaireGlossaire(gdir,
                             {{"cat", "a pet that purrs"}, {"tea", "a hot drink"}, {"ace", "a top card"},
                              {"eat", "to have a meal"}, {"ate", "had a meal"}, {"sea", "salt water"},
                              {"tan", "brown skin"}, {"net", "a mesh"}},
                             GetGlossaire());
  CType11* p = Grille();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Progres(p), "0");
  Remplir(p, true);
  ASSERT_EQ(p->GetState(), esReussi);
  EXPECT_EQ(Progres(p), "1");
  // A second crossword on the same course, given up: its own part, the count unchanged.
  ecran.reset();
  // The screen is reopened by hand because Grille would load the course again and lose the first
  // crossword's result.
  Ouvrir();
  ecran->AfficherOnglet(11);
  bureau.desk->ProcessPending();
  p = dynamic_cast<CType11*>(ecran->GetPageExercice());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Progres(p), "1");
  Commande(CTypeBase::kCmdSolution);
  EXPECT_EQ(p->GetState(), esSolution);
  EXPECT_EQ(Progres(p), "1");
  Quitter();
  int reussis = 0, solutions = 0;
  liste.CompterEtatsExercice(11, 0, reussis, solutions);
  EXPECT_EQ(reussis, 1);
  EXPECT_EQ(solutions, 1);
  ecran.reset();
  // Written and read into a list built afresh for the course: the crosswords and the rest stay.
  liste.GetResultats(0)[1].temps.m_span = 0.5;
  archive::MemoryStream flux;
  liste.EcrireResultats(flux, 0);
  // Loading again gives a list without a crossword entry, so what is found after the reading must
  // come from the stream.
  Charger();
  ASSERT_EQ(liste.GetResult(0, 11, 1), nullptr);
  archive::MemoryStream lu(flux.Data(), "course.fup");
  liste.LireResultats(lu, 0);
  ASSERT_NE(liste.GetResult(0, 11, 1), nullptr);
  ASSERT_EQ(liste.GetResult(0, 11, 1)->parties.size(), 2u);
  EXPECT_EQ(liste.GetResult(0, 11, 1)->parties[0].etat, esReussi);
  EXPECT_EQ(liste.GetResult(0, 11, 1)->parties[1].etat, esSolution);
  EXPECT_DOUBLE_EQ(liste.GetResultats(0)[1].temps.m_span, 0.5);
  // A stream written before any crossword fits the course as well.
  Charger();
  liste.GetResultats(0)[1].temps.m_span = 0.25;
  archive::MemoryStream sans;
  liste.EcrireResultats(sans, 0);
  Charger();
  archive::MemoryStream lu2(sans.Data(), "course.fup");
  liste.LireResultats(lu2, 0);
  EXPECT_EQ(liste.GetResult(0, 11, 1), nullptr);
  EXPECT_DOUBLE_EQ(liste.GetResultats(0)[1].temps.m_span, 0.25);
}

TEST_F(MotsCroisesTest, ACrosswordTypedRightSucceedsAndOneSolvedByTheCommandShowsItsSolution) {
  grilletest::FaireGlossaire(gdir,
                             {{"cat", "a pet that purrs"}, {"tea", "a hot drink"}, {"ace", "a top card"},
                              {"eat", "to have a meal"}, {"ate", "had a meal"}, {"sea", "salt water"},
                              {"tan", "brown skin"}, {"net", "a mesh"}},
                             GetGlossaire());
  // The first pass types right letters and must finish by itself; the second fills the grid with
  // wrong ones and must still be in play until the solution is asked for.
  for (bool justes : {true, false}) {
    CType11* p = Grille();
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->GetGrille()->GetMots().empty());
    EXPECT_EQ(p->GetClavier().Nombre(), 26);
    EXPECT_FALSE(p->GetDefinition().empty());
    EXPECT_EQ(p->GetNiveau(), 0);
    // The journal is not cleared between the passes, so the second start brings the count to 2.
    EXPECT_EQ(Compter("DebutExo11"), justes ? 1 : 2);
    if (justes) Photo("type11-debut-E10");
    Remplir(p, justes);
    if (justes) {
      EXPECT_EQ(p->GetState(), esReussi);
      EXPECT_FLOAT_EQ(p->GetScoreBrut(), 1.0f);
      EXPECT_EQ(Joue(), "GOOD1.WAV");
    } else {
      EXPECT_EQ(p->GetState(), esCommence);
      Commande(CTypeBase::kCmdSolution);
      EXPECT_EQ(p->GetState(), esSolution);
      EXPECT_LT(p->GetScoreBrut(), 1.0f);
      EXPECT_TRUE(p->GetGrille()->IsSolutionAffichee());
      Photo("type11-solution-E10");
    }
    ecran.reset();
  }
}

TEST_F(MotsCroisesTest, TheDefaultGlossaryIsHeardAndTheSolvedWordIsTheCrosswordsPlace) {
  grilletest::FaireGlossaire(gdir,
                             {{"cat", "pet"}, {"tea", "drink"}, {"ace", "card"}, {"eat", "meal"}, {"sea", "water"},
                              {"tan", "skin"}, {"net", "mesh"}, {"ten", "number"}},
                             GetGlossaire(), "Default");
  ASSERT_EQ(GetGlossaire().GetMode(), 1) << "the default glossary";
  // The preference asks for written definitions, so sound mode below can only come from the
  // default glossary.
  ThePreferences().SetBool("EXERCISES", "CrossWordMode", false);
  CType11* p = Grille();
  ASSERT_NE(p, nullptr);
  // Its words have no definitions of their own to read: the clue is always the word's sound.
  EXPECT_TRUE(p->IsModeSon());
  EXPECT_TRUE(CType11::ModeSonVoulu());
  // Before the solution: the crossword's place, type 11 and no exercise number (-1).
  std::unique_ptr<CContexte> c{p->GetContexte()};
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsExercice());
  EXPECT_EQ(c->GetTypeExercice(), 11);
  // The number is read back from eight bits, where -1 appears as 0xFF.
  EXPECT_EQ(c->GetNumeroExercice(), 0xFF);
  EXPECT_LT(c->GetIndexGlossaire(), 0);
  // A course's own glossary shows definitions; after the solution the place is the current
  // word's glossary index and text.
  ecran.reset();
  GetGlossaire().Vider();
  // A directory of its own keeps the course glossary's files apart from those of the default one.
  grilletest::TempDir cours;
  grilletest::FaireGlossaire(cours,
                             {{"cat", "pet"}, {"tea", "drink"}, {"ace", "card"}, {"eat", "meal"}, {"sea", "water"},
                              {"tan", "skin"}, {"net", "mesh"}, {"ten", "number"}},
                             GetGlossaire());
  p = Grille();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsModeSon());
  ASSERT_FALSE(p->GetGrille()->GetMots().empty());
  Commande(CTypeBase::kCmdSolution);
  ASSERT_TRUE(p->GetGrille()->IsSolutionAffichee());
  c.reset(p->GetContexte());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetTypeExercice(), 11);
  EXPECT_EQ(c->GetNumeroExercice(), 0xFF);
  // Asserted before the index is used to look up the word.
  ASSERT_GE(c->GetIndexGlossaire(), 0);
  EXPECT_EQ(c->GetTexte(), GetGlossaire().GetTexteMot(c->GetIndexGlossaire()));
  EXPECT_FALSE(c->GetTexte().empty());
}

TEST_F(MotsCroisesTest, TheHistoryKeepsItsOwnGridAndAChangedSideAsksForANewPage) {
  grilletest::FaireGlossaire(gdir,
                             {{"cat", "pet"}, {"tea", "drink"}, {"ace", "card"}, {"eat", "meal"}, {"sea", "water"},
                              {"tan", "skin"}, {"net", "mesh"}, {"ten", "number"}},
                             GetGlossaire());
  CType11* p = Grille();
  ASSERT_NE(p, nullptr);
  std::unique_ptr<CType11> copie = Copie(*p);
  ASSERT_NE(copie, nullptr);
  // The copy must hold the same seed and a solution of the same size, which a newly drawn
  // crossword would not be sure to give.
  EXPECT_EQ(copie->GetGraine(), p->GetGraine());
  EXPECT_EQ(copie->GetGrille()->GetSolution().Nombre(), p->GetGrille()->GetSolution().Nombre());
  EXPECT_EQ(copie->GetReload(), 0);
  ThePreferences().SetInt("EXERCISES", "CrossWordDim", 9);
  // The page was made with side 5 and the preference now says 9, so a restored copy asks for a new
  // page with 2. With the preference unchanged it gave 0.
  EXPECT_EQ(Copie(*p)->GetReload(), 2);
  EXPECT_EQ(CType11::CoteReglee(), 9);
  ThePreferences().SetInt("EXERCISES", "CrossWordDim", 3);
  // The side is held between 5 and 11: 3 is raised to 5, 14 is lowered to 11, and 9 passes as it
  // is.
  EXPECT_EQ(CType11::CoteReglee(), 5);
  ThePreferences().SetInt("EXERCISES", "CrossWordDim", 14);
  EXPECT_EQ(CType11::CoteReglee(), 11);
}

}  // namespace
}  // namespace ecrantest
