#pragma once
// The program's help service: every help request of the program comes here (AppBase::WinHelp,
// screens/app/ServiceAide.h) and is shown with the program's own windows. A topic, the contents,
// the keyword page and the help on help open the help viewer screen (`CVueAideTexte`); a context
// popup opens a small window over the current screen (`CPopupAide`).
//
// The help file is the one start-up chose (`CKestumelApp::ChoisirFichierAide`); it is read at the
// first request. A damaged file is refused with message 4748 naming it, once; its requests then
// show nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "screens/app/ServiceAide.h"
#include "shell/help/FichierAide.h"

class CPopupAide;

struct DemandeAide {
  enum Mode : uint32_t { kSujet = 0, kSommaire = 1, kMotsCles = 2 };
  Mode mode = kSommaire;
  uint32_t sujet = 0;
  bool operator==(const DemandeAide&) const = default;
};

// What the viewer screen on show answers to a new request.
class IVisionneuseAide {
 public:
  virtual ~IVisionneuseAide() = default;
  virtual void Montrer(const DemandeAide& demande) = 0;
};

class CServiceAide : public IServiceAide {
 public:
  // The command the main window answers by showing the help viewer screen.
  static constexpr unsigned kCommandeVisionneuse = 5030;
  static constexpr unsigned kTexteErreurFichier = 4748;

  // `fichier`: the help file's path, "" when the program has none.
  explicit CServiceAide(std::string fichier);
  ~CServiceAide() override;
  // The service installed (SetServiceAide) when it is one of these, else null.
  static CServiceAide* Current();

  bool Aide(uint32_t donnee, unsigned commande) override;

  // The help file, read at the first call; null when there is none or it is damaged.
  const CFichierAide* GetFichier();
  const std::string& GetChemin() const { return m_strChemin; }
  const std::string& GetErreur() const { return m_strErreur; }

  // The request the viewer shows when it opens.
  const DemandeAide& GetDemande() const { return m_demande; }
  // The viewer on show registers itself, and goes at its end.
  void SetVisionneuse(IVisionneuseAide* v) { m_pVisionneuse = v; }
  IVisionneuseAide* GetVisionneuse() const { return m_pVisionneuse; }
  // How the viewer screen is asked for; by default WM_COMMAND kCommandeVisionneuse is posted to
  // the application's main window.
  void SetOuvrirVisionneuse(std::function<void()> f) { m_ouvrir = std::move(f); }

  CPopupAide* GetPopup() const { return m_pPopup.get(); }
  void FermerPopup();

 private:
  bool Ouvrir(const DemandeAide& d);
  bool Popup(uint32_t sujet);

  std::string m_strChemin;
  std::string m_strErreur;
  CFichierAide m_fichier;
  bool m_bLu = false;
  bool m_bValide = false;
  DemandeAide m_demande;
  IVisionneuseAide* m_pVisionneuse = nullptr;
  std::function<void()> m_ouvrir;
  std::unique_ptr<CPopupAide> m_pPopup;
};
