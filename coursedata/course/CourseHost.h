#pragma once
// What the course file needs from the program around it: the width of the real screen (which
// picks the picture size) and a way to tell the user about an internal error. The shell installs
// its own at start-up; until then a default answers 640 pixels and writes messages to stderr.
#include <string>

class CourseHost {
 public:
  virtual ~CourseHost() = default;
  virtual int LargeurEcran() = 0;
  // A plain message box with an OK button.
  virtual void Message(const std::string& texte) = 0;
};

// Installs `host` (nullptr restores the default). The caller keeps ownership.
void SetCourseHost(CourseHost* host);
CourseHost& GetCourseHost();
