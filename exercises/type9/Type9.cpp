/*
 * Runs an exercise in which the learner matches one picture with its word, by click or by voice.
 * LoadExercise reads the words and shuffles them, Placer builds the windows, font and picture from
 * them, and ShowChoices repaints the rows from the shared m_nChoix, m_bVerifie and m_nReponse.
 * Clicks, button commands and accepted recognition results go through Choose, which repaints and
 * then calls OnSolution when the choice is decisive. The words must be loaded before layout, since
 * Placer divides the area by their number. Start, choice and end are recorded as tracking events,
 * and Serialize saves and restores the page.
 */
#include "exercises/type9/Type9.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/choice/ChoixMots.h"
#include "exercises/page/Graine.h"
#include "exercises/page/RecoExercice.h"
#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType9, CTypeBase, 1)

namespace {
constexpr unsigned kTexteTitre = 5022, kTexteConsigne = 3073, kTexteImageIllisible = 4747, kTexteCleManquante = 4752;
constexpr unsigned kCmdLivre = 3789;
constexpr int kTaillePolice = 22;
const gfx::Color kNoir = gfx::PALETTERGB(0, 0, 0), kMagenta = gfx::PALETTERGB(255, 0, 255),
                 kVert = gfx::PALETTERGB(0, 128, 0), kRouge = gfx::PALETTERGB(255, 0, 0);
const gfx::Color kSansFond = CTexte::kAucuneCouleur;

// Keeps the trailing separator so that a folder name can be appended directly. A bare file name
// gives an empty string, hence a relative path.
std::string Dossier(const std::string& chemin) {
  const size_t p = chemin.find_last_of("/\\");
  return p == std::string::npos ? std::string() : chemin.substr(0, p + 1);
}

// Falls back to one default configuration, built on first use, while the screen has none, so
// callers always get a valid reference.
BaseConfig& Config() {
  if (BaseConfig* c = ConfigEcran()) return *c;
  static BaseConfig defaut;
  return defaut;
}

std::string Texte(const CType9::Mot& m) { return m.commentaire.empty() ? m.mot : m.commentaire + " " + m.mot; }
}  // namespace

// Speech needs both the user's setting and an engine that accepts exercises; the list setting
// counts only once both hold.
int CType9::ModeReglages() {
  if (!ThePreferences().GetBool("MAIN", "RecoEnable", false)) return kClic;
  // Without an engine that takes exercises nothing could be heard: the words are clicked.
  IRecoExercice* reco = GetRecoExercice();
  if (!reco || !reco->IsExerciceReconnu()) return kClic;
  return ThePreferences().GetBool("EXERCISES", "ImageWordMode", true) ? kRecoListe : kRecoSansListe;
}

// The clamp also covers a missing setting: the default 0 becomes 2, and a stored 9 becomes 4.
int CType9::NbReglages() { return std::clamp(ThePreferences().GetInt("EXERCISES", "ImageWordNbActif", 0), 2, 4); }

// Mode and word count are taken from the settings once, here. LoadExercise works from these
// copies, so a later change of settings does not alter a page that already exists.
CType9::CType9() {
  m_nMode = ModeReglages();
  m_nConfigure = m_nAffiches = NbReglages();
}

std::string CType9::GetTitre() { return ChargerChaine(kTexteTitre); }

// This command stays disabled until the exercise is finished; other commands follow the base
// class.
bool CType9::IsCommandEnabled(unsigned commande) {
  if (commande == kCmdLivre && m_nReponse != kFini) return false;
  return CTypeBase::IsCommandEnabled(commande);
}

// ---- the exercise block

