#pragma once
// `CourseIndex`: one course file (`cours.zq`) in memory, and the builder of the name of every media
// file of the course.
//
// Model. A course is a dialogue graph: questions 1..Q (at most 63), the locutions 1..L of the whole
// course in file order (at most 511), and messages 1..M (at most 255). The locutions of question q
// are a consecutive run; answer-end marks cut the run into answers, and a mark names the question
// that follows its answer. Every number is 1-based; 0 means none or out of range, and every reader
// answers 0, false, "" or -1 for numbers out of range instead of failing.
//
// Life. The object is empty after construction and after a failed load, holds a whole course after
// `Charger`, or a header only after `LireEntete`. It is reused: `SetChemin` then `Charger` load
// another course into the same object. Loading never trusts the file: sizes, counts and tables are
// checked against each other, and a file that does not add up leaves an empty course.
//
// Media. Names of sounds, pictures, videos and the like are built from the course folder and
// question, answer and locution numbers; a lazy scan of the course folder (`VerifierMedias`) finds
// the naming style, the audio extension and which pictures and videos exist. Names come back as
// real paths on disk when the file exists (the folder's names may differ in case from what the
// course says), else as spelled; "" means there is no such file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A font request for the course texts, in the manner of a logical font description; the text
// layer turns it into a real face.
struct PoliceCours {
  int hauteur = 0;
  int charset = 0;
  bool gras = false;
  bool souligne = false;
  bool italique = false;
  int pitchEtFamille = 0;  // bits 4-11 of the request flags
  bool trueType = true;
  std::string face;        // empty: any face of the character set
};

// height, charset, flags: bit 0 bold, bit 1 underlined, bit 2 italic, bits 4-11 pitch and family.
PoliceCours CreerPoliceCharset(int hauteur, int charset, unsigned flags);

// Eight characters: three letters then five digits (a course folder's name).
bool IsNomCours(const std::string& texte);

class CourseIndex {
 public:
  static constexpr int kVersionBibliotheque = 10;

  explicit CourseIndex(int version = kVersionBibliotheque);
  ~CourseIndex();
  CourseIndex(const CourseIndex&) = delete;
  CourseIndex& operator=(const CourseIndex&) = delete;

  // --- File, identity, header ---
  void SetChemin(const std::string& chemin);
  const std::string& GetChemin() const { return m_chemin; }
  // Loads the whole file; the number of bytes read, 0 on any failure (the course is then empty).
  // A file that another program holds (it writes it under an exclusive lock) fails as a sharing
  // failure, which `IsEchecPartage` tells apart from a damaged or missing file.
  size_t Charger();
  // Whether the last Charger failed because the file was held (worth trying again soon).
  bool IsEchecPartage() const { return m_bEchecPartage; }
  // Loads a course file image already in memory (the path stays as set); as Charger.
  size_t ChargerDonnees(const uint8_t* donnees, size_t taille);
  // Reads only the header of `chemin`; no tables are loaded and the question count reads 0.
  bool LireEntete(const std::string& chemin);
  void Reinitialiser(bool garderConteneurs = false);

  std::string GetIdentifiant();
  const std::string& GetDossierCours() const { return m_dossier; }
  char GetLecteur() const { return m_lecteur; }

  const std::string& GetTitreCourt() const { return m_titreCourt; }
  const std::string& GetTitreLong() const { return m_titreLong; }
  int GetLangue() const { return m_entete[12]; }
  int GetCharset() const;
  int GetNiveau() const;
  int GetNumeroCours() const;
  int GetVersion() const;
  int GetNbQuestionsEntete() const;  // Q as the header says
  int GetNbLocutionsTotal() const;   // L
  int GetNbMessages() const;         // M
  uint32_t GetDate1() const;
  uint32_t GetDate2() const;
  uint32_t GetChecksum() const;
  uint32_t GetMediasA() const;
  uint32_t GetMediasB() const;
  const uint8_t* GetEntete() const { return m_entete; }
  bool IsNouveau() const;
  bool HasMinutage() const;

