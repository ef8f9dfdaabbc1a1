/*
 * Keeps one pointer to the current host, aimed at a built-in object from the start and again after
 * a null is installed, so GetCourseHost needs no check.
 */
#include "coursedata/course/CourseHost.h"

#include <cstdio>

namespace {

class DefaultHost final : public CourseHost {
 public:
  int LargeurEcran() override { return 640; }
  void Message(const std::string& texte) override { std::fprintf(stderr, "%s\n", texte.c_str()); }
};

DefaultHost g_default;
CourseHost* g_host = &g_default;

}  // namespace

void SetCourseHost(CourseHost* host) { g_host = host ? host : &g_default; }
CourseHost& GetCourseHost() { return *g_host; }