bool CType9::LoadExercise() {
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return false;
  m_strDossierImage = Dossier(GetFichierExercice()) + "image/";
  m_strImage = r->LireValeur("SRC", true);
  m_mots.clear();
  std::vector<Mot> gardes;
  for (int n = 1; n <= kMaxMots; ++n) {
    Mot m;
    m.mot = r->LireValeur("DEST" + std::to_string(n), true);
    // The first gap in the numbering ends the list: with DEST1, DEST2 and DEST4 filled, only the
    // first two are read.
    if (m.mot.empty()) break;
    m.commentaire = r->LireValeur("COMMENT" + std::to_string(n), true);
    m.numero = uint8_t(n);
    // A missing DIFFICULT value is read as 0, so in the recognition modes such a word is dropped
    // unless it is DEST1.
    const int difficulte = std::atoi(r->LireValeur("DIFFICULT" + std::to_string(n), true).c_str());
    // The right word always stays: without it no answer could ever succeed.
    if (m_nMode == kClic || difficulte != 0 || n == 1) gardes.push_back(std::move(m));
  }
  // A list needs the right word and one other to choose from.
  if (gardes.size() < 2 || gardes.front().numero != 1) {
    MessageInfoComplement(kTexteCleManquante, (gardes.empty() ? "DEST1" : "DEST2") + std::string(" (") +
                                                  GetFichierExercice() + ")");
    return false;
  }
  // A reload starts from an untouched exercise: no choice, nothing checked, not finished.
  m_nChoix = -1;
  m_bVerifie = false;
  m_nReponse = kRien;
  const int nb = int(gardes.size());
  // The configured count is an upper limit: with 4 configured and 3 words kept, 3 are shown. The
  // recognition test mode shows every kept word.
  m_nAffiches = ThePreferences().IsModeTestReco() ? nb : std::min(m_nConfigure, nb);
  // The right word, then shown count - 1 of the others picked at random, in random order.
  m_mots.push_back(gardes.front());
  std::vector<Mot> autres(gardes.begin() + 1, gardes.end());
  const int na = int(autres.size());
  // The seed must be set before both shuffles, as the first decides which other words appear and
  // the second where each one stands.
  base::Srand(GraineExercice());
  MelangerListe(autres);
  // With 5 words kept and 3 to show, this takes the first 2 of the 4 shuffled others. The second
  // shuffle then moves the right word away from its fixed first place.
  for (int i = 0; i < m_nAffiches - 1 && i < na; ++i) m_mots.push_back(autres[size_t(i)]);
  MelangerListe(m_mots);
  m_nAffiches = int(m_mots.size());
  m_bReco = m_nMode != kClic;
  m_nNiveau = m_nMode;
  return true;
}

// Reads the block afresh instead of using m_mots, which holds only the filtered and shuffled words
// on display. If the block cannot be opened, the summary comes back empty.
std::unique_ptr<SuiviExo> CType9::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo9>();
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return s;
  s->source = r->LireValeur("SRC", true);
  // The summary holds every word of the file, also those past the page's buttons.
  for (int n = 1; n <= kMaxCles; ++n) {
    const std::string k = std::to_string(n);
    std::string dest = r->LireValeur("DEST" + k, true);
    if (dest.empty()) break;
    s->destinations.push_back(std::move(dest));
    s->commentaires.push_back(r->LireValeur("COMMENT" + k, true));
    const std::string diff = r->LireValeur("DIFFICULT" + k, true);
    // The word and its comment are already stored at this point, so the difficulty list can be one
    // entry shorter than the other two.
    if (diff.empty()) break;
    s->difficultes.push_back(uint8_t(std::atoi(diff.c_str())));
  }
  return s;
}

// ---- layout

void CType9::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  m_rectImage = stockage.LireRectElement(kZoneImage);
  m_rectMots = stockage.LireRectElement(kZoneMots);
}

