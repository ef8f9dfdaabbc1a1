/*
 * Runs a long job on a second thread while a modal dialog shows an animation and the busy cursor.
 * RunInWaitDialog keeps the dialog, the job's record and the exception slot on its own stack, so a
 * started worker must be joined before it returns. The two threads meet in the atomic flags: the
 * worker waits for kMontre or kBoucleFinie before running the job, then SignalerFin sets kTermine
 * and posts WM_CLOSE, which OnCancel accepts only with that flag. The picture is composed in
 * m_image from the background m_fond and the current frame, and OnPaint copies it.
 */
#include "shell/waiting/DialogueAttente.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

#include "coursedata/config/Configuration.h"
#include "coursedata/lang/ResourceStrings.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/FileException.h"
#include "platform/ui/Desktop.h"
#include "screens/dialogs/Dialogue256.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/skin/ZBmp.h"

DialogueAttente::DialogueAttente(ui::Window* parent, BaseConfig* config) : m_pParent(parent), m_pConfig(config) {}

DialogueAttente::~DialogueAttente() {
  // The timer belongs to the window, so it is stopped before DestroyWindow.
  ArreterAnimation();
  // A dialog ended otherwise than by its job (the program quitting) must not leave the busy cursor.
  if (m_bMarqueAttente) {
    m_bMarqueAttente = false;
    CurseurGlobal().FinAttente();
  }
  DestroyWindow();
  m_pPolice.reset();
}

int DialogueAttente::DoModal(ui::Window* owner) {
  if (ui::Desktop* d = ui::Desktop::Current()) {
    // Centres the template: 300 x 200 pixels on an 800 x 600 screen goes to (250, 200).
    // OnInitDialog sizes and centres the dialog again when the picture could be read.
    const gfx::Rect modele = UnitesEnPixels(0, 0, kLargeurModele, kHauteurModele);
    const gfx::Size ecran = d->LogicalSize();
    const int x = (ecran.cx - modele.Width()) / 2, y = (ecran.cy - modele.Height()) / 2;
    SetPlacement({x, y, x + modele.Width(), y + modele.Height()});
  }
  return ui::Dialog::DoModal(owner ? owner : m_pParent);
}

void DialogueAttente::SignalerFin() {
  // The flag is set before the handle is read, while OnInitDialog stores the handle before it
  // tests the flag. With either step reversed, both threads could miss each other and the dialog
  // would stay open.
  m_nDrapeaux |= kTermine;
  // Either the dialog's window is known here, or its initialisation will see the flag.
  const ui::Hwnd h = m_hwnd;
  if (ui::Desktop* d = ui::Desktop::Current(); d && h) d->Post(h, ui::WM_CLOSE);
}

void DialogueAttente::ChargerAnimation() {
  BaseConfig& config = m_pConfig ? *m_pConfig : TheConfiguration();
  m_stockage.OuvrirFichier(config.GetFichierEcran(kNomEcran), false, true);
  m_sousStockage.OuvrirSousStockage(m_stockage, kElementAnimation, false, true);
  m_element.Lire(m_sousStockage);
  m_element.SetJeu(kJeuAnimation);
  CStream flux;
  flux.Ouvrir(m_stockage, "IMAGE");
  ZBmp fond;
  fond.Lire(flux);
  m_fond = fond.GetImage();
  m_fond.SetTransparent(gfx::Img::COPAQUE);
  // m_fond stays without any frame, so that OnTimer can restore the background under the animation
  // from it.
  m_image = m_fond;
  if (AniEcr* a = m_element.GetAnimation()) {
    const gfx::Point pos = GetPositionAnimation();
    const gfx::Rect r = a->GetRectCourant().Offset(pos.x, pos.y);
    m_image.CopyBits(r.left, r.top, m_fond, r);
    a->CopierImageCourante(m_image, pos);
  }
}

