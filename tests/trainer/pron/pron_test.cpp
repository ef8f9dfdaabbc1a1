// The pronunciation trainer and chooser on the headless desktop with the scripted engine: the
// practice cycle, the takes and their files, the curves, word ranges at the sound's own rate,
// errors of the front, places that cannot be trained, navigation and switching, the chooser's
// lists.
#include "PronFixture.h"

#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "platform/asr/TakeShaping.h"

using namespace prontest;

namespace {

TEST_F(PronTest, TheCycleKeepsEachTakeWithItsOwnCurvesInTheLearnersFolder) {
  CContexte place = Locution(1, 1);
  Entraineur& e = Ouvrir(&place);
  ASSERT_EQ(e.GetGenre(), CEntraineDlg::kLocutionQuestion);
  ASSERT_NE(e.GetModele(), nullptr);
  EXPECT_EQ(e.GetItem(), 1);
  EXPECT_EQ(suivi.Types(), std::vector<int>{12}) << "start of sentence training";
  // The model plays first, then the learner is heard.
  EXPECT_TRUE(Jusqua([&] { return e.GetActivite() == CEntraineDlg::kModele; }, 500));
  Prise(6, 150);
  Prise(2, 170);
  ASSERT_TRUE(JusquaPrises(2));
  ASSERT_EQ(e.GetSeries().size(), 2u);
  const CUneSerie& a = *e.GetSeries()[0];
  const CUneSerie& b = *e.GetSeries()[1];
  EXPECT_EQ(a.GetNumero(), 1);
  EXPECT_EQ(b.GetNumero(), 2);
  EXPECT_EQ(a.GetScore(), 6);
  EXPECT_EQ(b.GetScore(), 2);
  // Each take owns its curve bytes: the first take's bytes stay when the second is made.
  ASSERT_NE(a.GetCourbe(), nullptr);
  ASSERT_NE(b.GetCourbe(), nullptr);
  EXPECT_NE(a.GetCourbe(), b.GetCourbe());
  EXPECT_EQ(e.GetCourbePrise().GetCourbes(), b.GetCourbe()) << "the pane shows the newest take";
  EXPECT_EQ(e.GetCarre().GetScore(), 2);
  EXPECT_EQ(e.GetListe().GetCount(), 2);
  EXPECT_EQ(e.GetListe().GetCurSel(), 1);
  // The recordings are in the learner's folder, whole.
  for (const auto& s : e.GetSeries()) {
    EXPECT_EQ(fs::path(s->GetNomFichier()).parent_path(), eleve);
    EXPECT_TRUE(s->IsValide()) << s->GetNomFichier();
  }
  std::vector<int> scores;
  for (const auto& r : suivi.recus)
    if (r.type == 14) {
      EXPECT_EQ(r.element, 1);
      scores.push_back(r.score);
    }
  EXPECT_EQ(scores, (std::vector<int>{6, 2}));
  // Dropping the first take leaves the pane's bytes (the second take's) alone.
  const std::vector<uint8_t> copie(b.GetCourbe(), b.GetCourbe() + 2 * b.GetLongueurCourbe());
  EXPECT_GT(b.GetLongueurCourbe(), 0);
  e.GetListe().Retirer(&a);
  const_cast<std::vector<std::unique_ptr<CUneSerie>>&>(e.GetSeries()).erase(
      const_cast<std::vector<std::unique_ptr<CUneSerie>>&>(e.GetSeries()).begin());
  EXPECT_TRUE(std::equal(copie.begin(), copie.end(), e.GetCourbePrise().GetCourbes()));
  // Leaving deletes every take's file and records the end.
  e.Arreter();
  e.Desactiver();
  EXPECT_EQ(suivi.Types().back(), 13);
  pE.reset();
  EXPECT_TRUE(FichiersEleve().empty());
}

TEST_F(PronTest, AnyWordOfTheSentenceCanBeMarkedTheFirstToo) {
  // "A coffee, please." with word timing: the word the engine singles out is drawn white on red.
  CContexte place = Locution(1, 1);
  Entraineur& e = Ouvrir(&place);
  const struct {
    int32_t compte;  // the engine's record: the marked word counted from 1, 0 for none
    int marque;
  } cas[] = {{1, 0}, {3, 2}, {0, -1}, {2, 1}};
  size_t n = 0;
  for (const auto& c : cas) {
    moteur->comptes.push_back(c.compte);
    Prise(3, 150);
    ASSERT_TRUE(JusquaPrises(++n)) << c.compte;
    ASSERT_NE(e.GetSerieCourante(), nullptr);
    EXPECT_EQ(e.GetSerieCourante()->GetMotMarque(), c.marque) << c.compte;
    bureau.desk->ProcessPending();
    // The first word starts at the text area's left edge: red under it only when it is marked.
    const gfx::Rect t = e.GetRectTexte();
    const gfx::Color p = dib.GetPixel(t.left + 1, t.top + 1);
    auto rouge = [](gfx::Color p) { return gfx::GetRValue(p) > 160 && gfx::GetGValue(p) < 60 && gfx::GetBValue(p) < 60; };
    EXPECT_EQ(rouge(p), c.marque == 0) << c.compte;
    if (c.marque == 0) {
      // "A" is one letter of the course's letter width (200 thousandths of the area), no more.
      const int w = cours.GetDureeMot(t.Width(), 1, 0);
      EXPECT_TRUE(rouge(dib.GetPixel(t.left + w - 2, t.top + 1)));
      EXPECT_FALSE(rouge(dib.GetPixel(t.left + w + 2, t.top + 1)));
    }
  }
}

TEST_F(PronTest, ScoresBelowTwoShowTheRefusalAndZeroMakesNoTake) {
  CContexte place = Locution(1, 2);
  Entraineur& e = Ouvrir(&place);
  Prise(1, 150);
  ASSERT_TRUE(JusquaPrises(1));
  EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kMessage) << "the refusal";
  Prise(0, 150);
  // Both results play the model again, and the learner is heard again.
  auto ecoutes = [&] {
    return std::count_if(moteur->Log().begin(), moteur->Log().end(),
                         [](const std::string& l) { return l.rfind("ListenPronunciation", 0) == 0; });
  };
  ASSERT_TRUE(Jusqua([&] { return ecoutes() == 3; }));
  // The refused take's recording is used again for the next take.
  EXPECT_EQ(moteur->Log()[moteur->Log().size() - 1], moteur->Log()[moteur->Log().size() - 4]);
  EXPECT_EQ(e.GetSeries().size(), 1u) << "a score of 0 keeps nothing";
  // The unused recording of the refused take is the next take's file, not a stray one.
  EXPECT_LE(FichiersEleve().size(), 2u);
}