// Can run again on the same page: windows with fixed ids are removed before being created, and the
// picture is reloaded. The contents are filled in last, by ShowChoices, once the font and the line
// sizes are known.
gfx::Rect CType9::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect place = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  const choix::Tete tete = choix::PreparerLignes(this, ModeReponse() != kClic);
  // The instruction texts have consecutive ids in the order of Mode: 3073 for clicking, 3074 with
  // the list, 3075 without it.
  if (m_nReponse != kFini) SetTextFromResource(kTexteMessage, kTexteConsigne + unsigned(ModeReponse()));

  const int nb = int(m_mots.size());
  std::vector<std::string> textes;
  // The font is fitted to comment and word together, even where only the word is shown at first,
  // so the text still fits when comments appear at the end.
  for (const Mot& m : m_mots) textes.push_back(Texte(m));
  CPolice base(TheTablePolices()[9]);
  base.SetTaille(kTaillePolice, true);
  m_nHauteurLigne = choix::HauteurLigne(m_rectMots.Height(), nb);
  // The text gets the width left beside the line heads, and at least 1 so that the rectangle never
  // turns inside out.
  m_nLargeurTexte = std::max(m_rectMots.Width() - tete.taille.cx - 2, 1);
  m_policeMots = choix::PoliceAjustee(this, base, m_nLargeurTexte, m_nHauteurLigne, textes);
  // Spoken answers need no check button: the engine's answer decides.
  if (IsVocal()) SupprimerBouton(kCmdVerifier);

  // The last line has no gap below it, so one gap is added back before centring. In an area 200
  // high, 3 lines of 30 with a gap of 10 give a step of 40 and start (200 - 120 + 10) / 2 = 45
  // below the top.
  const int pas = m_nHauteurLigne + choix::kEcartLignes;
  const int y0 = m_rectMots.top + (m_rectMots.Height() - pas * nb + choix::kEcartLignes) / 2;
  const int gaucheTexte = m_rectMots.left + tete.taille.cx + 2;
  for (int i = 0; i < nb; ++i) {
    const int y = y0 + i * pas;
    choix::AjouterTete(this, tete, i, {m_rectMots.left, y + (m_nHauteurLigne - tete.taille.cy) / 2});
    m_fenetres.SupprimerId(ui::UINT(kFenMot + i));
    m_fenetres.CreerFenTexte({gaucheTexte, y, gaucheTexte + m_nLargeurTexte, y + m_nHauteurLigne},
                             ui::UINT(kFenMot + i), this, false, 0, 1, 0, 0);
  }
  // Removed in every mode, because a page laid out without the list may now be answered by clicks
  // if no microphone is found.
  m_fenetres.SupprimerId(ui::UINT(kFenEntendu));
  if (ModeReponse() == kRecoSansListe) {
    if (GetStockage().IsOpen()) {
      try {
        ChargerSprite(GetStockage(), kInvite);
      } catch (const base::FileException&) {
        // A skin without the prompt shows the picture alone.
      }
    }
    // The heard word gets a single line in the middle of the word area, over the rows that stay
    // hidden until the end.
    const int y = m_rectMots.top + (m_rectMots.Height() - m_nHauteurLigne) / 2;
    if (CFenTexte* f = m_fenetres.CreerFenTexte({gaucheTexte, y, gaucheTexte + m_nLargeurTexte, y + m_nHauteurLigne},
                                                ui::UINT(kFenEntendu), this, false, 0, 1, 0, 0))
      f->SetCouleurs(kMagenta, kSansFond);
    ShowSpokenWord(false);
  }
  UpdateControls();
  LoadPicture();
  ShowChoices();
  return place;
}

// Looks for the "E" variant when the screen has more than 8 bits of colour and falls back to "L"
// if there is none. With resolution "06" and the name "chat", it tries E06chat, then L06chat.
void CType9::LoadPicture() {
  // The old picture and its path go first, so after a failed load the path stays empty instead of
  // naming the previous picture.
  SupprimerSprite(kSpriteImage);
  m_strCheminImage.clear();
  BaseConfig& config = Config();
  const std::string res = config.GetResolution();
  std::string tag = "L";
  if (config.GetProfondeurCouleur() > 8 && !gfx::AnyDecoder::LookForFile(m_strDossierImage + "E" + res + m_strImage).empty())
    tag = "E";
  const std::string nom = m_strDossierImage + tag + res + m_strImage;
  const std::string chemin = gfx::AnyDecoder::LookForFile(nom);
  auto s = std::make_unique<CSprite>(kSpriteImage);
  try {
    // A missing file is raised as an exception to share the message below with an unreadable one;
    // the message then shows the name that was searched for.
    if (chemin.empty()) throw base::FileException(base::FileException::fileNotFound, -1, nom);
    s->ChargerFichier(chemin, true);
  } catch (const std::exception&) {
    MessageInfoComplement(kTexteImageIllisible, chemin.empty() ? nom : chemin, msgbox::MB_ICONSTOP);
    return;
  }
  // Only a picture with a colour table brings its colours; a true-colour one is drawn through the
  // screen's palette (an empty table would blacken the screen's own colours).
  const gfx::Img* img = s->GetImage();
  if (config.GetProfondeurCouleur() <= 8 && img && img->GetBitsPerPixel() <= 8 && img->GetNumOfColors() > 0)
    AppliquerPaletteSprite(s.get());
  // Until here an early return frees the sprite; from here on the page holds it and the raw
  // pointer is used only for positioning.
  CSprite* sprite = s.release();
  AjouterSprite(sprite);
  const gfx::Rect r = sprite->GetRect(false);
  // The offset turns negative for an oversized picture: 400 wide in an area of 300 starts 50 to
  // the left of it.
  const int x = m_rectImage.left + (m_rectImage.Width() - r.Width()) / 2;
  const int y = m_rectImage.top + (m_rectImage.Height() - r.Height()) / 2;
  sprite->SetPositionXY(x, y, true);
  // A picture larger than its area shows its centre.
  if (r.Width() > m_rectImage.Width() || r.Height() > m_rectImage.Height()) sprite->SetClip(m_rectImage);
  m_strCheminImage = chemin;
  Invalider(m_rectImage);
}

