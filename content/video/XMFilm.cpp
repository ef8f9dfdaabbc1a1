/*
 * Drives one film engine for both players and shows its picture in a child window of the owner or
 * in a window over the whole display. Each window's timer calls into the player, which asks the
 * engine for the picture due, invalidates the window in use and, at the end of the stream, rewinds
 * or posts one notice to the owner. SetFenetre goes before Ouvrir and Placer after it, because
 * placing needs the film's own size. The last recorded error code stays in the player for
 * GetErreur.
 */
#include "content/video/XMFilm.h"

#include <algorithm>
#include <cmath>

#include "content/video/EntreeVideo.h"
#include "coursedata/config/Configuration.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Path.h"
#include "platform/ui/Desktop.h"
#include "speech/signal/TS.h"

namespace {

// A player reads this once, in its constructor, so a new factory reaches only players built
// afterwards.
video::DeviceFactory& Fabrique() {
  static video::DeviceFactory f;
  return f;
}

int ErreurDe(video::FilmError e) {
  switch (e) {
    case video::FilmError::none: return kErreurVideoAucune;
    case video::FilmError::fileNotFound: return kErreurVideoFichier;
    case video::FilmError::notAFilm: return kErreurVideoIllisible;
    case video::FilmError::noPicture: return kErreurVideoImage;
    case video::FilmError::tooLarge: return kErreurVideoTaille;
  }
  return kErreurVideoIllisible;
}

gfx::Size TailleEcran() {
  CConfiguration& c = TheConfiguration();
  return {c.GetLargeurEcran(), c.GetHauteurEcran()};
}

}  // namespace

void SetFabriquePeripheriqueVideo(video::DeviceFactory fabrique) { Fabrique() = std::move(fabrique); }

// At speed 0.9, 900 samples come back as 1000 (900 / 0.9). The cut is held to the size of the
// output, so a very short sound is not erased past its end, and the final resize fills any
// shortfall with silence. The speed must be above zero.
std::vector<int16_t> EtirerSon(const std::vector<int16_t>& son, double vitesse) {
  TS ts(1.0 / vitesse);
  std::vector<int16_t> sortie = ts.Traiter(son, true);
  // The stretch answers late by half a block and two crossfades: that much is cut, so the sound
  // stays under its pictures.
  const size_t retard = std::min(sortie.size(), size_t(ts.GetLongueurBloc() / 2 + 2 * ts.GetLongueurFondu()));
  sortie.erase(sortie.begin(), sortie.begin() + long(retard));
  // The flush blocks bring out more than the stretched length: the rest is padding.
  sortie.resize(size_t(std::llround(double(son.size()) / vitesse)), 0);
  return sortie;
}

// ---- the picture window

void CFenetreFilm::OnPaint() {
  ui::PaintDC dc(this);
  m_lecteur.Dessiner(*this, dc.Canvas());
}

void CFenetreFilm::OnTimer(ui::UINT id) {
  if (id == kTimerImage) m_lecteur.Avancer();
}

// Full-screen play gives its window the focus, so keys land here and are passed on as a signal
// instead of being acted on.
void CFenetreFilm::OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) {
  (void)vk, (void)repeat, (void)flags;
  SignalerToucheVideo();
}

// ---- the shared player

CXMFilm::CXMFilm(video::DeviceFactory peripheriques)
    : m_film(peripheriques ? std::move(peripheriques) : Fabrique()) {
  m_film.SetStretcher(&EtirerSon);
}

// Both windows hold a reference to this player and tick into it, so they are destroyed while the
// film still exists.
CXMFilm::~CXMFilm() {
  // The screens call Fermer first; a player deleted without it still lets its windows go.
  QuitterPleinEcran();
  if (m_fenetre && m_fenetre->IsCreated()) m_fenetre->DestroyWindow();
}

// Call before Ouvrir, which makes the picture window only under an owner that is already created.
// The pointer is kept raw and used again for the end notice, so the owner object must outlive the
// player or be replaced here.
int CXMFilm::SetFenetre(ui::Window* proprietaire) {
  m_pProprietaire = proprietaire;
  return 0;
}

int CXMFilm::Ouvrir(const char* chemin, const gfx::Rect& rect) {
  (void)rect;
  m_strChemin = chemin ? chemin : "";
  // Points into m_strChemin, so it holds only until that string changes.
  m_pszFichier = m_strChemin.c_str();
  // Course paths may be spelt with '\\' and in another case than on disk.
  if (!m_film.Open(base::ResolvePath(m_strChemin))) return Enregistrer(ErreurDe(m_film.Error()));
  m_bNotifie = false;
  if (!m_fenetre) m_fenetre = std::make_unique<CFenetreFilm>(*this);
  if (m_pProprietaire && m_pProprietaire->IsCreated() && !m_fenetre->IsCreated()) {
    // The window starts at the film's own size in the owner's corner; the rectangle given to
    // Ouvrir is not used, and Placer sets the real place.
    m_fenetre->Create(m_pProprietaire, {0, 0, m_film.Width(), m_film.Height()}, 0, "video");
    m_fenetre->SetTimer(CFenetreFilm::kTimerImage, CFenetreFilm::kPeriodeImage);
  }
  return Enregistrer(kErreurVideoAucune);
}

