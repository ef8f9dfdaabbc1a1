// The trainer's phonetic video (kind 5): the film that shows how the exercise's sound is made,
// beside the curves, with its explanation in the learner's language. A click on the film enters the
// video mode (the cycle pauses, the explanation takes the attempts list's place, the film plays
// and starts again a second after its end); a further click on it plays it again in slow motion
// or back at normal speed; a click elsewhere on the screen leaves the mode and the cycle goes on.
#include <cstdio>
#include <fstream>

#include "content/video/EntreeVideo.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/files/FileUtils.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "platform/ui/Desktop.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "trainer/pron/EntraineDlg.h"
#include "trainer/pron/Services.h"
#include "speech/reco/RecoAl.h"

namespace {

constexpr ui::UINT kIdTextePhonetique = 1190;
constexpr int kPoliceTextePhonetique = 1;
constexpr gfx::Color kCadreMode = gfx::RGB(208, 32, 32);
constexpr gfx::Color kCadreSurvol = gfx::RGB(254, 206, 40);
constexpr gfx::Color kCadreRepos = gfx::RGB(129, 122, 110);

// The display set's width, as the screens draw for it.
bool Grand() {
  BaseConfig* c = ConfigEcran();
  return (c ? c->GetLargeurEcran() : TheConfiguration().GetLargeurEcran()) >= 1024;
}

gfx::Color CouleurVideo(gfx::Color c) {
  return TablePalettes::Instance().globale ? gfx::PALETTERGB(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c))
                                           : c;
}

// The number after the first '%' of an exercise rule, up to a blank or the end; 0 when none.
int NumeroVideoRegle(const std::string& regle) {
  const size_t p = regle.find('%');
  if (p == std::string::npos) return 0;
  int n = 0;
  for (size_t i = p + 1; i < regle.size() && regle[i] >= '0' && regle[i] <= '9' && n < 100000; ++i)
    n = n * 10 + (regle[i] - '0');
  return n;
}

std::string Format(const char* modele, const std::string& dossier, int numero) {
  char nom[64];
  std::snprintf(nom, sizeof nom, modele, numero);
  return dossier + nom;
}

