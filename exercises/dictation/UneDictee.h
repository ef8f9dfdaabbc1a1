#pragma once
// One sentence of a dictation: where its sound comes from, the texts accepted as its answer, and
// the learner's progress on it; and the comparison that tells whether a typed text is right and,
// when it is not, where its first error lies.
//
// Two comparisons: strict (the exact bytes) and by words (without regard to case, punctuation or
// spacing; accents still count). Positions always point into the text as the learner typed it.
// Texts are byte strings in the course's code page; in a double-byte code page a two-byte
// character is never taken for a separator nor lower-cased.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"

class CSound;
class CourseIndex;

// Trims white space (blank, tab, CR, LF, VT, FF) at both ends; when a line feed is left inside,
// every CR LF pair becomes one blank. Answers the number of characters removed at the start.
int32_t NormaliseText(std::string& texte);
// -1 when equal; else the first differing byte, or the shorter length when one is a prefix.
int32_t CompareStrict(const std::string& reponse, const std::string& tape);
// The word-by-word comparison: -1 when the words match, else the position in `tape` of the first
// error (see the .cpp for the exact rule).
int32_t CompareWords(const std::string& reponse, const std::string& tape, unsigned codePage = 1252);
// Lower case by the rules of the code page (Windows-1252 letters for 1252, through Unicode for the
// other single-byte pages, ASCII only in double-byte pages); the length never changes.
std::string MinusculesPage(const std::string& texte, unsigned codePage);

class CUneDictee : public archive::Object {
  VLS_DECLARE_SERIAL(CUneDictee)
 public:
  // Where course-form sentences find the open course (the application installs it; null: none).
  using FournisseurCours = std::function<CourseIndex*()>;
  static void SetFournisseurCours(FournisseurCours f);

  CUneDictee();
  ~CUneDictee() override;
  CUneDictee(const CUneDictee&) = delete;
  CUneDictee& operator=(const CUneDictee&) = delete;

  // Resolves the sound of the PART value and reads the answers of subsection `sousSection` of
  // section `numero` in `fichierExercice`; false when the value gives nothing.
  bool Load(const std::string& partie, const std::string& fichierExercice, const std::string& sousSection,
            int numero);
  // The same with the course given.
  bool Load(const std::string& partie, const std::string& fichierExercice, const std::string& sousSection,
            int numero, CourseIndex* cours);
  // Plays the sound without waiting (made at the first play).
  void Play();
  // -1 on a match, else the position of the first error in `texte`.
  int32_t Check(const std::string& texte, bool strict, bool compter);
  std::string GetTyped() const { return m_strTape; }
  std::string GetAnswer() const;

  void Serialize(archive::Archive& ar) override;

  // What the page reads directly.
  int32_t m_nEchecs = 0;     // counted comparisons that did not match
  int32_t m_nReussi = 0;     // 1 once a comparison matched
  const CSound* GetSon() const { return m_pSon.get(); }
  bool IsSonJoue() const;

  const std::vector<std::string>& GetReponses() const { return m_reponses; }
  int32_t GetMeilleur() const { return m_nMeilleur; }
  const std::string& GetCheminSon() const { return m_strCheminSon; }
  // The code page of the texts (the course's; 1252 until a course says otherwise).
  unsigned GetCodePage() const { return m_nCodePage; }
  void SetCodePage(unsigned cp) { m_nCodePage = cp; }

 private:
  void AjouterReponse(std::string texte);

  std::string m_strTape;
  std::vector<std::string> m_reponses;
  int32_t m_nMeilleur = 0;
  std::unique_ptr<CSound> m_pSon;
  std::string m_strCheminSon;
  unsigned m_nCodePage = 1252;
};
