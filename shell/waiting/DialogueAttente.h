#pragma once
// The waiting dialog: a small modal window with an animation and a waiting text, shown while a
// long job runs on a worker thread (`RunInWaitDialog`). Neither Enter nor Escape nor WM_CLOSE
// closes it before the job has ended; the worker's end closes it.
//
// Its look is the skin file "Att" of the display set: the stream "IMAGE" is the background and
// the button description "1751" carries the animation in its image set 2. A skin that cannot be
// read leaves the dialog at its template size without picture (the error is kept): the job runs
// and the dialog still closes when it ends.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "coursedata/storage/CStorage.h"
#include "platform/gfx/Img.h"
#include "platform/ui/Dialog.h"
#include "screens/fonts/Police.h"
#include "screens/skin/BtnEcr.h"

class BaseConfig;

constexpr ui::UINT IDD_ATTENTE = 126;

class DialogueAttente : public ui::Dialog {
 public:
  static constexpr ui::UINT kTimerAnimation = 1;
  static constexpr const char* kNomEcran = "Att";
  static constexpr const char* kElementAnimation = "1751";
  static constexpr int kJeuAnimation = 2;
  static constexpr unsigned kTexteAttente = 11181;
  static constexpr int kHautTexte = 280, kBasTexte = 310;
  static constexpr int kPoliceTexte = 2;
  static constexpr int kTaillePolice = 8;
  // Template 126: 187 x 94 dialog units, centred.
  static constexpr int kLargeurModele = 187, kHauteurModele = 94;
  // kMontre: painted once; kBoucleFinie: its modal loop is over (or never ran).
  enum Drapeaux : unsigned { kInitialise = 1, kTermine = 2, kMontre = 4, kBoucleFinie = 8 };

  // `config`: the display set whose "Att" skin is shown (null: TheConfiguration()).
  explicit DialogueAttente(ui::Window* parent = nullptr, BaseConfig* config = nullptr);
  ~DialogueAttente() override;

  int DoModal(ui::Window* owner = nullptr) override;

  // Any thread: the job has ended; asks the dialog to close (at once once it exists, else as
  // soon as it has been initialised).
  void SignalerFin();
  unsigned GetDrapeaux() const { return m_nDrapeaux; }
  void MarquerBoucleFinie() { m_nDrapeaux |= kBoucleFinie; }

  const gfx::Img& GetImage() const { return m_image; }
  AniEcr* GetAnimation() { return m_element.GetAnimation(); }
  gfx::Point GetPositionAnimation() const { return {m_element.GetX(), m_element.GetY()}; }
  ui::UINT GetTimer() const { return m_nTimer; }
  const gfx::Rect& GetRectTexte() const { return m_rectTexte; }
  const std::string& GetTexte() const { return m_strTexte; }
  const CPolice* GetPolice() const { return m_pPolice.get(); }
  bool IsMarqueAttente() const { return m_bMarqueAttente; }
  // The file exception's name when the skin could not be read, else empty.
  const std::string& GetErreurSkin() const { return m_strErreur; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void OnClose() override { OnCancel(); }
  void OnPaint() override;
  void OnTimer(ui::UINT id) override;
  bool OnEraseBkgnd(gfx::Canvas&) override { return true; }
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 private:
  void ChargerAnimation();
  void ArreterAnimation();
  void RealiserPalette();

  ui::Window* m_pParent;
  BaseConfig* m_pConfig;
  gfx::Img m_image;
  gfx::Img m_fond;
  BtnEcr m_element;
  CStorage m_stockage;
  CStorage m_sousStockage;
  gfx::Rect m_rectTexte;
  std::string m_strTexte;
  ui::UINT m_nTimer = 0;
  std::atomic<unsigned> m_nDrapeaux{0};
  std::atomic<ui::Hwnd> m_hwnd{0};
  std::unique_ptr<CPolice> m_pPolice;
  bool m_bMarqueAttente = false;
  bool m_bFermeture = false;
  std::string m_strErreur;
};

// The job of a waiting dialog: one 32-bit argument, an integer result.
using TravailAttente = std::function<int(uint32_t)>;

// What the worker needs, on the caller's stack.
struct ProgressThreadInfo {
  DialogueAttente* dialogue = nullptr;
  TravailAttente travail;
  uint32_t argument = 0;
  int resultat = 0;
};

// Thread priorities as the callers name them.
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;

// Runs `travail(argument)` on a worker while the waiting dialog turns; returns once the job has
// ended and the dialog has closed (true), or false when the worker could not be started (no
// dialog shown). A priority below normal lowers the worker's; higher ones are not granted.
// A file error of the job or the dialog is swallowed; any other exception of the job is raised
// again here, after the dialog has closed. `resultat`, when given, receives the job's result.
bool RunInWaitDialog(const TravailAttente& travail, uint32_t argument, int priorite, ui::Window* parent,
                     BaseConfig* config = nullptr, int* resultat = nullptr);