  // The question count the dialogue uses: the question limit when set (never above the header's
  // count), else the header's count.
  int GetNbQuestions() const;
  void SetLimiteQuestions(uint16_t limite) { m_limiteQuestions = limite; }
  uint16_t GetLimiteQuestions() const { return m_limiteQuestions; }
  // 1 up to 779 pixels of screen width, 2 up to 999, else 3.
  int GetClasseEcran() const { return m_classeEcran; }
  void SetClasseEcran(int classe) { m_classeEcran = classe; }
  static int ClasseEcranPourLargeur(int largeur);

  // --- Fonts ---
  const PoliceCours* CreerPolice(int hauteur, unsigned flags);
  PoliceCours NouvellePolice(int hauteur, int charset, unsigned flags) const;
  const PoliceCours* GetPolice() const { return m_police.get(); }

  // --- Counts ---
  int GetNbLocutions(int q) const;
  int GetNbReponses(int q) const;
  int GetNbLocutionsReponse(int q, int n) const;
  int GetNbReponsesMax() const;
  int GetNbLocutionsReponseMax(int q) const;

  // --- Texts ---
  std::string GetTexteQuestion(int q) const;
  std::string GetTexteLocution(int l) const;
  std::string GetTexteLocutionReponse(int q, int n, int k) const;
  std::string GetTexteLocutionQuestion(int q, int i) const;
  std::string GetTexteMessageIndex(int m) const;
  std::string GetTexteMessage(int q, int n) const;
  std::string GetTexteMessageLocutionQuestion(int q, int i) const;

  // --- Numbering ---
  bool GetPositionLocution(int l, int* question, int* reponse = nullptr, int* locution = nullptr) const;
  bool GetPositionMessage(int m, int* question, int* reponse = nullptr, int* locution = nullptr) const;
  int GetIndexLocution(int q, int n, int k) const;
  int GetIndexLocutionQuestion(int q, int i) const;
  // 0-based index of question q's first locution; the element after the last question is L.
  int GetPremiereLocution(int q) const;

  // --- Links and marks ---
  int GetQuestionSuivante(int q, int n) const;
  int GetQuestionPrecedente(int q) const;
  int GetMarqueFin(int l) const;
  int GetMarqueFinLocutionQuestion(int q, int i) const;

  // --- Messages ---
  bool ExisteMessage(int q, int n) const;
  bool ExisteMessageLocutionQuestion(int q, int i) const;
  bool ExisteMessageLocution(int l) const;
  int GetNumeroMessage(int l) const;

  // --- Values the system keeps for the recognition engine without giving them a meaning ---
  int GetAttributQuestion(int q) const;   // second per-question attribute
  int GetAttribut1Question(int q) const;  // first per-question attribute
  int GetAttributLocution(int l) const;
  int GetAttributMessage(int m) const;
  int GetValeurLocution(int l) const;     // the per-locution 16-bit number
  bool GetDrapeauQuestion(int q) const;   // the further per-question media-table flag
  // Locution numbers (1-based) of the distinct locution texts, in text order.
  const std::vector<int>& GetLocutionsDistinctes() const { return m_distinctes; }

  // --- Words ---
  int DecouperMots(int l, std::vector<std::string>* mots = nullptr, std::vector<int>* positions = nullptr) const;
  int GetNbMotsMinutes(int l) const;  // words of l in the timing table
  int GetDebutMot(int largeur, int l, int w) const;
  int GetDureeMot(int largeur, int l, int w) const;
  // Raw timing values of word w of locution l (0-based w); false without timing or out of range.
  bool GetMinutageMot(int l, int w, uint16_t* debut, uint8_t* duree) const;
  int GetMotAuTemps(int l, long position, long longueur, std::string* mot = nullptr, long* debut = nullptr,
                    long* fin = nullptr, int* indexMot = nullptr) const;

