#pragma once
// `CVideo`: a small window class that plays one video file in a placement window of the caller,
// stretched over it (MAIN "StretchVideo") or at its natural size centred on it, and tells its
// notification window when a notified play ends (MM_MCINOTIFY). A standalone component over the
// device player; no screen of the program makes one.
#include <memory>
#include <string>

#include "content/video/XMFilm.h"
#include "platform/ui/Window.h"

class CVideo : public ui::Window {
 public:
  enum Etat : int { kFerme = 0, kOuvert = 1, kJoueNotifie = 2, kArrete = 3 };
  // The commands the component sends to its device.
  enum Commande : int { kOpen, kClose, kStop, kWindow, kPut, kWhere, kRealize, kPlay };

  CVideo();
  ~CVideo() override;

  // True when the video is open (and bound to `placement` when one is given).
  bool Ouvrir(const std::string& chemin, ui::Window* notification, ui::Window* placement = nullptr);
  bool Jouer(bool notifier);
  // True when a notified play was stopped.
  bool Arreter();
  // Stops and closes; false when nothing was open.
  bool Fermer();
  int GetEtat() const { return m_nEtat; }
  // One command to the device; `nom` only labels it. False with GetErreurCommande() filled.
  bool EnvoyerCommande(const char* nom, Commande commande, bool notifier = false);
  const std::string& GetErreurCommande() const { return m_strErreur; }
  CXMMci* GetLecteur() { return m_pLecteur.get(); }

 private:
  int m_nEtat = kFerme;
  std::unique_ptr<CXMMci> m_pLecteur;
  ui::Window* m_pPlacement = nullptr;
  ui::Window* m_pNotification = nullptr;
  std::string m_strChemin;
  std::string m_strErreur;
};
