/*
 * Makes the splash window on the user-interface thread and passes later requests to it as
 * messages, using the handle kept in m_hwnd. A failed creation leaves that handle at 0, so status
 * and close requests then return without sending anything.
 */
#include "shell/splash/SplashThread.h"

#include "platform/ui/Desktop.h"

SplashThread::SplashThread(CConfiguration* config) : m_wnd(config) {}

// The window goes with its object.
SplashThread::~SplashThread() { m_wnd.SetFermeture(); }

std::unique_ptr<SplashThread> SplashThread::Demarrer(CConfiguration* config) {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d || !d->IsUiThread()) return nullptr;
  auto s = std::make_unique<SplashThread>(config);
  s->InitInstance();
  return s;
}

bool SplashThread::InitInstance() {
  m_bDemarre = true;
  if (m_wnd.Creer()) {
    m_hwnd = m_wnd.GetSafeHwnd();
    Montrer();
  } else {
    m_bEchec = true;
    m_wnd.GetEvenementCreation().Reveiller();
  }
  return true;
}

void SplashThread::Montrer() {
  ui::Desktop* d = ui::Desktop::Current();
  if (d && d->IsUiThread()) d->UpdateWindows();
}

void SplashThread::Fermer() {
  // Permission comes before the message, because SplashWnd::OnClose ignores WM_CLOSE until this
  // flag is set.
  m_wnd.SetFermeture();
  CEvenement& creation = m_wnd.GetEvenementCreation();
  while (m_bDemarre && !m_bEchec && !creation.IsSignale()) creation.Attendre(1000, [this] { return m_bEchec.load(); });
  // Taking the handle and leaving 0 in one step means that a second call, or a late SetStatut,
  // finds no window to send to.
  const ui::Hwnd h = m_hwnd.exchange(0);
  ui::Desktop* d = ui::Desktop::Current();
  if (!h || !d) return;
  d->Send(h, ui::WM_CLOSE);
  Montrer();
}

void SplashThread::SetStatut(unsigned idTexte) {
  const ui::Hwnd h = m_hwnd;
  ui::Desktop* d = ui::Desktop::Current();
  if (!h || !d) return;
  d->Send(h, WM_SPLASH_STATUT, idTexte);
  Montrer();
}

SplashWnd* SplashThread::GetMainWnd() { return m_wnd.IsCreated() ? &m_wnd : nullptr; }