// While the exercise is open only the chosen word is coloured: magenta, then green or red once
// checked. At the end the right word is shown as well, green if some word had been chosen and red
// if none was. An index out of range gives black.
gfx::Color CType9::GetCouleurMot(int i) const {
  if (i < 0 || i >= int(m_mots.size())) return kNoir;
  const bool juste = m_mots[size_t(i)].numero == 1;
  if (m_nReponse == kFini) {
    if (i == m_nChoix) return juste ? kVert : kRouge;
    if (juste) return m_nChoix >= 0 ? kVert : kRouge;
    return kNoir;
  }
  if (i != m_nChoix) return kNoir;
  return m_bVerifie ? (juste ? kVert : kRouge) : kMagenta;
}

// Repaints every row from the current state, so it must be called after m_nChoix, m_bVerifie or
// m_nReponse changes.
void CType9::ShowChoices() {
  const bool fini = m_nReponse == kFini;
  for (int i = 0; i < int(m_mots.size()); ++i) {
    CFenTexte* f = GetFenTexte(ui::UINT(kFenMot + i));
    if (!f) continue;
    const Mot& m = m_mots[size_t(i)];
    f->SetCouleurs(GetCouleurMot(i), kSansFond);
    f->SetSelectionMots(ModeReponse() != kRecoSansListe);
    f->SetInteractif(ModeReponse() == kClic || fini);
    // In the recognition modes the comment is held back until the end, and the row shows the bare
    // word meanwhile.
    const bool avecCommentaire = (ModeReponse() == kClic || fini) && !m.commentaire.empty();
    f->SetTexte(avecCommentaire ? Texte(m) : m.mot, &m_policeMots,
                choix::Place(9, m_nNumero, avecCommentaire ? 1 : 0, m.numero), false, nullptr, true);
    choix::MarquerBouton(this, i, i == m_nChoix);
    if (CBoutonDeSprite* b = GetBouton(choix::kBouton0 + i)) b->SetActif(!fini);
  }
  if (ModeReponse() == kRecoSansListe) ShowSpokenWord(m_nChoix >= 0 || fini);
}

// Switches between three views in the mode without the list: the prompt while nothing is chosen,
// the heard word after a choice, and the full rows at the end. Does nothing in the other modes.
void CType9::ShowSpokenWord(bool choisi) {
  if (ModeReponse() != kRecoSansListe) return;
  const bool fini = m_nReponse == kFini;
  CFenTexte* entendu = GetFenTexte(ui::UINT(kFenEntendu));
  if (entendu) {
    const std::string t = m_nChoix >= 0 && m_nChoix < int(m_mots.size()) ? m_mots[size_t(m_nChoix)].mot : std::string();
    entendu->SetTexte(t, &m_policeMots, 0, false, nullptr, true);
  }
  CSprite* invite = GetSprite(kInvite);
  // The rows stay hidden after a wrong word, as showing them would give away the choices before
  // the exercise ends.
  const bool montrerMots = choisi && fini;
  if (choisi) {
    if (invite) invite->SetVisible(false);
    if (entendu) entendu->SetVisible(!fini);
  } else {
    if (invite) invite->SetVisible(m_nChoix < 0);
    if (entendu) entendu->SetVisible(m_nChoix >= 0);
  }
  for (int i = 0; i < int(m_mots.size()); ++i)
    if (CFenTexte* f = GetFenTexte(ui::UINT(kFenMot + i))) f->SetVisible(montrerMots);
  // The markers share one number: every one of them follows the words.
  for (CSprite* s : GetListeSprite().GetSprites())
    if (s->GetNumero() == choix::kMarqueur) s->SetVisible(montrerMots);
}

// ---- choosing

bool CType9::IsChoixJuste() const {
  // m_nChoix is a position in the shuffled list, so the right word is known by its number in the
  // file, not by its place.
  return m_nChoix >= 0 && m_nChoix < int(m_mots.size()) && m_mots[size_t(m_nChoix)].numero == 1;
}

