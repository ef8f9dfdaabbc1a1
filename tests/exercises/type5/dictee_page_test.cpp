// The dictation page inside the exercise screen on the headless desktop: sentences typed in the
// field, letter keys, the mark on the first wrong character, the result and the events.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/type5/Type5.h"
#include "speech/sound/MinuterieSon.h"
#include "platform/ui/TextField.h"
#include "screens/buttons/DibButton.h"
#include "screens/textwin/FenTexte.h"
#include "tests/exercises/screen/EcranFixture.h"
#include "tests/support/Dossiers.h"

VLS_IMPLEMENT_SERIAL(CTypeEssai, CTypeBase, 1)
VLS_IMPLEMENT_SERIAL(CTypeEssai7, CTypeEssai, 1)

namespace ecrantest {
namespace {

class DicteeTest : public EcranFixture {
 protected:
  // One dictation of the given answers, a short tone per sentence.
  CType5* Dictee(const std::vector<std::string>& reponses, const std::string& lettres = {}, int nb = 1) {
    CExercice::SetClassePage(5, VLS_RUNTIME_CLASS(CType5));
    // The key pictures are the program's, drawn into the build's program folder.
    SetDossierRessources(testsupport::DossierBin() + "/");
    Dossier();
    const std::string ex = dir.Dir("course/EXERCICE");
    const std::string wav = dir.Dir("course/EXERCICE/WAV");
    std::string enf;
    for (int e = 1; e <= nb; ++e) {
      char bloc[32];
      std::snprintf(bloc, sizeof bloc, "{%03d}\n[Type5]\n", e);
      enf += bloc;
      for (size_t i = 0; i < reponses.size(); ++i) {
        enf += "PART" + std::to_string(i + 1) + "=S" + std::to_string(i + 1) + ".wav\n";
        std::vector<int16_t> s(441, 1000);
        wave::WriteWavePcm16(wav + "S" + std::to_string(i + 1) + ".wav", 22050, s);
      }
      if (!lettres.empty()) enf += "LETTERS=" + lettres + "\n";
      for (size_t i = 0; i < reponses.size(); ++i)
        enf += "[PART" + std::to_string(i + 1) + "]\nTEXT1=" + reponses[i] + "\n";
    }
    testsupport::Write(ex + "Type5.enf", enf);
    index = "[Type5]\nNb=" + std::to_string(nb) + "\n";
    Charger();
    Ouvrir();
    return dynamic_cast<CType5*>(ecran->GetPageExercice());
  }
  // Without an open course, ".wav" sentences are found from the working folder.
  void Dossier() {
    const std::string c = dir.Dir("course");
    if (!ancien) ancien = std::filesystem::current_path();
    std::filesystem::current_path(c);
  }
  void TearDown() override {
    if (ancien) std::filesystem::current_path(*ancien);
    SetDossierRessources({});
    EcranFixture::TearDown();
  }
  std::optional<std::filesystem::path> ancien;
  // The learner types `texte` at the caret, as the desktop's text input gives it.
  void Taper(CType5* p, const std::string& utf8) {
    ui::TextField* f = p->GetChamp();
    f->SetFocus();
    for (char c : utf8) f->SendMessage(ui::WM_CHAR, ui::WPARAM(uint8_t(c)), 0);
    bureau.desk->ProcessPending();
  }
  void Suivante(CType5* p) {
    p->OnNextDictation();
    bureau.desk->ProcessPending();
  }
  void Photo(const std::string& nom) {
    const std::string d = testsupport::DossierBin() + "/../screenshots";
    std::filesystem::create_directories(d);
    bureau.desk->UpdateWindows();
    gfx::WritePng(bureau.desk->Snapshot(), d + "/" + nom + ".png");
  }
  int Compter(const std::string& classe) const {
    int n = 0;
    for (const auto& l : journal.lignes) n += l.classe == classe;
    return n;
  }
};

TEST_F(DicteeTest, TypedSentencesMarkAndResult) {
  CType5* p = Dictee({"Bonjour Marie", "il a dit non", "un deux"});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetNbPhrases(), 3u);
  EXPECT_EQ(Compter("DebutExo5"), 1);
  Suivante(p);
  ASSERT_EQ(p->GetCourante(), 0);
  // Typed right without the check button: ended at once, no wrong attempt.
  Taper(p, "bonjour, marie !");
  EXPECT_EQ(p->GetCourante(), 1);
  EXPECT_TRUE(p->GetDictee(0).m_nReussi);
  EXPECT_EQ(p->GetDictee(0).m_nEchecs, 0);
  // A deliberate error: the mark on the wrong character, the sentence played again.
  Taper(p, "il a bit");
  p->OnCheckDictation();
  bureau.desk->ProcessPending();
  ASSERT_TRUE(p->GetChamp()->GetMark().has_value());
  EXPECT_EQ(*p->GetChamp()->GetMark(), 5u);
  EXPECT_NE(Joue().find("S2.wav"), std::string::npos);
  EXPECT_EQ(p->GetDictee(1).m_nEchecs, 1);
  EXPECT_EQ(p->GetCourante(), 1);
  Photo(config.jeu + "_dictation_mark");
  // Corrected: accepted, in blue (after a wrong attempt).
  p->GetChamp()->SetText("");
  Taper(p, "il a dit non");
  EXPECT_EQ(p->GetCourante(), 2);
  EXPECT_TRUE(p->GetDictee(1).m_nReussi);
  // The last one given up with the solution button.
  Taper(p, "un");
  p->OnSolutionDictation();
  bureau.desk->ProcessPending();
  EXPECT_EQ(p->GetEtatDictee(), CType5::edFini);
  EXPECT_EQ(p->GetReussies(), 2);
  EXPECT_EQ(p->GetRatees(), 1);
  EXPECT_NEAR(p->GetScoreBrut(), 2.0f / 3.0f, 1e-5);
  EXPECT_EQ(p->GetState(), esSolution);
  EXPECT_EQ(Compter("Exo5"), 3);
  ASSERT_GE(Compter("FinExo5"), 1);
  EXPECT_EQ(journal.lignes.back().classe, "FinExo5");
  EXPECT_EQ(journal.lignes.back().pourcent, 66);
  EXPECT_EQ(journal.lignes.back().essais, 2);  // the wrong check and the solution
  Photo(config.jeu + "_dictation_end");
}

TEST_F(DicteeTest, TheListenButtonPlaysEverySentenceThenTheFirstToType) {
  CType5* p = Dictee({"un", "deux", "trois"});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetEtatDictee(), CType5::edCree);
  // Before the first listening the field takes nothing: the page says that the sentences come
  // first, until the learner has heard them.
  const std::string dabord = ChargerChaine(4635);
  ASSERT_FALSE(dabord.empty());
  EXPECT_FALSE(p->GetChamp()->IsWindowEnabled());
  EXPECT_EQ(p->GetFenTexte(CTypeBase::kTexteMessage)->GetTexteComplet(), dabord);
  Commande(CType5::kEcouter);
  EXPECT_EQ(p->GetSequence(), 0);
  EXPECT_NE(Joue().find("S1.wav"), std::string::npos);
  std::vector<std::string> joues{Joue()};
  for (int t = 0; t < 100 && p->GetEtatDictee() == CType5::edCree; ++t) {
    bureau.Attendre(100);
    MinuterieSon();
    bureau.desk->ProcessPending();
    if (!Joue().empty() && Joue() != joues.back()) joues.push_back(Joue());
  }
  EXPECT_EQ(p->GetEtatDictee(), CType5::edEntendu);
  EXPECT_EQ(p->GetFenTexte(CTypeBase::kTexteMessage)->GetTexteComplet(), ChargerChaine(4634));
  ASSERT_EQ(joues.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(joues[i].find("S" + std::to_string(i + 1) + ".wav"), std::string::npos) << i;
  EXPECT_EQ(p->GetSequence(), -1);
  // Pressed again: the first sentence to type, played.
  Commande(CType5::kEcouter);
  EXPECT_EQ(p->GetCourante(), 0);
  EXPECT_TRUE(p->GetChamp()->IsWindowEnabled());
  EXPECT_NE(Joue().find("S1.wav"), std::string::npos);
}

// The part states of both result sets, as "s/best" per sentence.
std::string Etats(CListeExercice& liste, int set, int numero) {
  std::string t;
  if (ResultatExercice* r = liste.GetResult(set, 5, numero))
    for (const EtatPartie& e : r->parties) t += std::to_string(e.etat) + "/" + std::to_string(e.meilleur) + " ";
  return t;
}

TEST_F(DicteeTest, StoredPartStatesAndTheNextChoice) {
  CType5* p = Dictee({"un", "deux", "trois"}, {}, 2);
  ASSERT_NE(p, nullptr);
  const int n = p->GetNumber();
  // Shown, nothing typed: every sentence is shown, none begun.
  p->StoreResult();
  for (int set : {0, 1}) EXPECT_EQ(Etats(liste, set, n), "2/2 2/2 2/2 ") << set;
  // So another exercise of the type is the other dictation, not this one again.
  CContexteExercice place;
  EXPECT_EQ(liste.ChoisirExercice(5, place), 5);
  EXPECT_NE(place.GetNumeroExercice(), n);
  // The first sentence found, the second given up: succeeded, solution, and the last one shown.
  Suivante(p);
  Taper(p, "un");
  p->OnSolutionDictation();
  bureau.desk->ProcessPending();
  ASSERT_EQ(p->GetCourante(), 2);
  for (int set : {0, 1}) EXPECT_EQ(Etats(liste, set, n), "6/6 5/5 2/2 ") << set;
}

TEST_F(DicteeTest, TheTimeUpSolutionEndsEverySentence) {
  CType5* p = Dictee({"un", "deux", "trois"});
  ASSERT_NE(p, nullptr);
  Suivante(p);
  Taper(p, "u");
  // The screen's clock ran out: the solution button ends the whole dictation.
  p->OnTimeOut();
  p->OnSolutionDictation();
  bureau.desk->ProcessPending();
  EXPECT_EQ(p->GetEtatDictee(), CType5::edFini);
  EXPECT_EQ(p->GetState(), esSolution);
  EXPECT_EQ(p->GetCourante(), 3);
  for (int i = 0; i < 3; ++i) {
    CFenTexte* f = p->GetFenTexte(ui::UINT(CType5::kSolution0 + i));
    ASSERT_NE(f, nullptr) << i;
    EXPECT_FALSE(f->GetTexteComplet().empty()) << i;
  }
  // The remaining sentences end without an answer event of their own; the end event follows.
  EXPECT_GE(Compter("Exo5"), 1);
  EXPECT_EQ(journal.lignes.back().classe, "FinExo5");
  EXPECT_EQ(journal.lignes.back().pourcent, 0);
}

TEST_F(DicteeTest, LeavingDuringTheListeningAndComingBack) {
  // The program's own texts, so that each phase's text can be told apart.
  TheResourceStrings().InitialiserTextesCode("ANG", LanguageLibrary::Load(testsupport::DossierBin() + "/ANG45.LAN"));
  struct Textes {
    ~Textes() { TheResourceStrings().InitialiserTextesCode("ANG", nullptr); }
  } remettre;
  CType5* p = Dictee({"un", "deux"});
  ASSERT_NE(p, nullptr);
  // The instruction, the column headings and the loudspeaker's tooltip of the first phase.
  CFenTexte* consigne = p->GetFenTexte(ui::UINT(CTypeBase::kTexteMessage));
  ASSERT_NE(consigne, nullptr);
  // Before the listening the page says that the sentences come first; its own instruction (the
  // skin's text) comes with the typing.
  const std::string dabord = consigne->GetTexteComplet();
  const std::string instruction = ChargerChaine(unsigned(consigne->GetContexte()));
  EXPECT_NE(dabord, instruction);
  for (int id : {CType5::kTitreSolution, CType5::kTitreEleve}) {
    CFenTexte* f = p->GetFenTexte(ui::UINT(id));
    ASSERT_NE(f, nullptr) << id;
    EXPECT_FALSE(f->GetTexteComplet().empty()) << id;
  }
  Commande(CType5::kEcouter);
  ASSERT_EQ(p->GetSequence(), 0);
  EXPECT_NE(Joue().find("S1.wav"), std::string::npos);
  // Left while the first sentence plays: the sequence stops, and starts over when pressed again.
  p->Arreter();
  p->Desactiver();
  EXPECT_EQ(Joue(), "");
  p->Activer();
  p->Demarrer();
  bureau.desk->ProcessPending();
  EXPECT_EQ(p->GetEtatDictee(), CType5::edCree);
  EXPECT_EQ(p->GetSequence(), 0);
  Commande(CType5::kEcouter);
  EXPECT_NE(Joue().find("S1.wav"), std::string::npos);
  for (int t = 0; t < 100 && p->GetEtatDictee() == CType5::edCree; ++t) {
    bureau.Attendre(100);
    MinuterieSon();
    bureau.desk->ProcessPending();
  }
  ASSERT_EQ(p->GetEtatDictee(), CType5::edEntendu);
  const std::string entendu = consigne->GetTexteComplet();
  EXPECT_NE(entendu, instruction) << "the text that asks for the button once all is heard";
  // Left and back once all is heard: the same text again.
  p->Arreter();
  p->Desactiver();
  p->Activer();
  p->Demarrer();
  bureau.desk->ProcessPending();
  EXPECT_EQ(p->GetEtatDictee(), CType5::edEntendu);
  EXPECT_EQ(consigne->GetTexteComplet(), entendu);
  // Typing: the page's own instruction again, no longer the one about the button.
  Commande(CType5::kEcouter);
  ASSERT_EQ(p->GetCourante(), 0);
  EXPECT_EQ(consigne->GetTexteComplet(), instruction);
}

TEST_F(DicteeTest, TheViewHistoryKeepsThePageAndRefusesADamagedEntry) {
  CType5* p = Dictee({"un", "deux", "trois"}, "ab");
  ASSERT_NE(p, nullptr);
  Suivante(p);
  Taper(p, "un");
  Taper(p, "de");
  const base::Bytes octets = Ecrire(*p);
  {
    archive::MemoryStream flux(octets, "UNDO.000");
    archive::Archive ar(flux, archive::Archive::load);
    std::unique_ptr<CType5> lu(dynamic_cast<CType5*>(ar.ReadObject(&CVueBase::classInfo)));
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(lu->GetNbPhrases(), 3u);
    EXPECT_EQ(lu->GetCourante(), 1);
    EXPECT_EQ(lu->GetEtatDictee(), CType5::edSaisie);
    EXPECT_EQ(lu->GetLettres(), "ab");
    EXPECT_TRUE(lu->GetDictee(0).m_nReussi);
  }
  // The entry ends with the current sentence (int32), the two counts (bytes), the sequence, the
  // phase and the clock flag (int32 each): a current sentence the page has not is refused.
  for (int32_t courante : {7, -2}) {
    base::Bytes abime = octets;
    const size_t at = abime.size() - 4 - 4 - 4 - 1 - 1 - 4;
    for (int k = 0; k < 4; ++k) abime[at + size_t(k)] = uint8_t(uint32_t(courante) >> (8 * k));
    archive::MemoryStream flux(abime, "UNDO.000");
    archive::Archive ar(flux, archive::Archive::load);
    EXPECT_THROW(delete ar.ReadObject(&CVueBase::classInfo), base::FileException) << courante;
  }
}

TEST_F(DicteeTest, LetterKeysInsertTheirLetters) {
  CType5* p = Dictee({"caf\xE9"}, "\xE9\xE8");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetTouches().size(), 2u);
  Suivante(p);
  Taper(p, "caf");
  p->OnLetter(1);  // è: wrong
  EXPECT_EQ(p->GetChamp()->GetText(), "caf\xE8");
  EXPECT_EQ(p->GetCourante(), 0);
  p->GetChamp()->SetText("caf");
  p->GetChamp()->SetSel(3, 3);
  // é clicked with the mouse, as the learner does: the sentence is right.
  CBoutonLettre& e = *p->GetTouches()[0];
  EXPECT_EQ(e.GetLettre(), "\xE9");
  e.SendMessage(ui::WM_LBUTTONDOWN, 0, ui::LPARAM(0x00050005));
  e.SendMessage(ui::WM_LBUTTONUP, 0, ui::LPARAM(0x00050005));
  bureau.desk->ProcessPending();
  EXPECT_EQ(p->GetCourante(), 1);
  EXPECT_TRUE(p->GetDictee(0).m_nReussi);
}

