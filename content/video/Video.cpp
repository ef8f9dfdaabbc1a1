/*
 * Plays one file through a device player, with each command passing through one dispatcher that
 * clears the last error and keeps the new one's text on failure. The state decides what is
 * allowed: a play needs a freshly opened file, and since playing leaves that state, a second play
 * needs another opening. Closing drops the player and returns to the closed state.
 */
#include "content/video/Video.h"

#include "coursedata/config/Preferences.h"
#include "coursedata/files/FileUtils.h"

CVideo::CVideo() = default;

CVideo::~CVideo() { Fermer(); }

bool CVideo::EnvoyerCommande(const char* nom, Commande commande, bool notifier) {
  (void)nom;
  m_strErreur.clear();
  // Stands as the result when a command other than open finds no player, or when the command is
  // unknown.
  int erreur = kErreurVideoFermee;
  if (commande == kOpen) {
    m_pLecteur = std::make_unique<CXMMci>();
    m_pLecteur->SetFenetre(m_pNotification ? m_pNotification : this);
    erreur = m_pLecteur->Ouvrir(m_strChemin.c_str(), {});
  } else if (m_pLecteur) {
    switch (commande) {
      case kClose:
        erreur = m_pLecteur->Fermer();
        break;
      case kStop:
        erreur = m_pLecteur->Arreter(-1);
        break;
      case kWindow:
        erreur = m_pPlacement ? m_pLecteur->SetFenetreVideo(m_pPlacement) : 0;
        break;
      case kPut:
      case kWhere:
      case kRealize:
        erreur = 0;
        break;
      case kPlay:
        m_pLecteur->SetNotification(notifier);
        erreur = m_pLecteur->Jouer(kModeFenetre, false);
        break;
      default:
        break;
    }
  }
  if (erreur != 0) {
    if (m_pLecteur) m_pLecteur->GetErreur(m_strErreur);
    // The player goes only after its error text has been read, so a failed open leaves none
    // behind.
    if (commande == kOpen) m_pLecteur.reset();
    return false;
  }
  return true;
}

bool CVideo::Ouvrir(const std::string& chemin, ui::Window* notification, ui::Window* placement) {
  // An open video is closed before the new path is tested, so a missing file leaves nothing open.
  if (m_nEtat != kFerme) {
    if (m_nEtat == kJoueNotifie) EnvoyerCommande("STOP", kStop);
    EnvoyerCommande("CLOSE", kClose);
    m_pLecteur.reset();
    m_nEtat = kFerme;
  }
  if (!FichierExiste(chemin)) return false;
  m_strChemin = chemin;
  m_pNotification = notification;
  m_pPlacement = nullptr;
  if (!EnvoyerCommande("OPEN", kOpen)) return false;
  m_nEtat = kOuvert;
  if (!placement || !placement->IsCreated()) return true;
  const bool etirer = ThePreferences().GetBool("MAIN", "StretchVideo", false);
  if (!etirer) {
    // Natural size: the placement window takes the video's size, centred where it was.
    video::Film& film = m_pLecteur->GetFilm();
    const gfx::Rect ecran = placement->GetWindowRect();
    const int w = film.Width(), h = film.Height();
    // A window 400 wide at 100 and a video 320 wide give left 140; a video 640 wide gives -20.
    gfx::Rect r{ecran.left + (ecran.Width() - w) / 2, ecran.top + (ecran.Height() - h) / 2, 0, 0};
    r.right = r.left + w;
    r.bottom = r.top + h;
    if (ui::Window* parent = placement->GetParent()) r = parent->ScreenToClient(r);
    placement->MoveWindow(r);
  }
  m_pPlacement = placement;
  return EnvoyerCommande("WINDOW", kWindow);
}

bool CVideo::Jouer(bool notifier) {
  EnvoyerCommande("REALIZE", kRealize);
  if (m_nEtat != kOuvert) return false;
  if (!EnvoyerCommande("PLAY", kPlay, notifier)) return false;
  // Only a notified play can later be stopped by Arreter.
  m_nEtat = notifier ? kJoueNotifie : kArrete;
  return true;
}

bool CVideo::Arreter() {
  if (m_nEtat != kJoueNotifie) return false;
  const bool ok = EnvoyerCommande("STOP", kStop);
  m_nEtat = kArrete;
  return ok;
}

bool CVideo::Fermer() {
  if (m_nEtat == kFerme) return false;
  if (m_nEtat == kJoueNotifie) {
    EnvoyerCommande("STOP", kStop);
    m_nEtat = kArrete;
  }
  bool ok = true;
  if (m_pLecteur) ok = EnvoyerCommande("CLOSE", kClose);
  m_pLecteur.reset();
  m_nEtat = kFerme;
  return ok;
}
