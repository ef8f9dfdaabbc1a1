#pragma once
// `CGlossaire`: the glossary of the open course, read raw from the files of the course's
// "Glossary\" folder; nothing is ever written.
//
// Model. Words (".mot") carry a text in "<name>.txt", a sound range in the one recording
// "Tout.wav" (samples at 22050 Hz) and a context sentence in "Tout.ctx". Neutral forms (".sup",
// the headwords) name the word that spells them and carry a complement and a translation text.
// Links (".wrd", sorted by id) tie a place of the course (the packed word of a `CContexte`) to a
// word and a form; letters (".idx") cut the forms into the glossary index. Every record file is an
// array of fixed-size records; every offset, length and index read from them is checked before
// use, and texts come back as strings ("" when out of range or unreadable).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CContexte;

class CGlossaire {
 public:
  static constexpr int kFrequenceSon = 22050;

  struct CLienContexte {  // 8 bytes in ".wrd"
    uint32_t id = 0;
    uint16_t mot = 0;
    uint16_t forme = 0xFFFF;  // none
  };
  struct CMot {  // 28 bytes in ".mot"
    uint32_t offsetTexte = 0;
    uint16_t longueurTexte = 0;
    uint32_t debutSon = 0, finSon = 0;  // start = end: no sound
    uint16_t debutDansPhrase = 0;       // 65535ths of the sentence
    uint8_t longueurDansPhrase = 0;     // thousandths of the sentence
    uint32_t offsetContexte = 0;
    uint16_t longueurContexte = 0;      // 0: no sentence
    bool HasSon() const { return debutSon != finSon; }
  };
  struct CFormeNeutre {  // 20 bytes in ".sup"
    uint32_t offsetComplement = 0;
    uint16_t longueurComplement = 0;
    uint32_t offsetTraduction = 0;
    uint16_t longueurTraduction = 0;  // 0: no translation
    uint16_t mot = 0;                 // the word that spells the form
  };
  struct CLettre {  // 4 bytes in ".idx"
    uint16_t caractere = 0;
    uint16_t premiereForme = 0;
  };
  static constexpr size_t kTailleLien = 8, kTailleMot = 28, kTailleForme = 20, kTailleLettre = 4;

  CGlossaire();
  ~CGlossaire();
  CGlossaire(const CGlossaire&) = delete;
  CGlossaire& operator=(const CGlossaire&) = delete;

  // Loads "<dossier>Glossary\<nom>" (else the fallback name, else "Default"); true when loaded or
  // already loaded from that folder under that name.
  bool Charger(const std::string& dossier, const std::string& nom, const std::string& secours, int charset);
  int GetCharset() const { return m_charset; }
  void Vider();

  int GetMot(uint32_t id) const;
  int GetFormeNeutre(uint32_t id) const;
  int GetLettre(int forme) const;
  bool ChercherMotSonore(const CContexte* contexte, int* mot) const;
  bool ChercherFormeNeutre(const CContexte* contexte, int* forme) const;
  bool CorrespondMot(const CContexte& contexte, int mot) const;
  int ChercherTexteMot(const std::string& texte, bool exact) const;
  int ChercherTexteForme(const std::string& texte, bool exact) const;

  std::string GetTexteMot(int mot) const;
  std::string GetTexteFormeNeutre(int forme) const;
  std::string GetTraductionFormeNeutre(int forme) const;
  std::string GetComplementForme(int forme) const;
  uint32_t GetCaractereLettre(int lettre) const;
  // The context sentence of a word; "" when it has none or "Tout.ctx" cannot be read.
  std::string LireContexte(int mot) const;
  // The word's sound range in milliseconds of the recording; false without sound.
  bool GetPlageSon(int mot, uint32_t* debutMs, uint32_t* finMs) const;

  void ChargerTexte();
  void LibererTexte();
  bool IsTexteCharge() const { return m_texte != nullptr; }

  int GetNbMots() const { return int(m_mots.size()); }
  int GetNbFormes() const { return int(m_formes.size()); }
  int GetNbLettres() const { return int(m_lettres.size()); }
  int GetNbLiens() const { return int(m_liens.size()); }
  const std::vector<CMot>& GetMots() const { return m_mots; }
  const std::vector<CFormeNeutre>& GetFormes() const { return m_formes; }
  const std::vector<CLettre>& GetLettres() const { return m_lettres; }
  const std::vector<CLienContexte>& GetLiens() const { return m_liens; }
  int GetMode() const { return m_mode; }
  const std::string& GetNom() const { return m_nom; }
  const std::string& GetDossier() const { return m_dossier; }
  const std::string& GetFichierTexte() const { return m_fichierTexte; }
  const std::string& GetFichierSon() const { return m_fichierSon; }
  const std::string& GetFichierContexte() const { return m_fichierContexte; }

 private:
  // Bytes (offset, length) of the text file, from memory when loaded; "" when out of bounds.
  std::string LireTexte(uint32_t offset, uint32_t longueur) const;
  const CLienContexte* ChercherLien(uint32_t id) const;
  bool MotValide(int mot) const { return mot >= 0 && mot < int(m_mots.size()); }
  bool FormeValide(int forme) const { return forme >= 0 && forme < int(m_formes.size()); }
  std::string Normaliser(std::string s) const;

  std::vector<CLienContexte> m_liens;
  std::vector<CMot> m_mots;
  std::vector<CFormeNeutre> m_formes;
  std::vector<CLettre> m_lettres;
  std::string m_dossier, m_nom;
  int m_mode = 0;
  std::string m_fichierTexte, m_fichierSon, m_fichierContexte;
  std::unique_ptr<std::string> m_texte;
  int m_charset = 0;
};

// The one glossary of the program.
CGlossaire& GetGlossaire();