TEST_F(DicteeTest, TheKeysWearTheLookAndTheirLetterReadsInEveryState) {
  CType5* p = Dictee({"caf\xE9"}, "\xE9");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetTouches().size(), 1u);
  CBoutonLettre& e = *p->GetTouches()[0];
  const gfx::Rect r = e.GetWindowRect();
  const auto couleur = [&](int x, int y) {
    bureau.desk->UpdateWindows();
    const gfx::Img im = bureau.desk->Snapshot();
    return im.ColorOf(im.GetValue(r.left + x, r.top + y));
  };
  const auto proche = [](gfx::Color a, gfx::Color b) {
    return std::abs(gfx::GetRValue(a) - gfx::GetRValue(b)) + std::abs(gfx::GetGValue(a) - gfx::GetGValue(b)) +
               std::abs(gfx::GetBValue(a) - gfx::GetBValue(b)) < 24;
  };
  const gfx::Color ink = gfx::RGB(0x1b, 0x49, 0x65), sky = gfx::RGB(0x5f, 0xa8, 0xd3), white = gfx::RGB(255, 255, 255);
  // Normal: a white key outlined in ink, its letter black.
  EXPECT_TRUE(proche(couleur(r.Width() / 2, 1), ink));
  EXPECT_TRUE(proche(couleur(4, r.Height() / 2), white));
  // Hovered: the letter is drawn white, so the key is sky, not the white or cream it sits on.
  e.SendMessage(ui::WM_MOUSEMOVE, 0, ui::LPARAM(0x00050005));
  EXPECT_TRUE(proche(couleur(4, r.Height() / 2), sky));
  // Pressed: ink.
  e.SendMessage(ui::WM_LBUTTONDOWN, 0, ui::LPARAM(0x00050005));
  EXPECT_TRUE(proche(couleur(4, r.Height() / 2), ink));
  e.SendMessage(ui::WM_LBUTTONUP, 0, ui::LPARAM(0x00050005));
  bureau.desk->ProcessPending();
}

