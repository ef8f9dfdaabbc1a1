#include "shell/app/GardeBoucle.h"

#include <cstdio>

#include "platform/base/FileException.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Window.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/VueBase.h"
#include "shell/app/MainFrame.h"

void CGardeBoucle::Installer() {
  ui::SetGuardHook([this](ui::Hwnd h, bool peinture, std::exception_ptr e) { Traiter(h, peinture, e); });
}

void CGardeBoucle::Retirer() { ui::SetGuardHook({}); }

void CGardeBoucle::Traiter(ui::Hwnd fenetre, bool peinture, std::exception_ptr erreur) {
  // Which screen the failing window belongs to: the current one, or none (the frame, a box).
  CVueBase* ecran = m_frame.GetVueCourante();
  bool dansEcran = false;
  for (ui::Window* w = ui::Window::FromHandle(fenetre); w && ecran; w = w->GetParent())
    if (w == ecran) dansEcran = true;
  std::string fichier;
  bool fichierEnCause = false;
  try {
    std::rethrow_exception(erreur);
  } catch (const base::FileException& e) {
    fichierEnCause = true;
    fichier = e.m_strFileName;
    std::fprintf(stderr, "VLS: a handler failed on the file %s\n", fichier.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VLS: a handler failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "VLS: a handler failed\n");
  }
  // The screen cannot go on when it cannot paint itself or fails again: home takes its place
  // (unless it is home itself, which stays as it is).
  const bool recidive = dansEcran && ecran == m_pEcranEchoue;
  m_pEcranEchoue = dansEcran ? ecran : nullptr;
  const bool accueil = dansEcran && (peinture || recidive) && ecran->GetRuntimeClass() != m_frame.GetClasseAccueil();
  if (accueil) {
    m_pEcranEchoue = nullptr;
    m_frame.PostMessage(ui::WM_COMMAND, cmd::kAccueil);
  }
  // One box at a time: failures while it is shown (a timer of the screen behind it) only count.
  if (m_bEnMessage) return;
  m_bEnMessage = true;
  if (fichierEnCause)
    MessageErreurFichier(fichier);
  else
    MessageErreur(kErreurEcran);
  m_bEnMessage = false;
}
