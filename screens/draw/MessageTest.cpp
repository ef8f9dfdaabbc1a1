/*
 * Both entry points pass the test-mode gate before building any text, then share one helper that
 * shows the box and returns its answer. The gate also proves that a configuration exists, which
 * the helper relies on when it reads the title.
 */
#include "screens/draw/MessageTest.h"

#include <cstring>

#include "coursedata/base/BaseConfig.h"
#include "platform/base/FileException.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "screens/draw/ConfigEcran.h"

namespace {
constexpr size_t kMaxTexte = 1024;

bool ModeTest() { return ConfigEcran() && ConfigEcran()->IsModeTest(); }

int Boite(const std::string& texte) {
  ui::Application* app = ui::Application::Get();
  std::string titre = ConfigEcran()->GetNomApplication() + " (Test)";
  return ui::MessageBox(app ? app->m_pMainWnd : nullptr, texte, titre, ui::MB_OK);
}

// The system's text for an OS error, or "" when it has none.
std::string TexteSysteme(long err) {
  if (err <= 0) return {};
  char buf[kMaxTexte];
  const char* t = strerror_r(int(err), buf, sizeof buf);
  std::string s = t ? t : "";
  // glibc answers a number it does not know with "Unknown error N" rather than null, so that
  // prefix counts as no text and MessageException falls back to what().
  if (s.rfind("Unknown error", 0) == 0) return {};
  return s.substr(0, kMaxTexte);
}
}  // namespace

int MessageTest(const std::string& texte) {
  if (!ModeTest()) return 2;
  return Boite(texte);
}

int MessageException(const std::exception& e) {
  if (!ModeTest()) return 2;
  if (auto* fe = dynamic_cast<const base::FileException*>(&e)) {
    std::string sys = TexteSysteme(fe->m_lOsError);
    if (!sys.empty()) return Boite(fe->m_strFileName + "\n" + sys);
  }
  std::string m = e.what();
  return Boite(m.substr(0, kMaxTexte));
}
