/*
 * Answers the recognition engine's questions about a loaded course, taking the language from the
 * course index and exercise values from the text files.
 */
#include "tools/asrcheck/CourseAsrSource.h"

#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/LanguageTable.h"

unsigned CourseAsrSource::CodePage() const {
  unsigned cp = GetCodePageLangue(m_course.GetLangue());
  // A language with no code page (0) is read as 1252.
  return cp ? cp : 1252;
}

std::string CourseAsrSource::LanguageCode() const { return GetCodeLangue(m_course.GetLangue()); }

std::string CourseAsrSource::ExerciseValue(const std::string& path, int number, const std::string& sub,
                                           const std::string& key) const {
  return CENFReader::LireChaine(path, number, sub, key);
}
