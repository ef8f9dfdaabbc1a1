#pragma once
// The open course as the recognition engine reads it, over a loaded `CourseIndex`; exercise values
// come from the exercise text files.
#include "coursedata/course/CourseIndex.h"
#include "platform/asr/AsrEngine.h"

class CCoursReco : public asr::IAsrCourse {
 public:
  explicit CCoursReco(CourseIndex& cours) : m_cours(cours) {}
  unsigned CodePage() const override;
  int ReplyCount(int question) const override { return m_cours.GetNbReponses(question); }
  int LocutionCount(int question, int reply) const override { return m_cours.GetNbLocutionsReponse(question, reply); }
  int LocutionIndex(int question, int reply, int locution) const override {
    return m_cours.GetIndexLocution(question, reply, locution);
  }
  std::string LocutionText(int locution) const override { return m_cours.GetTexteLocution(locution); }
  std::string ExerciseValue(const std::string& path, int number, const std::string& sub,
                            const std::string& key) const override;
  std::string CodeLangue() const;
  CourseIndex& GetCours() const { return m_cours; }

 private:
  CourseIndex& m_cours;
};
