#pragma once
// The program's themed modal dialogs: `CDialogue256` paints its background with the dialog
// texture, draws its own frame and embossed caption with the same texture, keeps the program's
// palette realised while in front and the program's cursor set over its frame, and hides the
// splash screen while it exists.
//
// The window kit's windows have no frame, so a dialog's window holds its frame: a caption band
// of `HauteurLegende()` pixels on top and `kBord` pixels on the other sides. Controls of the
// dialog's template are children placed in the client area inside that frame. The frame follows
// the look: an ink border, the caption band in ink with its title in white (mist and ink while
// the dialog is not the active window), a sky line under it, the body white.
//
// Templates stand in for the program's dialog resources: a size and controls in dialog units
// (x * 6 / 4 and y * 13 / 8 pixels at 640 x 480, scaled with the display set's width), registered
// by number or by name before use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CPolice;
class Texture;

struct ControleModele {
  ui::UINT id = 0;
  std::string texte;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  bool visible = true;
  bool actif = true;
};

struct ModeleDialogue {
  std::string titre;
  int cx = 0, cy = 0;  // client size, dialog units
  std::vector<ControleModele> controles;
};

void EnregistrerModele(ui::UINT id, ModeleDialogue modele);
void EnregistrerModele(const std::string& nom, ModeleDialogue modele);
// Dialog units to pixels.
gfx::Rect UnitesEnPixels(int x, int y, int cx, int cy);
// Pixels of a 640 x 480 dialog at the display set's width.
int EchelleDialogue(int pixels);
// The body font of dialogs and message boxes: the sans interface face at the look's body size.
CPolice PoliceCorpsDialogue();

// System metrics of the drawn frame.
constexpr int SM_CYCAPTION = 18;
constexpr int SM_CYDLGFRAME = 3;

class CDialogue256 : public ui::Dialog {
 public:
  static constexpr int kBord = 3;
  static constexpr int kHauteurLegende = SM_CYCAPTION + SM_CYDLGFRAME + 6;  // at 640 x 480
  static int HauteurLegende() { return EchelleDialogue(kHauteurLegende); }
  static constexpr ui::UINT SC_CLOSE = 0xF060;
  static constexpr ui::UINT SC_MOVE = 0xF010;

  CDialogue256();
  CDialogue256(ui::UINT idModele, ui::Window* parent);  // closes the splash screen
  CDialogue256(const std::string& nomModele, ui::Window* parent);
  ~CDialogue256() override;

  void SetPaletteAuPremierPlan(int flag) { m_bPalette = flag; }
  int GetPaletteFlag() const { return m_bPalette; }
  int GetEtatActivation() const { return m_nActivation; }
  // -1 when the template is unknown or the window cannot be created.
  int DoModal(ui::Window* owner = nullptr) override;

  // The client area inside the frame, in window coordinates.
  gfx::Rect GetZoneClient() const;
  gfx::Rect GetBandeLegende() const;
  // Fills `r` (window coordinates; the client area when none) with the dialog texture.
  void RemplirTexture(gfx::Canvas& dc, const gfx::Rect* r) const;
  void DessinerLegende(gfx::Canvas& dc, const gfx::Rect& r, bool actif) const;
  bool IsActive() const;

 protected:
  bool OnInitDialog() override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;
  void OnPaint() override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;
  void DessinerCadre(gfx::Canvas& dc) const;
  // What a dialog draws of its own over the texture, in the same paint: only where the texture was
  // just laid (a client device context would draw over what is already there, at every paint).
  virtual void DessinerContenu(gfx::Canvas&) {}

  int m_bPalette = 0;
  int m_nActivation = 0;
  Texture* m_pTexture = nullptr;
  const ModeleDialogue* m_pModele = nullptr;
  bool m_bDeplacement = false;
  gfx::Point m_ptPrise;
  std::vector<std::unique_ptr<ui::Window>> m_controles;
};