TEST_F(PronTest, AnErrorOfTheFrontPausesTheCycleInsteadOfLooping) {
  CContexte place = Locution(1, 1);
  Entraineur& e = Ouvrir(&place);
  const struct {
    uint32_t code;
    const char* quoi;
  } cas[] = {{asr::kAsrErrNoDevice, "no microphone"}, {asr::kAsrErrTakeFile, "a take that could not be written"}};
  for (const auto& c : cas) {
    Prise(5, 0, c.code);
    ASSERT_TRUE(Jusqua([&] { return e.IsPause(); })) << c.quoi;
    const size_t appels = moteur->Log().size();
    bureau.Attendre(3000);
    EXPECT_EQ(e.GetActivite(), CEntraineDlg::kRien) << c.quoi;
    EXPECT_EQ(moteur->Log().size(), appels) << c.quoi << ": nothing starts again by itself";
    EXPECT_EQ(front->GetPave().GetEtat(), CPaveReco::kMessage) << c.quoi;
    EXPECT_TRUE(e.GetSeries().empty());
    // The learner resumes.
    e.OnPause();
    EXPECT_FALSE(e.IsPause());
    ASSERT_TRUE(Jusqua([&] { return e.GetActivite() == CEntraineDlg::kModele; })) << c.quoi;
  }
  // The earlier takes stay when a later one cannot be written.
  Prise(6, 150);
  ASSERT_TRUE(JusquaPrises(1));
  Prise(5, 0, asr::kAsrErrTakeFile);
  ASSERT_TRUE(Jusqua([&] { return e.IsPause(); }));
  EXPECT_EQ(e.GetSeries().size(), 1u);
  EXPECT_TRUE(fs::exists(e.GetSeries()[0]->GetNomFichier()));
}

