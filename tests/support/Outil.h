#pragma once
// Runs one of the project's tools from the build's program folder (VLS_BIN_DIR, else the current
// folder) for the tests of its command line: what it writes on both outputs, and its exit code
// (-1 when it could not run or did not exit).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct SortieOutil {
  int code = -1;
  std::string texte;
};

// A shell command: what it writes on standard output.
inline SortieOutil LancerCommande(const std::string& commande) {
  SortieOutil s;
  FILE* p = popen(commande.c_str(), "r");
  if (!p) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.texte.append(buf, n);
  const int st = pclose(p);
  s.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return s;
}

// The folder of the build's programs.
inline std::string DossierOutils() {
  const char* bin = std::getenv("VLS_BIN_DIR");
  return bin ? bin : ".";
}

inline SortieOutil LancerOutil(const std::string& outil, const std::string& args) {
  return LancerCommande(DossierOutils() + "/" + outil + " " + args + " 2>&1");
}