  // --- Media (the availability scan and every file name) ---
  bool VerifierMedias(bool forcer = false);
  int GetStyle() const;       // naming style of locution sounds: 0 unknown, 1, 2
  int GetExtension() const;   // 0 unknown, 1 AUD, 2 WAV, 3 BM1
  int GetTypeReco() const;    // 0 none, 1 vocabulary files, 2 ASR.RES, 3 ASR32.RES
  static std::string GetNomExtension(int index);
  bool HasVideo(int q) const;
  bool HasImage(int q, int taille) const;  // taille: 0 "_320", 1 plain, 2 "_512"

  std::string GetFichierQuestion(int q);
  std::string GetFichierReponse(int q, int n);
  std::string GetFichierLocution(int q, int n, int k);
  std::string GetFichierLocutionIndex(int l);
  std::string GetFichierVideo(int q);
  std::string GetFichierImage(int q, int classeEcran = 0);
  bool ExisteImage(int q);
  std::string GetFichierExercices();
  std::string GetFichierAide();
  std::string GetFichierReconnaissance(int type = 0);
  std::string GetFichierVocabulaire(int q, int n, int k, int type = 0);
  std::string GetFichierVocabulaireIndex(int l, int type = 0);

 private:
  struct Groupe {
    int premier = 0;   // 0-based locution index
    int nombre = 0;
    bool marque = false;
  };

  bool Decoder(const uint8_t* fichier, size_t taille);
  bool Deballer(const uint8_t* index, size_t tailleIndex, const uint8_t* chaines, size_t tailleChaines, int version);
  void LireTitres();
  void ConstruireDerivees();
  bool QuestionValide(int q) const { return q >= 1 && q <= GetNbQuestionsEntete() && q <= int(m_nbLocQ.size()); }
  bool LocutionValide(int l) const { return l >= 1 && l <= int(m_textesL.size()); }
  // Group n (1-based) of question q's run, the trailing group without a mark included.
  bool GetGroupe(int q, int n, Groupe* g) const;
  std::vector<Groupe> Groupes(int q) const;

  uint32_t Mot(size_t offset) const;
  void SetMot(size_t offset, uint32_t v);
  void SetMediasA(uint32_t v) { SetMot(60, v); }
  void SetMediasB(uint32_t v) { SetMot(64, v); }
  void SetStyle(int style);
  void SetExtension(int ext);
  void SetTypeReco(int type);
  std::string Chemin(const std::string& relatif) const;
  bool Existe(const std::string& relatif) const;
  std::string SiExiste(const std::string& relatif) const;
  std::string NomLocution(int q, int n, int k, int style, int ext) const;
  std::string NomImage(int q, int taille) const;

  uint8_t m_entete[256] = {};
  std::string m_chemin;
  bool m_bEchecPartage = false;
  char m_lecteur = 0;
  std::string m_dossier;
  std::string m_titreCourt;
  std::string m_titreLong;
  std::string m_identifiant;

  std::vector<std::string> m_textesQ, m_textesL, m_textesM;
  std::vector<uint8_t> m_nbLocQ;      // per question
  std::vector<uint8_t> m_marques;     // per locution
  std::vector<uint8_t> m_attrQ1, m_attrQ2;
  std::vector<uint8_t> m_attrL, m_attrM;
  std::vector<uint8_t> m_messageL;    // per locution: 0-based message number, 255 none
  std::vector<uint16_t> m_valeurL;
  std::vector<uint8_t> m_medias[5];   // per question, in the order of coursefmt::TableMedia
  std::vector<uint16_t> m_debutMot;   // per word of the course
  std::vector<uint8_t> m_dureeMot;
  std::vector<int> m_premierMot;      // per locution, plus one element for the end
  std::vector<int> m_premiere;        // Q + 1 running sums
  std::vector<int> m_distinctes;

  uint16_t m_limiteQuestions = 0;
  int m_classeEcran = 1;
  std::unique_ptr<PoliceCours> m_police;
};