TEST_F(PronTest, SilenceGivesAnotherGoWithoutPausing) {
  CContexte place = Locution(1, 1);
  Entraineur& e = Ouvrir(&place);
  Prise(0, 0, asr::kAsrListenAgain);
  Prise(6, 150);
  ASSERT_TRUE(JusquaPrises(1));
  EXPECT_FALSE(e.IsPause());
}

TEST_F(PronTest, AWordsRangeUsesTheRecordingsOwnRate) {
  CContexte place;
  place.SetIndexGlossaire(0);
  Entraineur& e = Ouvrir(&place);
  ASSERT_EQ(e.GetGenre(), CEntraineDlg::kMotGlossaire);
  ASSERT_NE(e.GetModele(), nullptr);
  // "coffee" is samples 24000 to 48000 of a 24000 Hz recording: 1000 to 2000 ms.
  EXPECT_EQ(e.GetModele()->GetPlageDebut(), 1000);
  EXPECT_EQ(e.GetModele()->GetPlageFin(), 2000);
  long d = 0, f = 0;
  CEntraineDlg::PlageMot(24000, 48000, 24000, 150, 300, 600, d, f);
  EXPECT_EQ(d, 1250);
  EXPECT_EQ(f, 1500);
  CEntraineDlg::PlageMot(24000, 48000, 22050, 0, 600, 600, d, f);
  EXPECT_EQ(d, 1088);
  EXPECT_EQ(moteur->Log().back().rfind("LoadWord A coffee, please.|coffee|0", 0), 0u) << moteur->Log().back();
  // Next and previous follow the glossary's headwords.
  EXPECT_TRUE(e.IsBoutonActif(CEntraineDlg::kCmdSuivant));
  EXPECT_FALSE(e.IsBoutonActif(CEntraineDlg::kCmdPrecedent));
  e.OnSuivant();
  EXPECT_EQ(e.GetIndexGlossaire(), 1);
  EXPECT_EQ(e.GetModele()->GetPlageDebut(), 3000);
  e.OnSuivant();
  EXPECT_EQ(e.GetIndexGlossaire(), 2);
  EXPECT_FALSE(e.IsBoutonActif(CEntraineDlg::kCmdSuivant));
  e.OnSuivant();
  EXPECT_EQ(e.GetIndexGlossaire(), 2) << "a disabled button does nothing";
}

TEST_F(PronTest, SentenceKindsMoveWithinTheQuestionOrAcrossTheCourse) {
  struct Cas {
    int mode;
    int genre;
    std::vector<int> items;
  };
  const Cas cas[] = {{1, CEntraineDlg::kLocutionQuestion, {1, 2, 3}}, {0, CEntraineDlg::kLocutionCours, {1, 2, 3, 4}}};
  for (const Cas& c : cas) {
    CContextePronon place;
    place.SetType(CContexte::typeLocution);
    place.SetQuestion(1);
    place.SetLocution(1);
    place.SetMode(c.mode);
    Entraineur& e = Ouvrir(&place);
    ASSERT_EQ(e.GetGenre(), c.genre);
    std::vector<int> vus{e.GetItem()};
    while (e.IsBoutonActif(CEntraineDlg::kCmdSuivant)) {
      e.OnSuivant();
      vus.push_back(e.GetItem());
      ASSERT_LT(vus.size(), 10u);
    }
    EXPECT_EQ(vus, c.items) << "mode " << c.mode;
    e.OnPrecedent();
    EXPECT_EQ(e.GetItem(), c.items[c.items.size() - 2]);
    pE.reset();
  }
}

