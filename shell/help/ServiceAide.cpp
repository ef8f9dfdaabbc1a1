/*
 * Turns a help command and its number into either a page of the viewer or a context popup. Aide
 * first makes sure the file has been read, then sends the command to Ouvrir or Popup, and both
 * close the previous popup before anything else. Ouvrir hands the request to a registered viewer,
 * or stores it and asks for the viewer screen, which fetches it when it activates.
 */
#include "shell/help/ServiceAide.h"

#include <cstdio>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/ui/Desktop.h"
#include "screens/app/AppBase.h"
#include "screens/msgbox/Information.h"
#include "shell/cmdline/Trace.h"
#include "shell/help/PopupAide.h"

namespace {
constexpr unsigned kTexteSansAide = 5192;
}

CServiceAide::CServiceAide(std::string fichier) : m_strChemin(std::move(fichier)) {}

CServiceAide::~CServiceAide() {
  // Uninstalls itself only if it is still the installed service, so that a successor stays in
  // place.
  if (GetServiceAide() == this) SetServiceAide(nullptr);
}

CServiceAide* CServiceAide::Current() { return dynamic_cast<CServiceAide*>(GetServiceAide()); }

const CFichierAide* CServiceAide::GetFichier() {
  if (!m_bLu && !m_strChemin.empty()) {
    // Set before the outcome is known: a refused file is neither read nor reported again, and
    // later calls return null through m_bValide.
    m_bLu = true;
    m_bValide = m_fichier.Charger(m_strChemin, &m_strErreur);
    if (!m_bValide) {
      std::fprintf(stderr, "VLS: help file %s refused: %s\n", m_strChemin.c_str(), m_strErreur.c_str());
      MessageErreurFichier(m_strChemin);
    }
  }
  return m_bValide ? &m_fichier : nullptr;
}

bool CServiceAide::Aide(uint32_t donnee, unsigned commande) {
  if (!GetFichier()) return false;
  switch (commande) {
    case HELP_CONTEXT: return Ouvrir({DemandeAide::kSujet, donnee});
    case HELP_CONTEXTPOPUP: return Popup(donnee);
    case HELP_CONTENTS: return Ouvrir({DemandeAide::kSommaire, 0});
    case HELP_KEY: return Ouvrir({DemandeAide::kMotsCles, 0});
    case HELP_HELPONHELP: {
      const SujetAide* s = m_fichier.AideSurAide();
      return Ouvrir(s ? DemandeAide{DemandeAide::kSujet, s->numero} : DemandeAide{DemandeAide::kSommaire, 0});
    }
    default: return false;
  }
}

bool CServiceAide::Ouvrir(const DemandeAide& d) {
  FermerPopup();
  // Stored before the viewer is asked for, since the posted command is handled later and the new
  // screen reads GetDemande then.
  m_demande = d;
  if (m_pVisionneuse) {
    m_pVisionneuse->Montrer(d);
    return true;
  }
  if (m_ouvrir) {
    m_ouvrir();
    return true;
  }
  AppBase* app = GetAppBase();
  if (!app || !app->m_pMainWnd) return false;
  return app->m_pMainWnd->PostMessage(ui::WM_COMMAND, kCommandeVisionneuse);
}

bool CServiceAide::Popup(uint32_t sujet) {
  FermerPopup();
  ui::Desktop* bureau = ui::Desktop::Current();
  if (!bureau) return false;
  m_pPopup = std::make_unique<CPopupAide>();
  const gfx::Point p = bureau->GetCursorPos();
  const bool ouvert = m_pPopup->Ouvrir(m_fichier.Trouver(sujet), ChargerChaine(kTexteSansAide), {p.x - 16, p.y + 16});
  EcrireTrace("help popup: %u \"%s\"\n", unsigned(sujet), m_pPopup->GetTitre().c_str());
  return ouvert;
}

// The popup may have closed itself on a click; its object stays owned here until this call or the
// next request.
void CServiceAide::FermerPopup() {
  if (m_pPopup) m_pPopup->Fermer();
  m_pPopup.reset();
}