int CXMFilm::Fermer() {
  QuitterPleinEcran();
  if (m_fenetre && m_fenetre->IsCreated()) m_fenetre->DestroyWindow();
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  m_film.Close();
  return Enregistrer(kErreurVideoAucune);
}

int CXMFilm::Placer(const gfx::Rect& rect, bool fenetre) {
  (void)fenetre;
  // Kept even when no film is open, and used again by SetModeAffichage to put the picture back
  // after full screen.
  m_rect = rect;
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  const gfx::Rect r = PlacerVideo(rect, {m_film.Width(), m_film.Height()}, TailleEcran());
  if (m_fenetre && m_fenetre->IsCreated()) m_fenetre->MoveWindow(r);
  return m_nErreur;
}

void CXMFilm::GetErreur(std::string& texte) {
  texte.clear();
  // Code 0 and codes past the table give an empty text; kErreurVideoFichier (1) gives text 5094,
  // with the path on a second line.
  if (m_nErreur > 0 && m_nErreur < int(std::size(kTexteErreurVideo))) {
    texte = ChargerTexte(kTexteErreurVideo[m_nErreur]);
    if (!m_strChemin.empty()) texte += "\n" + base::NormalizeSeparators(m_strChemin);
  }
}

int CXMFilm::Jouer(int mode, bool repeter) {
  // With "wait_out", the film's sound waits a moment for the sound device (a sound ending).
  AttendreWaveOut(500, 22050, 2);
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  m_bRepeter = repeter;
  SetModeAffichage(mode);
  if (m_film.AtEnd() && repeter) m_film.Seek(0);
  // A film already running keeps its flag, so calling Jouer just to change the display mode does
  // not announce the same end twice.
  if (!m_film.IsPlaying()) m_bNotifie = false;
  m_film.Play();
  return Enregistrer(kErreurVideoAucune);
}

int CXMFilm::Suspendre() {
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  m_film.Pause();
  return kErreurVideoAucune;
}

int CXMFilm::Arreter(long position) {
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  // Going to a position also rearms the end notice; with -1 the film is paused where it is and the
  // flag is left alone.
  if (position != -1) SetPosition(uint32_t(position));
  m_film.Pause();
  return kErreurVideoAucune;
}

uint32_t CXMFilm::GetDuree() { return m_film.IsOpen() ? uint32_t(m_film.LengthMs()) : 0; }

// To the millisecond: a subtitle's or an exercise's start is a position in milliseconds, and a
// whole-second seek would start the film up to a second before it.
int CXMFilm::SetPosition(uint32_t ms) {
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  m_film.Seek(int64_t(ms));
  // After a seek the end can be reached again, and that counts as a new end to announce.
  m_bNotifie = false;
  if (ui::Window* w = GetFenetreImage()) w->Invalidate(false);
  return Enregistrer(kErreurVideoAucune);
}

uint32_t CXMFilm::GetPosition() { return m_film.IsOpen() ? uint32_t(m_film.Position()) : 0; }

bool CXMFilm::IsFinFlux() { return m_film.IsOpen() && m_film.AtEnd(); }

int CXMFilm::SetModeAffichage(int mode) {
  if (mode == kModePleinEcran) {
    ui::Desktop* d = ui::Desktop::Current();
    if (!d || !m_film.IsOpen()) return 0;
    if (!m_plein) m_plein = std::make_unique<CFenetreFilm>(*this);
    if (!m_plein->IsCreated()) {
      const gfx::Size s = d->LogicalSize();
      m_plein->SetBackgroundColor(gfx::RGB(0, 0, 0));
      m_plein->Create(&d->Root(), {0, 0, s.cx, s.cy}, 0, "video full screen");
      m_plein->SetTimer(CFenetreFilm::kTimerImage, CFenetreFilm::kPeriodeImage);
    }
    m_plein->BringWindowToTop();
    m_plein->SetFocus();
    m_plein->Invalidate(true);
    m_bPleinEcran = true;
  } else if (m_bPleinEcran) {
    QuitterPleinEcran();
    Placer(m_rect, true);
  }
  return 0;
}

void CXMFilm::QuitterPleinEcran() {
  // Cleared first, so that GetFenetreImage stops choosing the window about to go. The window
  // object itself stays and is created again at the next full-screen play.
  m_bPleinEcran = false;
  if (m_plein && m_plein->IsCreated()) m_plein->DestroyWindow();
}

