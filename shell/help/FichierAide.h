#pragma once
// The program's help file: numbered topics, each with a title, a rich text body, keywords and
// flags (a popup topic, a topic of the contents page, the help on help). One file per interface
// language, "<CODE>.HLP" beside the program, compiled at build time by `mkhelp` from the readable
// sources of assets/help (the source syntax is in assets/help/README.md).
//
// File form (little-endian): the signature "VLSAIDE1", the code page (u32), the topic count (u32),
// then per topic: number (u32), flags (u32), title, body (rich text), keyword count (u32) and the
// keywords, each string a u32 length and its bytes; last the CRC-32 (u32) of everything before
// it. Titles and keywords are in the code page; bodies are rich text. Reading checks every count
// and length against what is left, the checksum, the limits below and each body's rich text, and
// refuses the whole file at the first fault.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SujetAide {
  enum Drapeau : uint32_t { kPopup = 1, kSommaire = 2, kAideSurAide = 4 };
  uint32_t numero = 0;
  uint32_t drapeaux = 0;
  std::string titre;
  std::string rtf;
  std::vector<std::string> motsCles;
  bool IsPopup() const { return (drapeaux & kPopup) != 0; }
};

struct MotCleAide {
  std::string mot;
  uint32_t sujet = 0;
};

class CFichierAide {
 public:
  static constexpr size_t kMaxSujets = 4096;
  static constexpr size_t kMaxTexte = 1u << 20;
  static constexpr size_t kMaxMotsCles = 64;

  // False with the reason in `erreur` (and nothing kept) when the bytes are not a sound help file.
  bool Lire(std::string_view octets, std::string* erreur = nullptr);
  bool Charger(const std::string& chemin, std::string* erreur = nullptr);
  std::string Ecrire() const;

  const SujetAide* Trouver(uint32_t numero) const;
  // The first topic flagged as the help on help, else null.
  const SujetAide* AideSurAide() const;
  // The topics of the contents page, in file order.
  std::vector<const SujetAide*> Sommaire() const;
  // Every keyword once per topic, sorted without regard to case or accents.
  std::vector<MotCleAide> MotsCles() const;
  // The keywords whose start is `debut` (case and accents ignored); all for an empty `debut`.
  std::vector<MotCleAide> ChercherMotsCles(const std::string& debut) const;

  unsigned GetCodePage() const { return m_nCodePage; }
  void SetCodePage(unsigned cp) { m_nCodePage = cp; }
  const std::vector<SujetAide>& GetSujets() const { return m_sujets; }
  // False when a topic of that number exists already.
  bool Ajouter(SujetAide sujet);
  bool IsVide() const { return m_sujets.empty(); }

 private:
  unsigned m_nCodePage = 1252;
  std::vector<SujetAide> m_sujets;
};

// Compiles readable sources (UTF-8; name, text) into `sortie` for `codePage`. False with
// "name:line: reason" in `erreur` at the first fault (unknown directive, bad or repeated number,
// a topic without title, text the code page cannot hold, no topic at all).
bool CompilerSourcesAide(const std::vector<std::pair<std::string, std::string>>& sources, unsigned codePage,
                         CFichierAide& sortie, std::string* erreur = nullptr);