// The new choice is painted before OnSolution is called, and m_bVerifie is cleared so that the
// colour of an earlier check does not carry over to it.
void CType9::Choose(int i) {
  if (m_nReponse == kFini || i < 0 || i >= int(m_mots.size())) return;
  if (GetState() == esMontre) SetState(esCommence);
  m_nChoix = i;
  m_bVerifie = false;
  m_nReponse = kChoisi;
  ShowChoices();
  // A click decides; a wrong spoken word leaves the learner another take.
  if (ModeReponse() == kClic || IsChoixJuste()) OnSolution();
}

// The message carries the clicked window as a pointer; it is only compared with the page's own
// word windows to find the index. The message still goes on to the base class afterwards.
ui::LRESULT CType9::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_FENTEXTE_CLIC && ModeReponse() == kClic) {
    auto* clic = reinterpret_cast<CFenTexte*>(static_cast<uintptr_t>(w));
    for (int i = 0; i < int(m_mots.size()); ++i)
      if (clic && GetFenTexte(ui::UINT(kFenMot + i)) == clic) {
        Choose(i);
        break;
      }
  }
  return CTypeBase::WindowProc(msg, w, l);
}

bool CType9::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  const int i = int(id) - kBoutonMot;
  if (i >= 0 && i < int(m_mots.size()) && ModeReponse() == kClic) {
    // A non-null cmdUi only asks whether the button is enabled; the choice is made when the
    // command itself arrives without one.
    if (cmdUi) {
      cmdUi->Enable(m_nReponse != kFini);
      return true;
    }
    Choose(i);
    return true;
  }
  return CTypeBase::OnCmdMsg(id, cmdUi);
}

// A take counts as refused until its number matches a word on display; code 0 is the only one
// whose result is looked up. A refused take goes to RefuseTake, and a listed but wrong word makes
// the page listen again. Once Choose has finished the exercise, neither happens.
void CType9::OnReco(int code) {
  if (m_nReponse == kFini) return;
  m_bRejet = true;
  if (code == 0) {
    if (GetState() == esMontre) SetState(esCommence);
    // Only a word on the screen can be the answer.
    long valeur = 0;
    if (choix::NumeroEntendu(valeur))
      for (size_t i = 0; i < m_mots.size() && m_bRejet; ++i)
        if (m_mots[i].numero == valeur) {
          // Cleared before Choose so that the flag already reads as accepted while the choice is
          // handled; it also ends the loop.
          m_bRejet = false;
          Choose(int(i));
        }
  }
  // A wrong word leaves the exercise open for another take.
  if (m_bRejet) RefuseTake(code);
  else if (m_nReponse != kFini) ListenAgain();
}

// Passes the file numbers of the displayed words, not their positions, which is why OnReco
// compares the heard value with numero.
void CType9::StartListening() {
  std::vector<uint16_t> liste;
  for (const Mot& m : m_mots) liste.push_back(m.numero);
  ListenForAnswer(&liste, 0);
}

// Records the display position, or -1 if nothing was chosen. Activer records the words in display
// order, which lets this position be traced back to a word.
void CType9::EnregistrerChoix() {
  Evt::Exo9 exo;
  exo.choix.Set(char(m_nChoix));
  EnregistrerEvenementSuivi(exo);
}

