/*
 * Builds the five-face set of a language from its .fcg file and caches it by language code. The
 * file is read slot by slot and the font files it names are installed; when it is absent or one
 * slot fails, all five slots take the standard faces, so a set never mixes the two sources.
 * Returned references point into the cache, and a later rebuild changes the set behind them.
 */
#include "screens/fonts/InstallFont.h"

#include "coursedata/lang/LanguageTable.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "platform/text/Font.h"

const FaceEntry InstallFont::kFacesStandard[5] = {
    {"Arial", 1.0f, 0}, {"Times New Roman", 1.0f, 0}, {"Courier New", 1.0f, 0}, {"MS Sans Serif", 1.0f, 0}, {"Lumephont", 1.0f, 0}};
const uint8_t InstallFont::kPitchFamily[5] = {34, 49, 18, 34, 0};

namespace {
// Strips trailing separators, since paths are joined to the folder with "/" later; a lone "/" is
// kept.
std::string Sans(const std::string& d) {
  std::string r = d;
  while (r.size() > 1 && (r.back() == '/' || r.back() == '\\')) r.pop_back();
  return r;
}
}  // namespace

InstallFont::InstallFont() {
  const std::string fonts = base::ProgramDir() + "Fonts";
  try {
    SetDossier(fonts);
    SetDossierConfiguration(fonts);
  } catch (const Exception&) {
  }
}

InstallFont::~InstallFont() = default;

void InstallFont::SetDossier(const std::string& dossier) {
  if (!base::FolderExists(dossier)) throw Exception{};
  m_strDossier = Sans(base::ResolvePath(dossier));
}

void InstallFont::SetDossierConfiguration(const std::string& dossier) {
  if (!base::FolderExists(dossier)) throw Exception{};
  m_strDossierConfiguration = Sans(base::ResolvePath(dossier));
}

const JeuPolices& InstallFont::GetJeuPolicesLangue(int indexLangue) {
  return GetJeuPolices(indexLangue == 0 ? std::string("symbol") : std::string(GetCodeLangue(indexLangue)));
}

bool InstallFont::Installer(const std::string& face, const std::string& fichier, uint8_t charset, bool gras, bool italique) {
  // Weight 500 divides regular from bold, so an installed face of weight 600 answers a request for
  // bold. A match ends the call before the file name is looked at.
  for (const auto& f : text::FindFaces(face, charset))
    if ((f.weight >= 500) == gras && f.italic == italique) return true;
  // Course media name their files relative to the font folder; anything else could reach outside.
  std::string rel = base::NormalizeSeparators(fichier);
  if (rel.empty() || rel[0] == '/' || fichier.find(':') != std::string::npos) return false;
  // A subfolder is allowed, so "sub/a.ttf" goes on, while "../a.ttf" is refused for its first
  // part.
  for (const auto& part : base::Split(rel, '/'))
    if (part == ".." || part.empty()) return false;
  const std::string path = base::ResolvePath(rel, m_strDossier);
  if (!base::FileExists(path)) return false;
  return text::RegisterApplicationFont(path);
}

bool InstallFont::LireFichier(const std::string& chemin, uint8_t charset, bool installer, JeuPolices& jeu) {
  base::IniFile ini = base::IniFile::Load(chemin);
  for (int slot = 0; slot < 5; ++slot) {
    const std::string section = kFacesStandard[slot].nom;
    auto lire = [&](const char* cle) { return base::Trim(ini.GetString(section, cle).substr(0, 1023)); };
    FaceEntry& e = jeu.faces[slot];
    // A ratio read as unsigned: negative values become huge and count as 100.
    std::string r = lire("Ratio");
    // The mask keeps 32 bits: "-1" becomes 4294967295 and then 100 by the next test, while "85"
    // gives the factor 0.85.
    unsigned long ratio = r.empty() ? 100 : static_cast<unsigned long>(base::AtoL(r)) & 0xFFFFFFFFul;
    if (ratio > 10000) ratio = 100;
    e.ratio = float(ratio) / 100.0f;
    e.nom = lire("Font");
    e.charset = charset;
    // One slot without a face name fails the whole file. Slots read before it stay filled in jeu,
    // so the caller has to overwrite them after false.
    if (e.nom.empty()) return false;
    if (!installer) continue;
    const char* cles[4] = {"File", "FileBold", "FileItalic", "FileBoldItalic"};
    for (int s = 0; s < 4; ++s) {
      std::string f = lire(cles[s]);
      // The keys run plain, bold, italic, bold italic, so s = 2 asks for italic alone and s = 3
      // for both styles.
      if (!f.empty() && !Installer(e.nom, f, charset, s == 1 || s == 3, s >= 2)) return false;
    }
  }
  return true;
}

const JeuPolices& InstallFont::GetJeuPolices(const std::string& code) {
  auto it = m_mapJeux.find(code);
  // The counter goes up once per build, not per request served here. After eleven builds even an
  // incomplete set is returned as it is, which ends the repeated file reading.
  if (it != m_mapJeux.end() && (it->second.complet || it->second.utilisations > 10)) return it->second;

  const int index = code == "symbol" ? 0 : GetIndexLangue(code);
  const uint8_t charset = index == 0 ? 1 : GetCharsetLangue(index);
  JeuPolices jeu;
  const std::string fcg = m_strDossierConfiguration + "/" + code + ".fcg";
  bool complet = false;
  if (!m_strDossierConfiguration.empty() && base::FileExists(fcg)) complet = LireFichier(fcg, charset, true, jeu);
  if (!complet) {
    JeuPolices lu;
    if (!m_strDossierConfiguration.empty() && base::FileExists(fcg)) LireFichier(fcg, charset, false, lu);
    // Fall back on the standard faces, each checked for the script.
    complet = true;
    for (int slot = 0; slot < 5; ++slot) {
      jeu.faces[slot] = kFacesStandard[slot];
      jeu.faces[slot].charset = charset;
      text::FontSpec spec;
      spec.face = kFacesStandard[slot].nom;
      spec.height = 20;
      spec.charset = charset;
      auto f = text::Font::Create(spec);
      // The font system may substitute another font, so the character set obtained is compared
      // with the one wanted. 1 is the default character set and names no script, so it is exempt.
      if (!f || (charset != 1 && f->ObtainedCharset() != charset)) complet = false;
    }
  }
  JeuPolices& stocke = m_mapJeux[code];
  // The count is saved first because assigning jeu sets it back to 0, and the limit on rebuilds
  // would never be reached.
  int n = stocke.utilisations;
  stocke = jeu;
  stocke.complet = complet;
  stocke.utilisations = n + 1;
  return stocke;
}

InstallFont& TheInstallFont() {
  static InstallFont instance;
  return instance;
}