bool CXMFilm::VerifierCapacites() { return m_film.IsOpen() && m_film.HasPicture(); }

ui::Window* CXMFilm::GetFenetreImage() {
  if (m_bPleinEcran && m_plein && m_plein->IsCreated()) return m_plein.get();
  if (m_fenetre && m_fenetre->IsCreated()) return m_fenetre.get();
  return nullptr;
}

// During full-screen play the timers of both windows call this; m_bNotifie keeps the second one
// from announcing the same end again.
void CXMFilm::Avancer() {
  if (!m_film.IsOpen()) return;
  if (m_film.UpdatePicture())
    if (ui::Window* w = GetFenetreImage()) w->Invalidate(false);
  if (m_film.AtEnd() && !m_bNotifie) {
    if (m_bRepeter) {
      m_film.Seek(0);
      m_film.Play();
      return;
    }
    // Set even when no message goes out, so an end is handled once. The message is queued, so the
    // owner acts on it after this tick has returned.
    m_bNotifie = true;
    if (m_bNotifier && m_pProprietaire && m_pProprietaire->IsCreated())
      m_pProprietaire->PostMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL);
  }
}

void CXMFilm::Dessiner(ui::Window& fenetre, gfx::Canvas& dc) {
  const gfx::Rect client = fenetre.GetClientRect();
  gfx::Rect dst = client;
  if (&fenetre == m_plein.get()) {
    // Full screen keeps the picture's proportions, in black bands.
    const int w = m_film.Width(), h = m_film.Height();
    if (w > 0 && h > 0) {
      // Cross products in 64 bits compare the two shapes without rounding or overflow. A 640 x 360
      // film on 1024 x 768 gives 368640 against 491520, so the width is filled: the height becomes
      // 576, from 96 to 672.
      if (int64_t(client.Width()) * h > int64_t(client.Height()) * w) {
        const int cw = int(int64_t(client.Height()) * w / h);
        dst = {(client.Width() - cw) / 2, 0, (client.Width() - cw) / 2 + cw, client.Height()};
      } else {
        const int ch = int(int64_t(client.Width()) * h / w);
        dst = {0, (client.Height() - ch) / 2, client.Width(), (client.Height() - ch) / 2 + ch};
      }
    }
    dc.FillSolidRect(client, gfx::RGB(0, 0, 0));
  }
  // The engine draws straight on the target surface, so the rectangle and the clip are moved by
  // the canvas origin; the black fill goes through the canvas and takes dst unmoved.
  const gfx::Point o = dc.GetOrigin();
  const gfx::Rect clip = dc.GetClipBox().Offset(o);
  if (!m_film.DrawPicture(dc.Target(), dst.Offset(o), clip)) dc.FillSolidRect(dst, gfx::RGB(0, 0, 0));
}

// ---- the two players

int CXMMci::SetVitesse(int classe) {
  double vitesse = 1000;
  bool son = true;
  switch (classe) {
    case 1: vitesse = 950; break;
    case 2: vitesse = 900; break;
    // A fifth of the normal speed: ten seconds of film last fifty.
    case 3: vitesse = 200, son = false; break;
    default: break;
  }
  // GetVitesse reports this figure even when no film is open, but the engine gets it only from a
  // call made after Ouvrir.
  m_dVitesse = vitesse;
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  m_film.SetSpeed(vitesse / 1000.0, son);
  return Enregistrer(kErreurVideoAucune);
}

int CXMMci::SetFenetreVideo(ui::Window* fenetre) {
  if (!fenetre || !fenetre->IsCreated()) return Enregistrer(kErreurVideoFermee);
  // The old window goes first because the same object is created again under the new parent. The
  // owner is unchanged and still receives the end notice.
  if (m_fenetre && m_fenetre->IsCreated()) m_fenetre->DestroyWindow();
  if (!m_fenetre) m_fenetre = std::make_unique<CFenetreFilm>(*this);
  m_fenetre->Create(fenetre, fenetre->GetClientRect(), 0, "video");
  m_fenetre->SetTimer(CFenetreFilm::kTimerImage, CFenetreFilm::kPeriodeImage);
  return Enregistrer(kErreurVideoAucune);
}

// The graph player has no silent slow motion: class 3 plays as recorded, with its sound.
int CXMAmovie::SetVitesse(int classe) {
  m_dTaux = classe == 1 ? 0.95 : classe == 2 ? 0.9 : 1.0;
  if (!m_film.IsOpen()) return Enregistrer(kErreurVideoFermee);
  m_film.SetSpeed(m_dTaux, true);
  return Enregistrer(kErreurVideoAucune);
}