void CType9::Fin() {
  Evt::FinExo9 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

// Ends the exercise whatever the choice: a right one scores 1 and counts as succeeded, a wrong or
// missing one scores 0. m_nReponse must be kFini before ShowChoices, which uses it for the final
// colours and to reveal hidden words.
void CType9::ShowSolution() {
  StopListening();
  UnloadRecognition();
  EnregistrerChoix();
  m_fScoreBrut = 0;
  m_nReponse = kFini;
  const bool juste = IsChoixJuste();
  if (juste) m_fScoreBrut = 1;
  SetState(juste ? esReussi : esSolution);
  ShowChoices();
  Fin();
}

// Unlike ShowSolution, a wrong choice leaves the exercise open: listening goes on, the word turns
// red through m_bVerifie, and the learner may choose again. An end event is recorded in both
// cases.
void CType9::CheckAnswer() {
  EnregistrerChoix();
  m_bVerifie = true;
  m_fScoreBrut = 0;
  if (IsChoixJuste()) {
    StopListening();
    UnloadRecognition();
    m_fScoreBrut = 1;
    m_nReponse = kFini;
    SetState(esReussi);
  }
  ShowChoices();
  Fin();
}

// ---- lifecycle

bool CType9::Activer() {
  Evt::DebutExo9 debut;
  RemplirDebut(debut);
  // Records the configured mode, which may differ from the one in use when no microphone is found.
  debut.mode.Set(uint8_t(m_nMode));
  for (const Mot& m : m_mots) debut.mots.Ajouter(m.numero);
  EnregistrerEvenementSuivi(debut);
  return CTypeBase::Activer();
}

bool CType9::Desactiver() {
  UnloadRecognition();
  Fin();
  return CTypeBase::Desactiver();
}

bool CType9::Demarrer() {
  StartListening();
  return CTypeBase::Demarrer();
}

bool CType9::Arreter() {
  StopListening();
  return CTypeBase::Arreter();
}

// ---- view history

void CType9::Serialize(archive::Archive& ar) {
  // Reading must follow the writing order field by field, because the archive is a plain sequence
  // of values. Changing one side alone shifts everything after it.
  CTypeBase::Serialize(ar);
  auto rect = [&](gfx::Rect& r) {
    if (ar.IsStoring())
      ar << int32_t(r.left) << int32_t(r.top) << int32_t(r.right) << int32_t(r.bottom);
    else {
      int32_t a = 0, b = 0, c = 0, d = 0;
      ar >> a >> b >> c >> d;
      r = {a, b, c, d};
    }
  };
  if (ar.IsStoring()) {
    ar << m_nMode << m_nAffiches << m_nConfigure << m_strDossierImage << m_nCompteur;
    rect(m_rectImage);
    rect(m_rectMots);
    // The choice is stored in one byte: -1 is written as 255, and the cast through int8_t on
    // reading turns it back into -1.
    ar << int32_t(m_nHauteurLigne) << m_strImage << uint8_t(int8_t(m_nChoix)) << int32_t(m_bVerifie ? 1 : 0)
       << int32_t(m_mots.size());
    for (const Mot& m : m_mots) ar << m.commentaire << m.mot << m.numero;
    ar << m_nReponse << int32_t(NbReglages()) << int32_t(ThePreferences().GetBool("EXERCISES", "ImageWordMode", true))
       << int32_t(ThePreferences().GetBool("MAIN", "RecoEnable", false));
    return;
  }
  int32_t mode = 0, affiches = 0, configure = 0, compteur = 0, hauteur = 0, verifie = 0, nb = 0, reponse = 0;
  uint8_t choixLu = 0;
  ar >> mode >> affiches >> configure >> m_strDossierImage >> compteur;
  rect(m_rectImage);
  rect(m_rectMots);
  ar >> hauteur >> m_strImage >> choixLu >> verifie >> nb;
  // A damaged history keeps only what can be shown.
  if (nb < 0 || nb > kMaxMots) archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
  m_mots.clear();
  for (int32_t i = 0; i < nb; ++i) {
    Mot m;
    ar >> m.commentaire >> m.mot >> m.numero;
    m_mots.push_back(std::move(m));
  }
  // The three settings saved with the page are read only to move past them; the current settings
  // are queried again below.
  int32_t ignore = 0;
  ar >> reponse >> ignore >> ignore >> ignore;
  m_nAffiches = int32_t(m_mots.size());
  m_nConfigure = configure;
  m_nHauteurLigne = hauteur;
  m_nChoix = int8_t(choixLu);
  // A choice outside the restored words becomes "none", so later code can use it as an index.
  if (m_nChoix < -1 || m_nChoix >= int32_t(m_mots.size())) m_nChoix = -1;
  m_bVerifie = verifie != 0;
  m_nReponse = std::clamp(reponse, int32_t(kRien), int32_t(kFini));
  // The page keeps its saved mode, and m_nReload marks it if the settings have changed since. A
  // page saved for 3 words while 4 are now set gets 1. It gets 2 if the mode has changed to a
  // spoken one and the block's RECO value is 0.
  const int maintenant = ModeReglages();
  m_nMode = mode;
  if (NbReglages() != configure || maintenant != mode) {
    m_nReload = 1;
    if (maintenant != mode && maintenant != kClic && CENFReader::LireEntier(m_strFichier, m_nNumero, "Type9", "RECO") == 0)
      m_nReload = 2;
  }
}
