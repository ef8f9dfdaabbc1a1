#pragma once
// CSound: one sound of the course as the program plays and analyses it, a wave file (".wav") or
// compressed speech (".snf": MPEG Layer III frames without a header, 24000 Hz mono).
//
// Model: the format is read when the object is made; a playback range (ms) and a speed factor
// (15/22 to 1) are kept; the bytes of the range are loaded only to play them or to compute the
// curves, decoded to 16-bit mono PCM (8-bit and stereo files are converted), slowed down by `TS`
// below normal speed, and handed to the one global player (`CSoundPlayer`). The PCM lives from
// loading to the end of playing (or of the curve computation). With a model voiced part (a
// learner's take), ranges, positions and curves are lined up with the model's voiced part.
// User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSound {
 public:
  // State flags.
  static constexpr uint32_t kValide = 1u << 0;
  static constexpr uint32_t kFormatConnu = 1u << 4;
  static constexpr uint32_t kCharge = 1u << 8;
  static constexpr uint32_t kJoue = 1u << 12;
  static constexpr uint32_t kPause = 1u << 16;
  static constexpr uint32_t kErreur = 1u << 28;

  explicit CSound(const std::string& fichier);
  virtual ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  std::string GetNomFichier() const { return fichier_; }
  // Plays the range at the speed; waiting, returns at the end. True when it started (waiting: when
  // it ended normally); false, with nothing playing, when the sound is unusable, its data does not
  // load or no device opens.
  bool Jouer(bool attendre);
  // Stops whatever the global player plays; false when nothing was playing.
  bool Arreter();
  // Pauses or resumes the player's current sound; false when nothing plays or the device refuses.
  bool Pause();
  // Speed step 0 (15/22) to 7 (normal); steps outside are held to that range.
  bool SetVitesse(int step);
  bool SetFacteurVitesse(float facteur);
  // Range in ms; a negative end is the end of the sound. Refused while data is loaded.
  bool SetPlage(long from, long to);
  bool SetPlageRelative(float from, float to);
  // Playback position in ms of the sound's own time line.
  long GetPosition() const;
  // Fills the requested byte curves (amplitude and pitch) over `length` columns scaled to `height`;
  // true when the last requested curve was made.
  bool GetCourbes(uint8_t* energie, uint8_t* hauteur, int length, uint8_t fill, int height);
  // Writes the loaded PCM as a wave file; false unless the format is known and data is loaded.
  bool EcrireWav(const std::string& fichier) const;
  // Diagnostic text of the format into `buffer` of `length` bytes.
  void GetDescription(char* buffer, int length) const;

  // State, as the screens read it.
  uint32_t GetEtat() const { return etat_; }
  bool IsJoue() const { return (etat_ & kJoue) != 0; }
  bool IsPause() const { return (etat_ & kPause) != 0; }
  // Usable: made, format known, no error.
  bool IsValide() const { return (etat_ & (kValide | kFormatConnu | kErreur)) == (kValide | kFormatConnu); }
  bool IsErreur() const { return (etat_ & kErreur) != 0; }
  long GetDuree() const { return duree_; }
  long GetPlageDebut() const { return plageDebut_; }
  long GetPlageFin() const { return plageFin_; }
  float GetFacteurVitesse() const { return facteur_; }
  int GetDebutVoise() const { return debutVoise_; }
  int GetFinVoise() const { return finVoise_; }
  // The voiced part of a model sound (ten-thousandths of its length); an end of 0 means no model.
  void SetModeleVoise(int debut, int fin) {
    modeleDebut_ = debut;
    modeleFin_ = fin;
  }
  int GetModeleDebut() const { return modeleDebut_; }
  int GetModeleFin() const { return modeleFin_; }
  uint32_t GetTailleFichier() const { return tailleFichier_; }
  uint32_t GetLongueurDonnees() const { return longueurDonnees_; }
  uint32_t GetOffsetDonnees() const { return offsetDonnees_; }
  uint32_t GetLongueurEntete() const { return longueurEntete_; }
  const std::vector<uint8_t>& GetFormatFichier() const { return formatFichier_; }
  const std::vector<uint8_t>& GetFormatJeu() const { return formatJeu_; }
  int GetEchantillonsParSeconde() const;
  // The loaded PCM (16-bit mono at the play rate); empty while not loaded.
  const std::vector<int16_t>& GetDonnees() const { return pcm_; }

  // Loading and freeing the range's PCM (the player and the curves use them).
  bool ChargerDonnees();
  void LibererDonnees();

 protected:
  friend class CSoundPlayer;
  void SetEtat(uint32_t flags, bool on) { etat_ = on ? (etat_ | flags) : (etat_ & ~flags); }

 private:
  void LireFormat();
  bool LireWave();
  bool EstCompresse() const;
  bool Modele() const { return modeleFin_ != 0; }

  std::string fichier_;
  uint32_t etat_ = 0;
  uint32_t tailleFichier_ = 0;
  uint32_t longueurEntete_ = 0;
  uint32_t longueurDonnees_ = 0;
  uint32_t offsetDonnees_ = 0;
  int32_t duree_ = 0;
  float debitFichier_ = 0;
  std::vector<uint8_t> formatFichier_;
  std::vector<uint8_t> formatJeu_;
  std::vector<int16_t> pcm_;
  int debutVoise_ = 0;
  int finVoise_ = 0;
  int modeleDebut_ = 0;
  int modeleFin_ = 0;
  float facteur_ = 1.0f;
  int32_t plageDebut_ = 0;
  int32_t plageFin_ = 0;
};

// The sound library: started once by the application before any sound is made.
bool InitialiserSon();
bool TerminerSon();
// Whether compressed speech can be decoded (InitialiserSon succeeded in starting the decoder).
bool IsDecodeurSon();
// Replaces a final dot and three-letter extension by ".wav", else ".snf", whichever exists;
// false (name unchanged) when neither does.
bool ChercherFichierSon(std::string& fichier);
