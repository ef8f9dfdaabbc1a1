/*
 * Finds a credits file, lays it out and draws it. The constructor only settles the path; Composer
 * reads that file, cuts it into lines and records each with its font, colour and position. Jouer
 * then replays the record at any offset without changing it, so Composer must have run first for
 * anything to appear.
 */
#include "shell/home/CreditsRoll.h"

#include <algorithm>
#include <exception>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/fonts/Police.h"
#include "shell/courses/CoursLst.h"

namespace {
constexpr int kAnglaisUS = 15;
constexpr int kAnglaisGB = 14;

std::string NomFichier(const std::string& code) { return "Cred_" + code + ".txt"; }

// An empty root stays empty, which leaves a bare relative file name instead of one at the file
// system's root.
std::string AvecSeparateur(std::string racine) {
  if (!racine.empty() && racine.back() != '/' && racine.back() != '\\') racine += '/';
  return racine;
}
}  // namespace

CreditsRoll::CreditsRoll(const std::vector<const CResumeCours*>& cours, int langueInterface) {
  const std::string code = GetCodeLangue(langueInterface);
  // Only index 15 is replaced, by 14; for other languages both names are the same.
  const std::string codeGB = GetCodeLangue(langueInterface == kAnglaisUS ? kAnglaisGB : langueInterface);
  for (const CResumeCours* c : cours) {
    if (!c) continue;
    const std::string racine = AvecSeparateur(c->GetRacine());
    // Both names are tried in one root before the next, so a British file in the first root wins
    // over an American one in the second.
    for (const std::string& essai : {racine + NomFichier(code), racine + NomFichier(codeGB)})
      if (FichierExiste(essai)) {
        // The name on disk: the file is found whatever the case of its name, but read by it.
        m_strChemin = base::ResolvePath(essai);
        return;
      }
  }
  for (const CResumeCours* c : cours) {
    if (!c) continue;
    const std::string essai = AvecSeparateur(c->GetRacine()) + "Cred_ang.txt";
    if (FichierExiste(essai)) {
      m_strChemin = base::ResolvePath(essai);
      return;
    }
  }
}

std::vector<std::string> CreditsRoll::Decouper(const std::string& contenu) {
  std::vector<std::string> lignes;
  size_t debut = 0;
  // "a\r\n\nb" gives "a", "" and "b"; a final line end adds no empty line.
  while (debut < contenu.size()) {
    size_t fin = contenu.find('\n', debut);
    const bool derniere = fin == std::string::npos;
    std::string ligne = contenu.substr(debut, derniere ? std::string::npos : fin - debut);
    debut = derniere ? contenu.size() : fin + 1;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    // A line longer than the reading buffer comes as several lines.
    do {
      // The loop tests at its end so that an empty line is still recorded once. A line of 2000
      // bytes gives pieces of 1023 and 977.
      lignes.push_back(ligne.substr(0, kLongueurLigne));
      ligne.erase(0, std::min<size_t>(ligne.size(), kLongueurLigne));
    } while (!ligne.empty());
  }
  return lignes;
}

bool CreditsRoll::IsTitre(const std::string& ligne, std::string& titre) {
  // The size test keeps a lone "[" out and makes the substring length safe to compute; "[]" is a
  // heading with empty text.
  if (ligne.size() < 2 || ligne.front() != '[' || ligne.back() != ']') return false;
  titre = ligne.substr(1, ligne.size() - 2);
  return true;
}

bool CreditsRoll::Composer(int largeur, int, gfx::Canvas& reference) {
  BaseConfig* config = ConfigEcran();
  const int ecran = config ? config->GetLargeurEcran() : reference.Target().GetWidth();
  m_nHauteurLigne = ecran == 640 ? 20 : 32;
  if (m_strChemin.empty()) return false;
  m_lignes.clear();
  // Set before the reading, so an unreadable file counts as composed, with no lines.
  m_bCompose = true;
  std::string contenu;
  try {
    contenu = base::ReadFileText(m_strChemin);
  } catch (const std::exception&) {
    return true;  // read as far as it went: nothing
  }
  int n = 0;
  for (const std::string& ligne : Decouper(contenu)) {
    std::string texte = ligne;
    const bool titre = IsTitre(ligne, texte);
    const int police = titre ? kPoliceTitre : kPoliceTexte;
    // In a roll 600 wide, a text of 200 starts at x = 200; a text wider than the roll gets a
    // negative x.
    const int x = (largeur - TheTablePolices()[police].Largeur(texte)) / 2;
    // Empty lines are recorded too and take their height: at 20 pixels a line, the fourth line
    // lies at y = 60.
    m_lignes.push_back({texte, police, titre ? kCouleurTitre : kCouleurTexte, x, n * m_nHauteurLigne});
    ++n;
  }
  return true;
}

void CreditsRoll::Jouer(gfx::Canvas& dc, gfx::Point origine) const {
  for (const Ligne& l : m_lignes)
    if (!l.texte.empty())
      TheTablePolices()[l.police].Dessiner(dc, origine.x + l.x, origine.y + l.y, l.texte, 0, l.couleur);
}