TEST_F(PronTest, PlacesThatCannotBeTrainedAreNotOpened) {
  CContexte rien;
  CContexte inconnu;
  inconnu.SetTexte("nothing");
  CContexte exercice;
  exercice.SetExercice(10, 7);  // the course has exercise 1 only
  exercice.SetElement(1);
  CContexte drapeau = Locution(1, 1);
  drapeau.SetFlag(true);
  CContextePronon refuse;
  refuse.SetIndexGlossaire(0);
  refuse.SetValeur(1);
  CContexte phrase = Locution(1, 3);
  CContexte mot;
  mot.SetIndexGlossaire(1);
  const struct {
    CContexte* place;
    bool entrainable;
    const char* quoi;
  } cas[] = {{nullptr, false, "no place"},
             {&inconnu, false, "a text the glossary does not know"},
             {&exercice, false, "an exercise the course does not have"},
             {&drapeau, false, "a question without pronunciation exercise"},
             {&refuse, false, "the chooser asked for"},
             {&phrase, true, "a sentence"},
             {&mot, true, "a glossary word"}};
  for (const auto& c : cas) EXPECT_EQ(CEntraineDlg::IsEntrainable(c.place), c.entrainable) << c.quoi;
  (void)rien;
  // Opened anyway on such a place (kind 7) or on none (kind 0), the trainer sends the main window
  // to the dialogue screen at once, never to the chooser.
  for (CContexte* place : {&exercice, &drapeau, &inconnu, static_cast<CContexte*>(nullptr)}) {
    principale.commandes.clear();
    Entraineur& e = Ouvrir(place);
    EXPECT_TRUE(e.GetGenre() == CEntraineDlg::kAucun || e.GetGenre() == CEntraineDlg::kAucun7);
    EXPECT_TRUE(principale.A(CEntraineDlg::kCmdDialogue));
    EXPECT_FALSE(principale.A(CEntraineDlg::kCmdChoix));
    EXPECT_EQ(pE->GetContexte(), nullptr);
  }
}

TEST_F(PronTest, ATakeOfAnotherItemTakesTheTrainerBackToIt) {
  Entraineur& e = OuvrirAvecUnePrise();
  ASSERT_FALSE(HasFailure());
  e.OnSuivant();
  ASSERT_EQ(e.GetItem(), 2);
  EXPECT_EQ(e.GetSerieCourante(), nullptr);
  e.GetListe().SetCurSel(0);
  e.OnSelectionListe();
  EXPECT_EQ(e.GetItem(), 1);
  EXPECT_EQ(e.GetSerieCourante(), e.GetSeries()[0].get());
  EXPECT_EQ(e.GetCourbePrise().GetCourbes(), e.GetSeries()[0]->GetCourbe());
}

