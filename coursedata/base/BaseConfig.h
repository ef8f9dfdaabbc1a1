#pragma once
// What every screen asks about the display set and the installation: the size and colour depth
// of the (logical) screen, the program folder, the folder of the screen-skin files, the skin file
// of a screen, the application's title and test mode. Base class of the program's configuration.
//
// The display metrics are injected: a `BaseConfig` takes them from its constructor argument, or
// from the process's display-metrics source (SetDisplayMetricsSource; the window kit sets it, the
// default answers 640 x 480 x 8 or the value of VLS_DISPLAY "WIDTHxHEIGHTxDEPTH"). Start-up later
// replaces them by those of the chosen display set with SetTailleEcran/SetProfondeurCouleur.
// Folders end in '/'; cached texts are filled at their first use and never refreshed.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

struct DisplayMetrics {
  int largeur = 640;
  int hauteur = 480;
  int profondeur = 8;  // bits per pixel
};

// The metrics a new BaseConfig starts with. Passing an empty function restores the default.
void SetDisplayMetricsSource(std::function<DisplayMetrics()> source);
DisplayMetrics CurrentDisplayMetrics();

class BaseConfig {
 public:
  BaseConfig();
  explicit BaseConfig(const DisplayMetrics& metrics);
  virtual ~BaseConfig();
  BaseConfig(const BaseConfig&) = delete;
  BaseConfig& operator=(const BaseConfig&) = delete;

  // Folder of the running program (base::ProgramDir), ending in '/'.
  virtual std::string GetDossierProgramme();
  // Folder of the skin files: the program folder.
  virtual std::string GetDossierDonnees();
  virtual int GetLargeurEcran();
  virtual int GetHauteurEcran();
  virtual uint8_t GetProfondeurCouleur();
  // "06" when the width is exactly 640, else "10".
  virtual std::string GetResolution();
  // Data folder, 'L' below 16 bits or 'E', the resolution tag, `nomBase`, ".ECE": "L06Dial.ECE".
  virtual std::string GetFichierEcran(const std::string& nomBase);
  // The program's title: the program file's name without folder and extension.
  virtual std::string GetNomApplication();
  virtual bool IsModeTest();

  std::pair<int, int> GetTailleEcran();

  // Start-up: answer for the chosen display set from now on.
  void SetTailleEcran(int largeur, int hauteur);
  void SetProfondeurCouleur(int profondeur);

 protected:
  std::string m_strDossierProgramme;
  std::string m_strDossierDonnees;
  int m_nLargeurEcran;
  int m_nHauteurEcran;
  int m_nProfondeurCouleur;
  std::string m_strNomApplication;
  bool m_bModeTest = false;
};