bool DialogueAttente::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  m_hwnd = GetSafeHwnd();
  try {
    ChargerAnimation();
  } catch (const base::FileException& e) {
    // The load may fail halfway: both images are emptied so that the size test below finds no
    // picture. The error kept is the file name, or the exception's text when it has none.
    m_strErreur = e.m_strFileName.empty() ? std::string(e.what()) : e.m_strFileName;
    m_image.Clear();
    m_fond.Clear();
  }
  CurseurGlobal().DebutAttente();
  // Records that one FinAttente is owed; OnCancel or the destructor, whichever comes first, pays
  // it and clears the mark.
  m_bMarqueAttente = true;
  if (!m_image.IsEmpty()) {
    MoveWindow(0, 0, m_image.GetWidth(), m_image.GetHeight(), false);
    if (ui::Desktop* d = ui::Desktop::Current()) {
      const gfx::Size ecran = d->LogicalSize();
      MoveWindow((ecran.cx - m_image.GetWidth()) / 2, (ecran.cy - m_image.GetHeight()) / 2, m_image.GetWidth(),
                 m_image.GetHeight(), true);
    }
  }
  m_pPolice = std::make_unique<CPolice>(TheTablePolices()[kPoliceTexte]);
  m_pPolice->CalculerMetriques();
  m_pPolice->SetTaille(kTaillePolice, false);
  // Taken after the moves above, because the text band uses the final client width; only its top
  // and bottom are fixed.
  m_rectTexte = ScreenToClient(GetWindowRect());
  m_rectTexte.top = kHautTexte;
  m_rectTexte.bottom = kBasTexte;
  m_strTexte = ChargerChaine(kTexteAttente);
  RealiserPalette();
  m_nDrapeaux |= kInitialise;
  if (AniEcr* a = m_element.GetAnimation()) m_nTimer = SetTimer(kTimerAnimation, ui::UINT(a->GetPeriode()));
  // The job may have ended before the window existed: its close could not be posted.
  if (m_nDrapeaux & kTermine) PostMessage(ui::WM_CLOSE);
  return true;
}

void DialogueAttente::ArreterAnimation() {
  // Zero means no timer, so repeated calls do nothing.
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
}

void DialogueAttente::OnTimer(ui::UINT id) {
  if (id != kTimerAnimation) return ui::Dialog::OnTimer(id);
  AniEcr* a = m_element.GetAnimation();
  if (!a || (m_nDrapeaux & kTermine)) return ArreterAnimation();
  try {
    ++*a;
  } catch (const base::FileException&) {
    // A damaged frame ends the animation; the dialog goes on waiting.
    return ArreterAnimation();
  }
  const gfx::Point pos = GetPositionAnimation();
  // The frame's rectangle is shifted to the button's position in the picture. The background is
  // put back there before the frame is copied, and only this part is repainted.
  const gfx::Rect r = a->GetRectCourant().Offset(pos.x, pos.y);
  m_image.CopyBits(r.left, r.top, m_fond, r);
  a->CopierImageCourante(m_image, pos);
  InvalidateRect(&r, false);
}

void DialogueAttente::RealiserPalette() {
  const auto& g = TablePalettes::Instance().globale;
  ui::Desktop* d = ui::Desktop::Current();
  if (g && d && d->RealizePalette(*g) > 0) Invalidate(true);
}

void DialogueAttente::OnPaint() {
  // Releases the worker, which holds the job back until the first paint.
  m_nDrapeaux |= kMontre;
  ui::PaintDC dc(this);
  if (const auto& g = TablePalettes::Instance().globale)
    if (ui::Desktop* d = ui::Desktop::Current()) d->RealizePalette(*g);
  dc->BitBlt(0, 0, m_image.GetWidth(), m_image.GetHeight(), m_image, 0, 0, gfx::SRCCOPY);
  if (!m_pPolice || !m_pPolice->IsValide() || m_strTexte.empty()) return;
  gfx::Canvas c = dc.Canvas();
  c.IntersectClip(m_rectTexte);
  // The text is centred both ways: in a band 400 wide and 30 high, a text of 100 x 10 starts 150
  // from the left and 10 below the top.
  const int x = m_rectTexte.left + (m_rectTexte.Width() - m_pPolice->Largeur(m_strTexte)) / 2;
  const int y = m_rectTexte.top + (m_rectTexte.Height() - m_pPolice->GetHauteur()) / 2;
  m_pPolice->Dessiner(c, x, y, m_strTexte, 0, gfx::RGB(0, 0, 0));
}

