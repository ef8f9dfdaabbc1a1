#pragma once
// A context popup of the help: a small window over the current screen that shows one topic's
// title and text, near the place asked for and kept inside the display. Any click or key closes
// it (the click is not passed on), as does a new request.
#include <string>

#include "platform/text/Rtf.h"
#include "platform/ui/Window.h"
#include "screens/fonts/Police.h"
#include "screens/richtext/TexteRiche.h"

struct SujetAide;

class CPopupAide : public ui::Window {
 public:
  static constexpr gfx::Color kFond = gfx::RGB(255, 255, 255);
  static constexpr gfx::Color kEncre = gfx::RGB(0x1b, 0x49, 0x65);
  static constexpr gfx::Color kTexte = gfx::RGB(0x14, 0x21, 0x3d);

  CPopupAide();
  ~CPopupAide() override;

  // Shows `sujet` (its title and text), or only `texteAbsent` when it is null, with its top-left
  // near display point `p`. False when the window cannot be made.
  bool Ouvrir(const SujetAide* sujet, const std::string& texteAbsent, gfx::Point p);
  void Fermer();
  bool IsOuvert() { return IsCreated(); }
  const std::string& GetTitre() const { return m_strTitre; }
  const CTexteRiche& GetTexte() const { return m_texte; }

 protected:
  void OnPaint() override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnRButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) override;
  void OnCaptureChanged(ui::Window* next) override;

 private:
  int Marge() const;

  std::string m_strTitre;
  text::RtfDocument m_doc;
  CTexteRiche m_texte;
  CPolice m_policeTitre;
  int m_nHautTexte = 0;
  bool m_bFermeture = false;
};
