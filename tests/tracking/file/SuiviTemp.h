#pragma once
// A temporary folder for one tracking test, and a child process that runs a step as an ordinary
// user where the test runs as root (so that a read-only folder really refuses writes).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace suivitest {

namespace fs = std::filesystem;

struct Dossier {
  fs::path racine;
  explicit Dossier(const std::string& prefixe = "vls-suivi") {
    racine = fs::temp_directory_path() /
             (prefixe + "-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(racine);
    fs::create_directories(racine);
  }
  ~Dossier() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(racine, ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(racine, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(racine, ec);
  }
  std::string operator/(const std::string& rel) const { return (racine / rel).string(); }
  std::string Chemin() const { return racine.string() + "/"; }
};

inline std::string Lire(const std::string& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Ecrire(const std::string& chemin, const std::string& octets) {
  std::ofstream(chemin, std::ios::binary | std::ios::trunc) << octets;
}

// Files left in a folder besides the named ones (temporary files of a failed write, say).
inline std::vector<std::string> Contenu(const fs::path& dossier) {
  std::vector<std::string> noms;
  for (auto& e : fs::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
  std::sort(noms.begin(), noms.end());
  return noms;
}

// A program of the build (the inspection tools).
inline std::string Outil(const std::string& nom) {
  const char* bin = std::getenv("VLS_BIN_DIR");
  return std::string(bin ? bin : ".") + "/" + nom;
}

// The output (standard output and error) of a shell command; `code` receives its exit code.
inline std::string Lancer(const std::string& commande, int* code = nullptr) {
  std::string texte;
  FILE* p = popen((commande + " 2>&1").c_str(), "r");
  if (!p) return texte;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) texte.append(buf, n);
  const int st = pclose(p);
  if (code) *code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return texte;
}

// Runs `etape` in a child process and answers its exit code (its return value; 100 + signal when
// it died). As root the child first gives `arbre` to the user nobody and becomes that user.
inline int DansUnEnfant(const fs::path& arbre, const std::function<int()>& etape) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      std::error_code ec;
      ::chown(arbre.c_str(), 65534, 65534);
      for (auto it = fs::recursive_directory_iterator(arbre, ec); it != fs::recursive_directory_iterator(); ++it)
        ::chown(it->path().c_str(), 65534, 65534);
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    }
    int r = 98;
    try {
      r = etape();
    } catch (...) {
      r = 97;
    }
    ::_exit(r);
  }
  int etat = 0;
  ::waitpid(pid, &etat, 0);
  return WIFEXITED(etat) ? WEXITSTATUS(etat) : 100 + WTERMSIG(etat);
}

}  // namespace suivitest