TEST_F(PronTest, ANewItemStartsWithoutTheBandsOfTheOneBefore) {
  // A range chosen in both panes on item 1 must not cut the takes of item 2 short.
  Entraineur& e = OuvrirAvecUnePrise();
  ASSERT_FALSE(HasFailure());
  for (CFenCourbe* pane : {&e.GetCourbeModele(), &e.GetCourbePrise()}) {
    pane->DebutSelection(100, nullptr);
    pane->EtendreSelection(300, nullptr);
    pane->FinSelection(300, nullptr);
    int a = 0, b = 0;
    ASSERT_TRUE(pane->GetSelection(a, b));
  }
  e.OnSuivant();
  ASSERT_EQ(e.GetItem(), 2);
  for (const CFenCourbe* pane : {&e.GetCourbeModele(), &e.GetCourbePrise()}) {
    int a = -1, b = -1;
    EXPECT_FALSE(pane->GetSelection(a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
  }
}

TEST_F(PronTest, TheHistoryKeepsThePlaceAndTheSwitchAsksForTheChooser) {
  CContexte place = Locution(2, 1);
  place.SetMot(2);
  Entraineur& e = Ouvrir(&place);
  ASSERT_EQ(e.GetGenre(), CEntraineDlg::kLocutionQuestion);
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    e.Serialize(ar);
  }
  flux.Seek(0, archive::Stream::begin);
  Entraineur relu;
  {
    archive::Archive ar(flux, archive::Archive::load);
    relu.Serialize(ar);
  }
  EXPECT_EQ(relu.GetGenre(), CEntraineDlg::kLocutionQuestion);
  EXPECT_EQ(relu.GetPlace().GetQuestion(), 2);
  EXPECT_EQ(relu.GetPlace().GetLocution(), 1);
  EXPECT_EQ(relu.GetPlace().GetMot(), 0) << "a sentence is stored without its word";
  // The switch without a glossary word of the place asks for the chooser.
  e.OnBascule();
  bureau.desk->ProcessPending();
  EXPECT_TRUE(principale.A(CEntraineDlg::kCmdPrononciation));
  std::unique_ptr<CContexte> suite(e.GetContexte());
  auto* p = dynamic_cast<CContextePronon*>(suite.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetValeur(), 1);
  EXPECT_FALSE(CEntraineDlg::IsEntrainable(p));
}

TEST_F(PronTest, AnExercisesWordItemsAndItsParts) {
  CContexte place;
  place.SetExercice(10, 1);
  place.SetElement(1);
  ASSERT_TRUE(CEntraineDlg::IsEntrainable(&place));
  Entraineur& e = Ouvrir(&place);
  ASSERT_EQ(e.GetGenre(), CEntraineDlg::kMotExercice);
  EXPECT_EQ(e.GetIndexGlossaire(), 0) << "the item's word, its marks left out";
  EXPECT_EQ(e.GetTexteItem(), "c_o_ffee");
  EXPECT_TRUE(e.IsBoutonActif(CEntraineDlg::kCmdSuivant));
  e.OnSuivant();
  EXPECT_EQ(e.GetPlace().GetElement(), 2);
  EXPECT_EQ(e.GetIndexGlossaire(), 1);
  EXPECT_FALSE(e.IsBoutonActif(CEntraineDlg::kCmdSuivant)) << "no third item";
  e.OnPrecedent();
  // The switch goes to the item's first part, a sentence of the course.
  e.OnBascule();
  std::unique_ptr<CContexte> partie(e.GetContexte());
  ASSERT_TRUE(partie);
  EXPECT_EQ(partie->GetColonne(), 2);
  EXPECT_EQ(partie->GetPartie(), 1);
  Entraineur& p = Ouvrir(partie.get());
  ASSERT_EQ(p.GetGenre(), CEntraineDlg::kPartieExercice);
  EXPECT_EQ(p.GetItem(), 2) << "question 1, answer 1, locution 2";
  EXPECT_EQ(p.GetTexteItem(), "With milk.");
  EXPECT_FALSE(p.IsBoutonActif(CEntraineDlg::kCmdSuivant));
  // The chooser lists the exercise and opens it on its first item.
  Choix& c = OuvrirChoix(&place);
  EXPECT_EQ(c.GetMode(), CVueChoixPronon::kExercices);
  ASSERT_EQ(c.GetListe().GetCount(), 1);
  std::unique_ptr<CContexte> choisi(c.GetContexte());
  ASSERT_TRUE(choisi && choisi->IsExercicePrononciation());
  EXPECT_EQ(choisi->GetNumeroExercice(), 1);
  EXPECT_EQ(choisi->GetElement(), 1);
}

// Where a pane's pitch line lies against its amplitude curve (`n` columns of each): the columns
// of the word (a drawn amplitude) from the first to the last, how many columns of its first and
// last thirds, and outside it, the pitch line draws, and the highest amplitude and pitch (a curve
// left at its fill byte 1 is no curve).
struct Etendue {
  int debut = -1, fin = -1, premierTiers = 0, dernierTiers = 0, dehors = 0, amplitude = 0, hauteur = 0;
};
Etendue EtendueHauteur(const uint8_t* c, int n) {
  Etendue r;
  r.amplitude = *std::max_element(c, c + n);
  r.hauteur = *std::max_element(c + n, c + 2 * n);
  for (int i = 0; i < n; ++i)
    if (c[i] > 0) {
      if (r.debut < 0) r.debut = i;
      r.fin = i;
    }
  const int tiers = (r.fin - r.debut + 1) / 3;
  for (int i = 0; i < n; ++i) {
    if (c[n + i] == 0) continue;
    if (i < r.debut || i > r.fin)
      ++r.dehors;
    else if (i < r.debut + tiers)
      ++r.premierTiers;
    else if (i > r.fin - tiers)
      ++r.dernierTiers;
  }
  return r;
}

// "apple" as the demo course has it, on the exercise's first word item: the glossary's recording
// spoken by espeak-ng at 22050 Hz and joined by mkglosson, and the learner's take at the engine's
// 16 kHz, trimmed and normalised as the engine hands its takes back. Its first vowel's fundamental
// lies under the spectrum's floor while its harmonics stand out; the pitch line of either pane
// still spans the word's voiced part, from its first vowel to its last, and stays within it.
TEST_F(PronTest, TheModelsAndTheTakesPitchLinesSpanTheWord) {
  const fs::path mot = racine / "apple-22k.wav", prise = racine / "apple.wav", tsv = racine / "apple.tsv",
                 sons = racine / "apple-sons.tsv";
  std::ofstream(tsv) << "apple\tapple\t(noun)\tpomme\tA slice of apple cake.\n";
  std::ofstream(dossier / "EXERCICE" / "Type10.enf") << "{001}\n[Type10]\nRULE=%8 a_pp_le\nWORD1=a_pp_le\n";
  const std::string cmd = "espeak-ng -v en -s 150 -w '" + mot.string() + "' apple && sox '" + mot.string() +
                          "' -D -r 16000 -c 1 -b 16 '" + prise.string() + "' && " + Bin("mkglosson") + " '" +
                          tsv.string() + "' '" + sons.string() + "' '" + (dossier / "Glossary" / "Tout.wav").string() +
                          "' '" + mot.string() + "' && " + Bin("mkglossary") + " '" + sons.string() + "' '" +
                          dossier.string() + "' --name ANG >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  GetGlossaire().Vider();
  ASSERT_TRUE(GetGlossaire().Charger(dossier.string() + "/", "ANG", "ANG", 0));
  wave::Pcm16Reader in(prise.string());
  std::vector<int16_t> v(in.Count());
  v.resize(in.Read(v.data(), v.size()));
  asr::TrimSamples(&v, 16000, 2);
  asr::NormaliseSamples(&v, asr::PocketSphinxEngine::kNormaliseLevel, asr::PocketSphinxEngine::kNormaliseTolerance);
  ThePreferences().SetInt("MAIN", "VoiceDisplayMode", 3);
  CContexte place = ItemExercice(1, 1);
  Entraineur& e = Ouvrir(&place);
  ASSERT_EQ(e.GetGenre(), CEntraineDlg::kMotExercice);
  ASSERT_NE(e.GetModele(), nullptr);

  const CFenCourbe& modele = e.GetCourbeModele();
  ASSERT_NE(modele.GetCourbes(), nullptr);
  const Etendue m = EtendueHauteur(modele.GetCourbes(), modele.GetLargeur());
  ASSERT_GT(m.amplitude, 2) << "the model's amplitude";
  ASSERT_GT(m.hauteur, 2) << "the model's pitch";
  EXPECT_GT(m.premierTiers, 0) << "the model's first vowel, columns " << m.debut << " to " << m.fin;
  EXPECT_GT(m.dernierTiers, 0) << "the model's last vowel, columns " << m.debut << " to " << m.fin;
  EXPECT_EQ(m.dehors, 0) << "the model's pitch beside the word";

  moteur->enregistrements.push_back(v);
  Prise(6, 150);
  ASSERT_TRUE(JusquaPrises(1));
  e.OnPause();
  const CUneSerie& s = *e.GetSeries()[0];
  ASSERT_NE(s.GetCourbe(), nullptr) << "curve state " << s.GetEtatCourbe();
  EXPECT_EQ(e.GetCourbePrise().GetCourbes(), s.GetCourbe());
  const int n = s.GetLongueurCourbe();
  ASSERT_GT(n, 0);
  const Etendue t = EtendueHauteur(s.GetCourbe(), n);
  ASSERT_GT(t.amplitude, 2) << "the take's amplitude";
  ASSERT_GT(t.hauteur, 2) << "the take's pitch";
  EXPECT_GT(t.fin - t.debut, n / 4) << "the take's amplitude";
  EXPECT_GT(t.premierTiers, 0) << "the take's first vowel, columns " << t.debut << " to " << t.fin;
  EXPECT_GT(t.dernierTiers, 0) << "the take's last vowel, columns " << t.debut << " to " << t.fin;
  EXPECT_EQ(t.dehors, 0) << "the take's pitch beside the word";
}

TEST_F(PronTest, AnExercisesWordIsLaidOutByItsGlossaryRecord) {
  // "coffee" starts in the middle of the text area, each letter 40 thousandths of its width.
  GetGlossaire().Vider();
  const fs::path tsv = racine / "mise.tsv";
  std::ofstream(tsv) << "coffee\tcoffee\t(noun)\tcafe\tA coffee, please.\t24000\t48000\t\t32768\t40\n"
                     << "milk\tmilk\t(noun)\tlait\tWith milk.\t72000\t84000\n";
  const std::string cmd = Bin("mkglossary") + " " + tsv.string() + " " + dossier.string() + " --name ANG >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(GetGlossaire().Charger(dossier.string() + "/", "ANG", "ANG", 0));
  CContexte place = ItemExercice(1, 1);
  Entraineur& e = Ouvrir(&place);
  ASSERT_EQ(e.GetGenre(), CEntraineDlg::kMotExercice);
  bureau.desk->ProcessPending();
  const gfx::Rect t = e.GetRectTexte();
  int premier = -1, dernier = -1;
  for (int x = t.left; x < t.right; ++x)
    for (int y = t.top; y < t.bottom; ++y)
      if (dib.GetPixel(x, y) != gfx::RGB(255, 255, 255)) {
        if (premier < 0) premier = x;
        dernier = x;
        break;
      }
  const int debut = t.left + int(int64_t(t.Width()) * 32768 / 65535), w = t.Width() * 40 / 1000;
  ASSERT_GE(premier, 0) << "the word is drawn";
  EXPECT_GE(premier, debut) << "centred it would start at " << t.left + (t.Width() - 6 * w) / 2;
  EXPECT_LT(dernier, debut + 6 * w);
}

TEST_F(PronTest, TakeRowsAndBars) {
  EXPECT_EQ(TexteNumeroSerie(105), " 05");
  EXPECT_EQ(TexteNumeroSerie(7), " 07");
  int g[8], d[8];
  CSerieListe::PlacerBarres(300, 48, 7, g, d);
  const int w = (300 - 48) / 7 - 2;
  EXPECT_EQ(g[1], 50);
  EXPECT_EQ(d[1], 50 + w);
  EXPECT_EQ(g[6], d[5] + 2);
  EXPECT_EQ(g[7], d[6] + 6) << "a wider gap before the threshold's bar";
  EXPECT_EQ(CSerieListe::XSeuil(300, 48, 4), (300 - 48) / 7 * 3 + 48 + 2);
}

TEST_F(PronTest, TheChoosersListsAndWhatItOpens) {
  CContexte place = Locution(1, 2);
  Choix& c = OuvrirChoix(&place);
  EXPECT_EQ(c.GetMode(), CVueChoixPronon::kPhrases);
  ASSERT_EQ(c.GetListe().GetCount(), 4);
  EXPECT_EQ(c.GetListe().GetCurSel(), 1);
  std::string t;
  c.GetListe().GetText(3, t);
  EXPECT_EQ(t, "No, thank you.") << "sentences in course order";
  EXPECT_TRUE(c.IsOuvrirActif());
  std::unique_ptr<CContexte> p(c.GetContexte());
  ASSERT_TRUE(p && p->IsLocution());
  EXPECT_EQ(p->GetQuestion(), 1);
  EXPECT_EQ(p->GetLocution(), 2);
  EXPECT_TRUE(CEntraineDlg::IsEntrainable(p.get()));
  c.Ouvrir();
  bureau.desk->ProcessPending();
  EXPECT_TRUE(principale.A(CVueChoixPronon::kCmdPrononciation));
  // Words: sorted, each once, the place's word selected.
  c.SetMode(CVueChoixPronon::kMots);
  ASSERT_EQ(c.GetMode(), CVueChoixPronon::kMots);
  ASSERT_EQ(c.GetListe().GetCount(), 3);
  c.GetListe().GetText(0, t);
  EXPECT_EQ(t, "coffee");
  c.GetListe().SetCurSel(2);
  p.reset(c.GetContexte());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetIndexGlossaire(), 2);
  EXPECT_TRUE(CEntraineDlg::IsEntrainable(p.get()));
  EXPECT_TRUE(c.IsBoutonActif(CVueChoixPronon::kCmdExercices));
  // Without exercises that button is off and the mode refused.
  fs::remove(dossier / "EXERCICE" / "Type10.enf");
  Choix& sans = OuvrirChoix(&place);
  EXPECT_FALSE(sans.IsBoutonActif(CVueChoixPronon::kCmdExercices));
  sans.SetMode(CVueChoixPronon::kExercices);
  EXPECT_EQ(sans.GetMode(), CVueChoixPronon::kPhrases);
}

