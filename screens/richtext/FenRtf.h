#pragma once
// A read-only rich-text box: a child window of a back-buffered screen that shows a rich text
// (platform/text/Rtf.h) laid out by `CTexteRiche` on a background colour, with a margin of
// two pixels. When the text is taller than the box, the mouse wheel and Page Up / Page Down /
// Home / End scroll it and a thin bar at the right edge shows which part is seen.
#include <string>

#include "platform/text/Rtf.h"
#include "screens/draw/FenFille.h"
#include "screens/richtext/TexteRiche.h"

class CFenRtf : public CFenFille {
 public:
  static constexpr int kMarge = 2;
  static constexpr int kLargeurBarre = 3;

  // Reads and lays out a rich text; false (the box emptied, `erreur` set) when it is damaged.
  bool SetRtf(std::string_view rtf, std::string* erreur = nullptr);
  bool ChargerFichier(const std::string& chemin, std::string* erreur = nullptr);
  void Vider();
  void SetFond(gfx::Color fond) { m_fond = fond; }
  // Scrolls by `dy` pixels (held to the text); true when the view moved.
  bool Defiler(int dy);
  int GetDefilement() const { return m_nDefilement; }
  int GetDefilementMax() const;
  const CTexteRiche& GetTexte() const { return m_texte; }
  const text::RtfDocument& GetDocument() const { return m_doc; }

  bool Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image) override;
  void DeplacerRect(int gauche, int haut, int droite, int bas) override;

 protected:
  bool OnMouseWheel(ui::UINT flags, int delta, gfx::Point p) override;
  void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) override;
  // The box is read-only: a press is the screen's, as if the box were not there.
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;

 private:
  void Recomposer();

  text::RtfDocument m_doc;
  CTexteRiche m_texte;
  int m_nDefilement = 0;
  gfx::Color m_fond = gfx::RGB(255, 255, 255);
};
