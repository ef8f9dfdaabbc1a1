#pragma once
// The course title control: an element of every screen's back buffer (the main window owns one
// and hands it to each new screen) that shows, in the title band of the screen's skin, the
// current course's title, the screen's own title and a banner for the course's language. Its
// layout comes from the skin file "Titre" of the display set: the rectangles 2050 (the course
// title alone, centred), 2051 (the course title beside a screen title) and 2052 (the screen
// title), and per language code a sub-storage holding the banner, sprite 2053.
//
// The element makes its three text windows in the screen at every placing and fills them at the
// next drawing; a screen without a course title (the home screen) shows nothing.
#include <memory>
#include <string>

#include "screens/textwin/FenTexte.h"
#include "screens/vue/BufferView.h"

class CSprite;

class CTitreVue : public CInterfaceControle {
 public:
  static constexpr const char* kNom = "Titre";
  static constexpr ui::UINT kCoursSeul = 2050;
  static constexpr ui::UINT kCours = 2051;
  static constexpr ui::UINT kEcran = 2052;
  static constexpr int kBanniere = 2053;
  // Both titles in the sans faces at the band's 14 points: the course's (it is written in the
  // course's language) and the interface's.
  static constexpr int kPoliceCours = 13;
  static constexpr int kPoliceEcran = 6;
  static constexpr int kPointsTitre = 14;
  static constexpr gfx::Color kBlanc = 0x2FFFFFFu;
  static constexpr gfx::Color kSansFond = 0xFF000000u;

  CTitreVue();
  ~CTitreVue() override;
  CTitreVue(const CTitreVue&) = delete;
  CTitreVue& operator=(const CTitreVue&) = delete;

  void Dessiner(const gfx::Rect& r) override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;

  // The language code whose banner the next placing loads ("" keeps the banner there is).
  void SetBanniere(const std::string& code) { m_strBanniere = code; }

  const std::string& GetBanniere() const { return m_strBanniere; }
  CSprite* GetSpriteBanniere() const { return m_pBanniere.get(); }
  CFenTexte* GetFenetre(ui::UINT id) const;
  const std::string& GetTitreCoursAffiche() const { return m_strCoursAffiche; }
  const std::string& GetTitreEcranAffiche() const { return m_strEcranAffiche; }

 private:
  void ChargerBanniere(const CStorage& fichier);
  void CreerFenetres(CStorage& fichier);
  // Gives the window its text when it changed, and redraws the background under it.
  void Remplir(ui::UINT id, const std::string& texte, int police);

  CListeFenTexte m_fenetres;
  std::unique_ptr<CSprite> m_pBanniere;
  std::string m_strBanniere;
  std::string m_strCoursAffiche;
  std::string m_strEcranAffiche;
};