TEST_F(PronTest, TheChoosersWordsInListOrderWithTheHeadwordOfAnInflectedForm) {
  // Words of mixed case and accents, and inflected forms that only reach their headword through
  // their links (the places 7 and 8).
  GetGlossaire().Vider();
  const fs::path tsv = racine / "mots.tsv";
  std::ofstream(tsv) << "Zebra\tZebra\t(noun)\tz\xC3\xA8" "bre\tA zebra.\t22050\t26000\n"
                     << "apple\tapple\t(noun)\tpomme\tAn apple.\t27000\t31000\n"
                     << "\xC3\xA9" "clair\t\xC3\xA9" "clair\t(noun)\t\xC3\xA9" "clair\tAn \xC3\xA9" "clair.\t32000\t36000\n"
                     << "banana\tbanana\t(noun)\tbanane\tA banana.\t37000\t41000\n"
                     << "Eagle\tEagle\t(noun)\taigle\tAn eagle.\t42000\t46000\n"
                     << "apples\tapple\t\t\tTwo apples.\t47000\t51000\t7\n"
                     << "\xC3\xA9" "clairs\t\xC3\xA9" "clair\t\t\tTwo \xC3\xA9" "clairs.\t52000\t56000\t8\n";
  const std::string cmd = Bin("mkglossary") + " " + tsv.string() + " " + dossier.string() + " --name ANG >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(GetGlossaire().Charger(dossier.string() + "/", "ANG", "ANG", 0));
  const int eclairs = GetGlossaire().ChercherTexteMot("\xE9" "clairs", true);
  ASSERT_GE(eclairs, 0);
  CContexte place;
  place.SetIndexGlossaire(eclairs);
  Choix& c = OuvrirChoix(&place);
  ASSERT_EQ(c.GetMode(), CVueChoixPronon::kMots);
  std::vector<std::string> textes;
  for (int i = 0; i < c.GetListe().GetCount(); ++i) {
    std::string t;
    c.GetListe().GetText(i, t);
    textes.push_back(t);
  }
  // Raw bytes would give Eagle, Zebra, apple, banana, then the accented word.
  EXPECT_EQ(textes, (std::vector<std::string>{"apple", "banana", "Eagle", "\xE9" "clair", "Zebra"}));
  // The inflected form selects its headword's entry, not the first one.
  EXPECT_EQ(c.GetListe().GetCurSel(), 3);
  std::unique_ptr<CContexte> p(c.GetContexte());
  ASSERT_TRUE(p);
  EXPECT_EQ(GetGlossaire().GetTexteMot(p->GetIndexGlossaire()), "\xE9" "clair");
  // The same through the links of "apples".
  CContexte pommes;
  pommes.SetIndexGlossaire(GetGlossaire().ChercherTexteMot("apples", true));
  Choix& d = OuvrirChoix(&pommes);
  EXPECT_EQ(d.GetListe().GetCurSel(), 0);
  CContexte banane;
  banane.SetIndexGlossaire(GetGlossaire().ChercherTexteMot("banana", true));
  Choix& e = OuvrirChoix(&banane);
  EXPECT_EQ(e.GetListe().GetCurSel(), 1);
}

