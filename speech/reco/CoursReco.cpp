/*
 * Answers the recognition engine's questions about encoding, language and exercise values from the
 * course index, the language table and the exercise files.
 */
#include "speech/reco/CoursReco.h"

#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/LanguageTable.h"

unsigned CCoursReco::CodePage() const {
  unsigned cp = GetCodePageLangue(m_cours.GetLangue());
  // A code page of 0 is replaced by 1252, Western European.
  return cp ? cp : 1252;
}

std::string CCoursReco::CodeLangue() const { return GetCodeLangue(m_cours.GetLangue()); }

std::string CCoursReco::ExerciseValue(const std::string& path, int number, const std::string& sub,
                                      const std::string& key) const {
  return CENFReader::LireChaine(path, number, sub, key);
}
