#pragma once
// `CVueOptions`, the screen "Opt": the learner's settings on two tabs, the dialogue page and the
// exercises page. The screen keeps a working copy of the settings that the pages show and change;
// every change is written at once, and again when the screen is left.
//
// Cancel really cancels: the stored values of every key the screen writes are kept aside when it
// opens and put back by the cancel command (nothing else is written), with the playback volume of
// that moment (only while the mixer adaptation is on: with it off the machine's mixer is never
// touched here). A write after a change stores only what changed since the last write.
#include <functional>

#include "screens/fonts/Police.h"
#include "screens/tabs/VueAOnglet.h"
#include "shell/options/ReglagesOptions.h"

class CPreferences;

class CVueOptions : public CVueAOnglet {
  VLS_DECLARE_DYNCREATE(CVueOptions)
 public:
  static constexpr const char* kNom = "Opt";
  static constexpr int kOngletDialogue = 10386, kOngletExercices = 10387;
  static constexpr unsigned kValider = 10365, kAnnuler = 10366, kRetour = 3811;
  static constexpr unsigned kTitre = 10557;

  CVueOptions();

  bool IsKeptInHistory() override { return false; }
  std::string GetTitre() override;
  bool Activer() override;
  bool Desactiver() override;
  void SetContexte(CContexte* contexte) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  // Escape cancels and Return validates, as the screen's two buttons; once either has asked to
  // leave, further keys (a held key repeats) change nothing.
  bool PreTranslateMessage(ui::MSG* msg) override;
  // The tabs' captions: their texts in the rectangles kLegende + id of the skin.
  void PostCharger(CStorage& stockage) override;
  static constexpr int kLegende = 20000;
  static constexpr int kPoliceLegende = 6;

  // Writes what changed in the working copy since the last write.
  void EnregistrerReglages();
  void OnValider();
  void OnAnnuler();

  ReglagesOptions& GetReglages() { return m_reglages; }
  const ReglagesOptions& GetInstantane() const { return m_instantane; }
  bool IsEcritureEnSortant() const { return m_bEcrireEnSortant; }

  // The settings the screen works on (the process-wide ones unless set) and the playback volume
  // setter (the process-wide mixer unless set); tests install their own.
  static void SetPreferences(CPreferences* prefs);
  static CPreferences& Preferences();
  static void SetVolumeMixer(std::function<void(int)> volume);

 private:
  ReglagesOptions m_reglages;
  ReglagesOptions m_instantane;
  ReglagesOptions m_ecrit;  // the copy as last written (or loaded)
  ValeursStockees m_stockees;
  bool m_bEcrireEnSortant = false;
  bool m_bSortieDemandee = false;
  CPolice m_policeOnglets;
};
