#pragma once
// The course as the recognition engine reads it, over a loaded `CourseIndex`; exercise values come
// from the exercise text files.
#include "coursedata/course/CourseIndex.h"
#include "platform/asr/AsrEngine.h"

class CourseAsrSource : public asr::IAsrCourse {
 public:
  explicit CourseAsrSource(CourseIndex& course) : m_course(course) {}
  unsigned CodePage() const override;
  int ReplyCount(int question) const override { return m_course.GetNbReponses(question); }
  int LocutionCount(int question, int reply) const override { return m_course.GetNbLocutionsReponse(question, reply); }
  int LocutionIndex(int question, int reply, int locution) const override {
    return m_course.GetIndexLocution(question, reply, locution);
  }
  std::string LocutionText(int locution) const override { return m_course.GetTexteLocution(locution); }
  std::string ExerciseValue(const std::string& path, int number, const std::string& sub,
                            const std::string& key) const override;
  // The three-letter code of the course's language.
  std::string LanguageCode() const;

 private:
  CourseIndex& m_course;
};