TEST_F(DicteeTest, RefusedExercises) {
  // A block without sentences has no part in the exercise list, which never offers it: no page
  // is made, so there is nothing to tell. The others are refused by the page with a message.
  struct Cas {
    const char* nom;
    std::string enf;
    bool message;
  } cas[] = {
      {"no sentence", "{001}\n[Type5]\nLETTERS=ab\n", false},
      {"no answer", "{001}\n[Type5]\nPART1=S1.wav\n", true},
      {"missing sound", "{001}\n[Type5]\nPART1=NONE.wav\n[PART1]\nTEXT1=a\n", true},
  };
  CExercice::SetClassePage(5, VLS_RUNTIME_CLASS(CType5));
  Dossier();
  const std::string ex = dir.Dir("course/EXERCICE");
  wave::WriteWavePcm16(dir.Dir("course/EXERCICE/WAV") + "S1.wav", 22050, std::vector<int16_t>(441, 1000));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    messages.clear();
    testsupport::Write(ex + "Type5.enf", c.enf);
    index = "[Type5]\nNb=1\n";
    Charger();
    Ouvrir();
    EXPECT_EQ(ecran->GetPageExercice(), nullptr);
    EXPECT_EQ(!messages.empty(), c.message);
    ecran.reset();
  }
}

TEST_F(DicteeTest, DoubleByteTextInTheField) {
  CType5* p = Dictee({"a"});
  ASSERT_NE(p, nullptr);
  ui::TextField* f = p->GetChamp();
  f->SetCodePage(932);
  f->SetText("\x82\xA0\x82\xA2");  // two hiragana
  f->SetSel(1, 1);                  // inside the first: put on its boundary
  EXPECT_EQ(f->GetCaret() % 2, 0u);
  f->SetLimitText(3);
  f->SetText("");
  f->ReplaceSel("\x82\xA0\x82\xA2");
  EXPECT_EQ(f->GetText(), "\x82\xA0");  // cut before the character that would not fit whole
}

