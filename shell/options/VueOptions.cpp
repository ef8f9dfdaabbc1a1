/*
 * Runs the options screen around three copies of the settings: the one the pages edit, the one
 * found on opening, and the one last written. `Activer` fills them together with the raw stored
 * keys, `EnregistrerReglages` writes the difference between the edited and the last written copy,
 * and leaving writes once more unless the screen was cancelled. Validate and cancel both end by
 * posting the return command.
 */
#include "shell/options/VueOptions.h"

#include "coursedata/config/Preferences.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/FileException.h"
#include "screens/vue/BoutonDeSprite.h"
#include "shell/options/PageOptions.h"
#include "speech/mixer/SoundMixer.h"

VLS_IMPLEMENT_SERIAL(CVueOptions, CVueAOnglet, 1)

namespace {
// Borrowed, not owned: whoever installs it must keep it alive while the screen uses it. Null
// selects the process-wide preferences.
CPreferences* g_prefs = nullptr;
std::function<void(int)> g_volume;

constexpr int kGenreExercice = 5;
bool TypeExercicesPage(int type) { return type == 2 || type == 5 || type == 7 || type == 9; }
}  // namespace

void CVueOptions::SetPreferences(CPreferences* prefs) { g_prefs = prefs; }
CPreferences& CVueOptions::Preferences() { return g_prefs ? *g_prefs : ThePreferences(); }
void CVueOptions::SetVolumeMixer(std::function<void(int)> volume) { g_volume = std::move(volume); }

CVueOptions::CVueOptions() : CVueAOnglet(kNom, kOngletDialogue, kOngletExercices) {
  SetClassePage(1, VLS_RUNTIME_CLASS(CPageDialPro));
  SetClassePage(2, VLS_RUNTIME_CLASS(CPageExercices));
}

std::string CVueOptions::GetTitre() { return ChargerChaine(kTitre); }

// The raw keys and the snapshot must be taken before any write, or cancel would restore changed
// values. As `m_ecrit` starts equal to the working copy, leaving without a change writes nothing.
bool CVueOptions::Activer() {
  CVueAOnglet::Activer();
  m_stockees.Lire(Preferences());
  m_reglages.Lire(Preferences());
  m_instantane = m_reglages;
  m_ecrit = m_reglages;
  m_bEcrireEnSortant = true;
  m_bSortieDemandee = false;
  return true;
}

bool CVueOptions::Desactiver() {
  if (m_bEcrireEnSortant) EnregistrerReglages();
  return true;
}

// Clones before deleting, so passing the context already held works; null keeps the current one.
// Pages count from 1 and tabs from 0, hence the final subtraction. If the wanted page cannot be
// made, the current page and tab stay.
void CVueOptions::SetContexte(CContexte* contexte) {
  if (contexte) {
    CContexte* copie = contexte->Clone();
    delete m_pContexte;
    m_pContexte = copie;
  }
  const bool exercices = m_pContexte && m_pContexte->GetType() == kGenreExercice &&
                         TypeExercicesPage(m_pContexte->GetTypeExercice());
  const int voulue = exercices ? 2 : 1;
  CVueBase* ancienne = GetPageCourante();
  if (CreerPage(voulue) != voulue) return;
  if (ancienne && ancienne != GetPage(voulue)) ancienne->ShowWindow(ui::SW_HIDE);
  m_nOngletCourant = voulue - 1;
}

namespace {
void VolumeMixer(int v) {
  if (g_volume)
    g_volume(v);
  else
    SoundMixer::Global().SetVolume(v);
}
}  // namespace

void CVueOptions::EnregistrerReglages() {
  m_reglages.Ecrire(Preferences(), VolumeMixer, &m_ecrit);
  m_ecrit = m_reglages;
}

void CVueOptions::OnValider() {
  m_bSortieDemandee = true;
  m_bEcrireEnSortant = true;
  PosterCommande(int(kRetour));
}

// Steps depend on their order: the volume test needs `m_ecrit` before it is overwritten. It looks
// at the written copy because only a written volume reached the mixer: opened at 4 and written as
// 8, the mixer gets 4 again.
void CVueOptions::OnAnnuler() {
  m_bSortieDemandee = true;
  // The pages wrote every change already: put back what the screen found when it opened.
  m_stockees.Retablir(Preferences());
  if (m_ecrit.volume != m_instantane.volume && Preferences().GetAdaptMixer()) VolumeMixer(m_instantane.volume);
  m_reglages = m_instantane;
  m_ecrit = m_instantane;
  m_bEcrireEnSortant = false;
  PosterCommande(int(kRetour));
}

// A non-null `cmdUi` is a request for the command's state, not a click, and goes to the base
// class.
bool CVueOptions::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  if (!cmdUi && id == kValider) {
    OnValider();
    return true;
  }
  if (!cmdUi && id == kAnnuler) {
    OnAnnuler();
    return true;
  }
  return CVueAOnglet::OnCmdMsg(id, cmdUi);
}

// The key is swallowed even when leaving was already asked for, so a repeat does not reach the
// base class.
bool CVueOptions::PreTranslateMessage(ui::MSG* msg) {
  const bool echap = msg->wParam == ui::WPARAM(ui::VK_ESCAPE), entree = msg->wParam == ui::WPARAM(ui::VK_RETURN);
  if (msg->message == ui::WM_KEYDOWN && (echap || entree)) {
    if (!m_bSortieDemandee) {
      if (echap) OnAnnuler();
      else OnValider();
    }
    return true;
  }
  return CVueAOnglet::PreTranslateMessage(msg);
}

void CVueOptions::PostCharger(CStorage& stockage) {
  CVueAOnglet::PostCharger(stockage);
  // Kept in a member because the buttons receive its address.
  m_policeOnglets = TheTablePolices()[kPoliceLegende];
  for (int id = GetPremierOnglet(); id <= GetDernierOnglet(); ++id) {
    CBoutonDeSprite* b = GetBouton(id);
    if (!b) continue;
    gfx::Rect zone;
    try {
      // Tab 10386 takes its rectangle from element 30386 and its text from string 10386.
      zone = stockage.LireRectElement(kLegende + id);
    } catch (const base::FileException&) {
      continue;  // a tab without a caption place shows its picture only
    }
    b->SetTexte(zone.left, zone.top, zone.right, zone.bottom, ChargerChaine(unsigned(id)), &m_policeOnglets);
  }
}
