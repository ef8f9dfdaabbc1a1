#pragma once
// The two pages of the options screen, drawn from the screen's skin "Opt" (sub-storages "OptDl"
// and "OptRe"): light-weight check boxes, sliders and a push button bound to the skin's sprite
// buttons, each showing one member of the screen's working copy. Dependent controls are enabled
// and disabled as their master changes; every mouse release reads the controls back and has the
// screen write the settings. The dialogue page also measures the microphone's input level (15
// readings, 200 ms apart) and draws it as a bar over the layout rectangle of the measure button.
//
// An administrator locks the pages with PRO/IsFixOptions: the controls that change settings are
// then disabled (on the dialogue page all but the volume and the video format).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "screens/controls/Controls.h"
#include "screens/draw/Teintes.h"
#include "screens/elements/CtrlSprite.h"
#include "screens/vue/VueSprite.h"

class CVueOptions;
struct ReglagesOptions;

class CPageOptions : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CPageOptions)
 public:
  static constexpr const char* kSkin = "Opt";
  static constexpr int kBoutonMesure = 10360;
  static constexpr int kTimerMesure = 50;
  static constexpr int kPeriodeMesure = 200;
  static constexpr int kLecturesMesure = 15;
  static constexpr int kNiveauMin = 150, kNiveauMax = 32300;
  static constexpr gfx::Color kCouleurLegende = teinte::Palette(teinte::kTexte);
  static constexpr gfx::Color kCouleurLegendeGrise = teinte::Palette(teinte::kGris);
  static constexpr int kPoliceValeur = 6;  // the captions' font
  static constexpr unsigned kTexteSansMicro = 5108;
  static constexpr int kPoliceSansMicro = 0;
  static constexpr gfx::Color kCouleurSansMicro = teinte::Palette(teinte::kFauxTexte);

  CPageOptions();
  explicit CPageOptions(const char* nom);
  ~CPageOptions() override;

  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Arreter() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void PreCharger(CStorage& stockage) override;
  // Copies the controls into the working copy.
  virtual void Lire() {}

  ControlList& GetControles() { return m_controles; }
  CCheckButton* Case(int id) const;
  CSlideButton* Glissiere(int id) const;
  CPushButton* Poussoir(int id) const;
  bool IsMesureEnCours() const { return m_nTimerNiveau != 0; }
  int GetNiveau() const { return m_nNiveau; }
  int GetLectures() const { return m_nLectures; }
  const gfx::Rect& GetRectMesure() const { return m_rectMesure; }
  // A measurement asked for found no microphone: the meter's place says so.
  bool IsSansMicro() const { return m_bSansMicro; }
  gfx::Rect RectSansMicro() const;
  // The bar's width over a meter `largeur` pixels wide for `niveau`, and its colour.
  static int LargeurBarre(int niveau, int largeur);
  static gfx::Color CouleurBarre(int niveau);
  // Where a slider's value is written: beside the right end of its track.
  static gfx::Rect RectValeur(const CSlideButton& s);

  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 protected:
  void OnTimer(ui::UINT id) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  virtual void OnChar(int id) { (void)id; }

  // The working copy of the options screen, a page's own when it stands alone (tests, tools).
  ReglagesOptions& Reglages();
  bool IsVerrouille();
  void DemarrerMesure();
  void ArreterMesure();
  void LireRectMesure();
  // Control makers: each bound to the skin's button of the same id (a missing button gives a
  // disabled control that changes nothing).
  CCheckButton* AjouterCase(int id, bool coche);
  CSlideButton* AjouterGlissiere(int id, int piste, int minimum, int maximum, int valeur, bool libre);
  CPushButton* AjouterPoussoir(int id);
  void Activer(int id, bool actif);
  bool Coche(int id) const;
  // Ticks `id` and clears the others of `groupe`.
  void SeulCoche(std::initializer_list<int> groupe, int id);

  CVueOptions* m_pOptions = nullptr;
  ControlList m_controles;

 private:
  int m_nTimerNiveau = 0;
  std::string m_strSkin = kSkin;
  gfx::Rect m_rectMesure;
  int m_nNiveau = 0;
  int m_nLectures = 0;
  bool m_bSansMicro = false;
  CPageCtrlSprite m_adaptateur{this};
  std::unique_ptr<ReglagesOptions> m_pPropres;
  // The sliders' values as numbers: drawn after the page, redrawn when a value or state changes.
  void DessinerValeurs(const gfx::Rect* r);
  void RafraichirValeurs();
  std::map<int, std::pair<int, bool>> m_valeurs;  // slider id -> value and state shown
};

// "OptDl": volume, feedback sounds, voice speed, video format, recognition and voice curves.
class CPageDialPro : public CPageOptions {
  VLS_DECLARE_DYNCREATE(CPageDialPro)
 public:
  static constexpr int kVolume = 10384, kSons = 11184, kVoixLente = 11185, kVitesse = 10377;
  static constexpr int kAvi = 10340, kMpeg = 10341, kReco = 10356, kTonalite = 10290, kAcceptation = 10354;
  static constexpr int kCourbe1 = 10380, kCourbe2 = 10381, kCourbe3 = 10382;
  static constexpr int kPisteVolume = 10332, kPisteVitesse = 10333, kPisteAcceptation = 10334;

  CPageDialPro();
  bool Demarrer() override;
  void Lire() override;
  // Whether an MPEG video device is listed; the machine's device list unless a test sets one.
  static void SetDetecteurMpeg(std::function<bool()> detecteur);
  static bool IsMpegDisponible();

 protected:
  void OnChar(int id) override;
};

// "OptRe": identification and the exercise settings.
class CPageExercices : public CPageOptions {
  VLS_DECLARE_DYNCREATE(CPageExercices)
 public:
  static constexpr int kIdentification = 11184, kImageMot = 10294, kImages2 = 10297, kImages3 = 10298, kImages4 = 10299;
  static constexpr int kDicteeNon = 10335, kDicteeOui = 10336, kMinutes = 10357, kFacteur = 10353, kQcm = 10342;
  static constexpr int kFausses1 = 10345, kFausses2 = 10346, kFausses3 = 10347, kFausses4 = 10348;
  static constexpr int kPisteFacteur = 10331;

  CPageExercices();
  bool Demarrer() override;
  void Lire() override;

 protected:
  void OnChar(int id) override;
};