// The explanation text: its lines trimmed, joined with line breaks; empty when it cannot be read.
std::string LireTextePhonetique(const std::string& fichier) {
  try {
    std::ifstream in(base::ResolvePath(fichier), std::ios::binary);
    if (!in) return {};
    std::string texte, ligne;
    while (std::getline(in, ligne)) {
      ligne = base::Trim(ligne);
      if (!texte.empty()) texte += "\r\n";
      texte += ligne;
    }
    return base::Trim(texte);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

void CEntraineDlg::TrouverVideo() {
  m_nVideo = 0;
  m_strVideo.clear();
  m_bVideoDispo = false;
  CourseIndex* c = CoursPronon();
  if (m_nGenre != kMotExercice || !c) return;
  m_nVideo = NumeroVideoRegle(CENFReader::LireChaine(FichierExercice(), m_place.GetNumeroExercice(), "Type10", "RULE"));
  if (m_nVideo <= 0 || m_nVideo > 999) {
    m_nVideo = 0;
    return;
  }
  // Displays of 8 bits or fewer take the film made for their palette first.
  const std::string dossier = c->GetDossierCours();
  const std::string palette = Format("Phonetic\\L%03d.avi", dossier, m_nVideo);
  const std::string couleurs = Format("Phonetic\\%03d.avi", dossier, m_nVideo);
  const bool petit = ProfondeurEcran() < 9;
  m_strVideo = petit ? palette : couleurs;
  if (!FichierExiste(m_strVideo)) m_strVideo = petit ? couleurs : palette;
  m_bVideoDispo = FichierExiste(m_strVideo);
  if (!m_bVideoDispo) m_strVideo.clear();
}

int CEntraineDlg::LargeurCadreVideo() const { return Grand() ? 6 : 4; }

// The film takes a strip at the right of the text area's width, beside the two panes, from the
// model pane's top down to the take pane's bottom, in a panel of its own (the skin's sprite
// 1139): the panes end a panel's margin before it, so that the film covers none of them nor the
// item's text.
void CEntraineDlg::PlacerVideo() {
  m_rectVideo = {};
  if (!m_bVideoDispo || m_rectTexte.IsEmpty() || m_rectPrise.IsEmpty() || m_rectModele.IsEmpty()) return;
  const int bande = Grand() ? 236 + 16 : 148 + 8;
  const int droite = m_rectTexte.right;
  const int gauche = droite - bande;
  const int retrait = Grand() ? 24 : 15;  // the panes' panels end short of the film's
  if (gauche - retrait <= m_rectTexte.left + 40 || m_rectPrise.bottom <= m_rectModele.top) return;  // no room
  m_rectModele.right = std::min(m_rectModele.right, gauche - retrait);
  m_rectPrise.right = std::min(m_rectPrise.right, gauche - retrait);
  const int marge = Grand() ? 7 : 4;
  m_rectVideo = {gauche + marge, m_rectModele.top + marge, droite - marge, m_rectPrise.bottom - marge};
}

void CEntraineDlg::AppliquerPaletteVideo() {
  // Palette displays show the film's pictures through the program's palette.
  if (!m_pVideo || !m_pVideo->GetFenetreVideo() || ProfondeurEcran() > 8) return;
  if (const gfx::Palette* palette = TablePalettes::Instance().globale.get())
    if (ui::Desktop* d = ui::Desktop::Current()) d->RealizePalette(*palette);
}

void CEntraineDlg::OuvrirVideo() {
  if (!m_bVideoDispo || m_rectVideo.IsEmpty()) return;
  // The explanation goes where the attempts list and its headings are while the film is on.
  if (m_nVideo > 0 && !m_pTextePhonetique) {
    CourseIndex* c = CoursPronon();
    const std::string langue = ThePreferences().GetStudentLang();
    char nom[64];
    std::snprintf(nom, sizeof nom, "Phonetic\\%03d.%s", m_nVideo, langue.c_str());
    const std::string texte = c && !langue.empty() ? LireTextePhonetique(c->GetDossierCours() + nom) : std::string();
    if (!texte.empty()) {
      gfx::Rect r = m_rectListe;
      if (CFenTexte* f = GetFenTexte(kFenTexte1)) r.top = std::min(r.top, f->GetRectInParent().top);
      r.bottom -= Grand() ? 16 : 8;
      if (r.bottom > r.top) {
        m_pTextePhonetique =
            GetListeFenTexte().CreerFenTexte(r, kIdTextePhonetique, this, kPoliceTextePhonetique, 0, 0, 0, 1);
        if (m_pTextePhonetique) {
          m_pTextePhonetique->SetCouleurs(CouleurVideo(gfx::RGB(0, 0, 0)), CouleurVideo(gfx::RGB(255, 255, 255)));
          m_pTextePhonetique->SetTexte(texte, nullptr, 0, true, nullptr, false);
          // Hidden for real, so that it takes none of the list's clicks.
          m_pTextePhonetique->SetVisible(false);
          m_pTextePhonetique->ShowWindow(ui::SW_HIDE);
        }
      }
    }
  }
  if (!m_pVideo) {
    std::string base = m_strVideo;
    const size_t point = base.rfind('.');
    if (point != std::string::npos) base.resize(point);
    bool avi = false;
    ChooseVideoFile(base, &avi);
    if (!FichierExiste(base)) base = m_strVideo;
    auto lecteur = std::make_unique<CXMMci>();
    lecteur->SetFenetre(this);
    if (lecteur->Ouvrir(base.c_str(), m_rectVideo) != kErreurVideoAucune) {
      // A film that cannot be shown leaves the trainer without it.
      m_bVideoDispo = false;
      return;
    }
    m_pVideo = std::move(lecteur);
  }
  m_pVideo->Placer(m_rectVideo, true);
  m_pVideo->Arreter(0);
}

void CEntraineDlg::FermerVideo() {
  EndHookMouseAndKeyboard();
  KillTimer(kTimerVideo);
  if (m_pVideo) m_pVideo->Fermer();
  m_pVideo.reset();
  m_bModeVideo = false;
}

gfx::Color CEntraineDlg::GetCouleurCadreVideo() const {
  if (m_bModeVideo) return kCadreMode;
  return m_bSurvol ? kCadreSurvol : kCadreRepos;
}

void CEntraineDlg::InvaliderCadreVideo() {
  if (m_rectVideo.IsEmpty()) return;
  const int w = LargeurCadreVideo();
  Invalider({m_rectVideo.left - w, m_rectVideo.top - w, m_rectVideo.right + w, m_rectVideo.bottom + w});
}

void CEntraineDlg::DessinerCadreVideo(const gfx::Rect& zone) {
  CDibDC* dc = GetBuffer();
  if (!dc || m_rectVideo.IsEmpty()) return;
  const int w = LargeurCadreVideo();
  const gfx::Rect cadre{m_rectVideo.left - w, m_rectVideo.top - w, m_rectVideo.right + w, m_rectVideo.bottom + w};
  if (!cadre.Intersects(zone)) return;
  const gfx::Color c = CouleurVideo(GetCouleurCadreVideo());
  dc->FillSolidRect({cadre.left, cadre.top, cadre.right, m_rectVideo.top}, c);
  dc->FillSolidRect({cadre.left, m_rectVideo.bottom, cadre.right, cadre.bottom}, c);
  dc->FillSolidRect({cadre.left, m_rectVideo.top, m_rectVideo.left, m_rectVideo.bottom}, c);
  dc->FillSolidRect({m_rectVideo.right, m_rectVideo.top, cadre.right, m_rectVideo.bottom}, c);
  // The film's own window covers the rectangle; without one (no picture yet) it stays black.
  dc->FillSolidRect(m_rectVideo, CouleurVideo(gfx::RGB(0, 0, 0)));
}

void CEntraineDlg::JouerVideo() {
  if (!m_pVideo) return;
  m_pVideo->SetVitesse(m_nVitesseVideo);
  m_pVideo->Arreter(0);
  m_pVideo->Jouer(kModeFenetre, false);
}

void CEntraineDlg::EntrerModeVideo() {
  if (!m_pVideo || m_bModeVideo) return;
  ArreterActivite();
  m_bPause = true;
  m_nActiviteSuspendue = kRien;
  if (CRecoAl* f = FrontPronon()) f->GetPave().SetEtat(CPaveReco::kInactif);
  m_bModeVideo = true;
  if (m_pTextePhonetique) {
    m_liste.ShowWindow(ui::SW_HIDE);
    if (CFenTexte* f = GetFenTexte(kFenTexte1)) f->SetVisible(false);
    if (CFenTexte* f = GetFenTexte(kFenTexte2)) f->SetVisible(false);
    m_pTextePhonetique->ShowWindow(ui::SW_SHOW);
    m_pTextePhonetique->SetVisible(true);
    Invalider(m_rectListe);
  }
  m_courbeModele.SetDesactive(true);
  m_courbePrise.SetDesactive(true);
  Invalider(m_rectModele);
  Invalider(m_rectPrise);
  MettreAJourBoutons();
  RedessinerTexte();
  m_nVitesseVideo = 0;
  JouerVideo();
  InvaliderCadreVideo();
}

void CEntraineDlg::QuitterModeVideo(bool reprendre) {
  if (!m_bModeVideo) return;
  m_bModeVideo = false;
  KillTimer(kTimerVideo);
  if (m_pVideo) {
    m_pVideo->Arreter(0);
    m_pVideo->SetVitesse(0);
  }
  if (m_pTextePhonetique) {
    m_pTextePhonetique->SetVisible(false);
    m_pTextePhonetique->ShowWindow(ui::SW_HIDE);
    m_liste.ShowWindow(ui::SW_SHOW);
    if (CFenTexte* f = GetFenTexte(kFenTexte1)) f->SetVisible(true);
    if (CFenTexte* f = GetFenTexte(kFenTexte2)) f->SetVisible(true);
    Invalider(m_rectListe);
  }
  m_courbeModele.SetDesactive(false);
  m_courbePrise.SetDesactive(false);
  Invalider(m_rectModele);
  Invalider(m_rectPrise);
  InvaliderCadreVideo();
  RedessinerTexte();
  // Only the learner's click on the screen goes on with the cycle; a pause or leaving the screen
  // stays where it is.
  if (reprendre) m_bPause = false;
  MettreAJourBoutons();
  if (reprendre) PostMessage(ui::WM_COMMAND, kCmdModele);
}

void CEntraineDlg::BasculerModeVideo() {
  if (m_bModeVideo) QuitterModeVideo(true);
  else EntrerModeVideo();
}

void CEntraineDlg::OnMessageVideo(ui::WPARAM w, ui::LPARAM l) {
  if (!m_pVideo) return;
  if (w == 1) {
    if (long(l) == m_nDernierClic) return;
    m_nDernierClic = long(l);
    if (!m_bModeVideo) {
      EntrerModeVideo();
      return;
    }
    // Another click on the film: again from the start, slower or back at normal speed.
    KillTimer(kTimerVideo);
    m_nVitesseVideo = m_nVitesseVideo == 0 ? 3 : 0;
    JouerVideo();
  } else if (w == 2) {
    const bool survol = l != 0;
    if (survol == m_bSurvol) return;
    m_bSurvol = survol;
    InvaliderCadreVideo();
  }
}