void DialogueAttente::OnCancel() {
  // WM_CLOSE can come twice, from SignalerFin and from OnInitDialog; m_bFermeture lets only the
  // first end the dialog.
  if (!(m_nDrapeaux & kTermine) || m_bFermeture) return;
  m_bFermeture = true;
  ArreterAnimation();
  if (m_bMarqueAttente) {
    m_bMarqueAttente = false;
    CurseurGlobal().FinAttente();
  }
  EndDialog(ui::IDCANCEL);
}

bool DialogueAttente::OnSetCursor(ui::Window*, ui::UINT, ui::UINT) { return CurseurGlobal().SurSetCursor(); }

ui::LRESULT DialogueAttente::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == ui::WM_QUERYNEWPALETTE) {
    RealiserPalette();
    return 1;
  }
  if (msg == ui::WM_PALETTECHANGED) {
    // The message carries the window that changed the palette; answering one's own change would
    // start another round.
    if (ui::Hwnd(w) != GetSafeHwnd()) RealiserPalette();
    return 0;
  }
  return ui::Dialog::WindowProc(msg, w, l);
}

// ---- the worker

namespace {

// Below normal only: a thread may lower its own priority, not raise it.
void AppliquerPriorite(int priorite) {
  if (priorite >= THREAD_PRIORITY_NORMAL) return;
  // Priority -1 gives a nice value of 5, -2 or less gives 10. On Linux the thread id passed below
  // limits the change to this thread.
  const int nice = priorite <= THREAD_PRIORITY_LOWEST ? 10 : 5;
  ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), nice);
}

void AttenteWorker(ProgressThreadInfo* info, int priorite, std::exception_ptr* erreur) {
  AppliquerPriorite(priorite);
  // The dialog on screen first: a message of the job comes over it, not over an empty screen
  // (two seconds at most, should it never paint).
  for (int i = 0; i < 400 && !(info->dialogue->GetDrapeaux() & (DialogueAttente::kMontre | DialogueAttente::kBoucleFinie)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // An exception leaving a thread function would end the program, so it is stored for the caller
  // to raise again.
  try {
    info->resultat = info->travail(info->argument);
  } catch (const base::FileException&) {
    // swallowed, as the dialog's own file errors
  } catch (...) {
    *erreur = std::current_exception();
  }
  info->dialogue->SignalerFin();
}

}  // namespace

bool RunInWaitDialog(const TravailAttente& travail, uint32_t argument, int priorite, ui::Window* parent,
                     BaseConfig* config, int* resultat) {
  DialogueAttente dialogue(parent, config);
  ProgressThreadInfo info{&dialogue, travail, argument, 0};
  std::exception_ptr erreur;
  std::thread worker;
  try {
    worker = std::thread(AttenteWorker, &info, priorite, &erreur);
  } catch (const std::system_error&) {
    return false;
  }
  std::exception_ptr boucle;
  try {
    dialogue.DoModal();
  } catch (const base::FileException&) {
  } catch (...) {
    boucle = std::current_exception();  // raised again once the worker is done with the dialog
  }
  // Also frees a worker still waiting for a first paint that will not come.
  dialogue.MarquerBoucleFinie();
  // The dialog ends only with the job, unless its loop was cut short (the program quitting, no
  // display): the job, which may still send to windows of this thread, is waited for here.
  ui::Desktop* d = ui::Desktop::Current();
  while (!(dialogue.GetDrapeaux() & DialogueAttente::kTermine)) {
    // Messages are handled during the wait, since a job sending to a window of this thread would
    // otherwise block and never finish.
    if (d && d->IsUiThread() && !boucle) d->ProcessPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // kTermine is set before SignalerFin has posted, so the worker may still be using the dialog
  // here. After the join, its result and exception can be read.
  worker.join();
  if (parent && parent->IsCreated()) parent->UpdateWindow();
  if (resultat) *resultat = info.resultat;
  // An exception of the loop goes first; one from the job is then dropped.
  if (boucle) std::rethrow_exception(boucle);
  if (erreur) std::rethrow_exception(erreur);
  return true;
}