TEST_F(PronTest, AnEmptyCourseLeavesNothingToOpen) {
  GetGlossaire().Vider();
  InstallerServicesPronon({[] { return static_cast<CourseIndex*>(nullptr); }, {}, {}, [this] { return eleve.string(); }});
  Choix& c = OuvrirChoix(nullptr);
  EXPECT_EQ(c.GetListe().GetCount(), 0);
  EXPECT_FALSE(c.IsOuvrirActif()) << "the open button is off on an empty list";
  EXPECT_FALSE(c.IsBoutonActif(CVueChoixPronon::kCmdMots));
  EXPECT_FALSE(c.IsBoutonActif(CVueChoixPronon::kCmdExercices));
  principale.commandes.clear();
  c.Ouvrir();
  bureau.desk->ProcessPending();
  EXPECT_FALSE(principale.A(CVueChoixPronon::kCmdPrononciation));
  EXPECT_EQ(c.GetContexte(), nullptr);
}

TEST_F(PronTest, LeftoversOfAKilledRunAreCleanedAndTheRunsOwnKept) {
  std::ofstream(eleve / "KVT1-1.wav.tmp") << "half";
  std::ofstream(eleve / "KVT1-2.wav") << "old";
  const std::string propre = NouveauFichierPrise(eleve.string() + "/");
  ASSERT_FALSE(propre.empty());
  std::ofstream(propre) << "mine";
  std::ofstream(eleve / "notes.txt") << "keep";
  NettoyerPrises(eleve.string() + "/");
  EXPECT_EQ(FichiersEleve(), (std::vector<std::string>{fs::path(propre).filename().string(), "notes.txt"}));
}

}  // namespace
