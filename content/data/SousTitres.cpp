#include "content/data/SousTitres.h"

#include "platform/base/File.h"
#include "platform/base/Path.h"

namespace {

// The file read as text, in the pieces its lines are laid out for: CR LF become LF, then pieces
// of at most `n` - 1 characters, each ending at a line end when one comes first (so a long line
// goes on in the next piece), the first piece at most 29 characters.
std::vector<std::string> Morceaux(const std::string& brut) {
  std::string t;
  t.reserve(brut.size());
  for (size_t i = 0; i < brut.size(); ++i)
    if (!(brut[i] == '\r' && i + 1 < brut.size() && brut[i + 1] == '\n')) t += brut[i];
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < t.size()) {
    size_t max = out.empty() ? 29 : 259;
    size_t fin = t.find('\n', pos);
    size_t n = fin == std::string::npos ? t.size() - pos : fin - pos + 1;
    if (n > max) n = max;
    out.push_back(t.substr(pos, n));
    pos += n;
  }
  return out;
}

uint32_t LireTemps(const std::string& s) {
  // strtoul's manner: blanks, an optional sign, decimal digits; a minus negates modulo 2^32.
  size_t i = 1;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool moins = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) moins = s[i++] == '-';
  uint64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + uint64_t(s[i++] - '0');
    if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return moins ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
}

}  // namespace

bool ReadSubtitleFile(const std::string& chemin, std::vector<uint32_t>& temps, std::vector<std::string>& textes,
                      base::FileException* erreur) {
  std::string brut;
  try {
    std::string reel = base::ResolvePath(chemin);
    if (!base::FileExists(reel)) base::FileException::Throw(base::FileException::fileNotFound, chemin);
    brut = base::ReadFileText(reel);
    if (brut.empty()) base::FileException::Throw(base::FileException::endOfFile, chemin);
  } catch (const base::FileException& e) {
    if (erreur) *erreur = e;
    temps.clear();
    textes.clear();
    return false;
  }
  bool dansCue = false, ignorer = false;
  uint32_t t = 0;
  std::string texte;
  auto finir = [&] {
    if (!dansCue || ignorer) return;
    temps.push_back(t);
    textes.push_back(texte);
  };
  for (const std::string& m : Morceaux(brut)) {
    if (!m.empty() && static_cast<unsigned char>(m[0]) == 0x7F) {
      finir();
      dansCue = true;
      t = LireTemps(m);
      ignorer = t == 0xFFFFFFFFu;
      texte.clear();
    } else if (dansCue) {
      texte += m;
    }
  }
  finir();
  return true;
}