class DicteeL06Test : public DicteeTest {
 protected:
  void SetUp() override {
    largeur = 640;
    hauteur = 480;
    bpp = 8;
    config.jeu = "L06";
    DicteeTest::SetUp();
    std::vector<gfx::Img> images(5);
    const char* noms[] = {"palette", "palacc", "palchoix", "palbande", "palphon"};
    for (size_t i = 0; i < 5; ++i)
      gfx::AnyDecoder::Read(images[i], testsupport::DossierBin() + "/" + noms[i]);
    ASSERT_TRUE(CreerPalette(images.data(), 5));
  }
  void TearDown() override {
    TablePalettes::Instance().SupprimerGlobale();
    DicteeTest::TearDown();
  }
};

TEST_F(DicteeL06Test, MarkOnTheSmallSet) {
  CType5* p = Dictee({"Bonjour Marie", "un deux"}, "abc");
  ASSERT_NE(p, nullptr);
  Suivante(p);
  Taper(p, "Bonjour Marie");
  Taper(p, "un dx");
  p->OnCheckDictation();
  bureau.desk->ProcessPending();
  ASSERT_TRUE(p->GetChamp()->GetMark().has_value());
  EXPECT_EQ(*p->GetChamp()->GetMark(), 4u);
  Photo("L06_dictation_mark");
}

}  // namespace
}  // namespace ecrantest
