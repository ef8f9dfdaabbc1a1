// skinc [--set SET] MANIFEST OUT.ECE: builds a screen-skin file from a text manifest (format in
// README.md). With a display set, lines marked for other sets are skipped and, for the 640 x 480
// sets, the places of unmarked lines (written for 1024 x 768) are scaled by 640/1024.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/Path.h"
#include "platform/gfx/Picture.h"
#include "screens/skin/AniEcr.h"
#include "screens/skin/BtnEcr.h"
#include "screens/skin/SkinIo.h"
#include "screens/skin/ZBmp.h"

namespace {

// Compiles a line-based manifest into a file of nested storages and streams. Commencer opens the
// root, Ligne handles one line at a time, and Finir closes what is pending and commits, so they
// must be called in that order. Most directives write their stream at once into the innermost open
// storage; a button and the help entries are gathered over several lines and written when a later
// directive or the end closes them. Errors in the manifest travel as an exception with the line
// number up to main.
struct Erreur {
  std::string what;
};

class Compilateur {
 public:
  Compilateur(std::string dossier, std::string jeu) : dossier_(std::move(dossier)), jeu_(std::move(jeu)) {
    // The scratch storage must exist before the first `anim` line, because Animation makes its
    // streams there.
    cfb::CreateInMemory(memoire_);
  }

  void Ligne(const std::string& ligne, int numero) {
    numero_ = numero;
    // Without a '#' find returns npos and substr keeps the whole line. A '#' inside a word also
    // starts a comment, so file names cannot contain one.
    std::istringstream in(ligne.substr(0, ligne.find('#')));
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    if (t.empty()) return;
    bool marquee = false;
    if (t[0][0] == '@') {
      if (!PourCeJeu(t[0].substr(1))) return;
      t.erase(t.begin());
      if (t.empty()) return;
      // A marked line is written for its own set, so its places are taken as they stand and skip
      // the scaling below.
      marquee = true;
    }
    if (!marquee && jeu_.size() == 3 && jeu_.substr(1) == "06") Reduire(t);
    const std::string& cmd = t[0];
    // Only `set` and `anim` add to an open button. Any other directive writes it out first, while
    // the back of the stack is still the storage the button belongs to; `begin` and `end` would
    // change that.
    if (cmd != "set" && cmd != "anim") FinirBouton();
    // This reference points into the stack's vector, so it must not be used after the push_back in
    // `begin`, which may move the elements.
    CStorage& st = pile_.back();
    if (cmd == "image" && (t.size() == 2 || t.size() == 3)) {
      const gfx::Img img = Image(t[1]);
      CStream s;
      s.Creer(st, "IMAGE");
      ZBmp::Ecrire(s, {&img}, gfx::Img::COPAQUE, t.size() == 3 && t[2] == "compress");
    } else if (cmd == "help" && t.size() == 3) {
      aidesCtrl_.push_back({Nombre(t[1]), Nombre(t[2])});
    } else if (cmd == "area" && t.size() == 6) {
      aidesRect_.push_back({Nombre(t[1]), Nombre(t[2]), Nombre(t[3]), Nombre(t[4]), Nombre(t[5])});
    } else if ((cmd == "button" || cmd == "description") && (t.size() == 6 || t.size() == 7)) {
      bouton_ = std::make_unique<Bouton>();
      // `button 12` is stored as "Bouton-12", while a description is stored under its name as
      // given.
      bouton_->stockage = cmd == "button" ? "Bouton-" + std::to_string(Nombre(t[1])) : t[1];
      for (int i = 0; i < 4; ++i) bouton_->champs[i] = Nombre(t[2 + i]);
      bouton_->compresser = t.size() == 7 && t[6] == "compress";
    } else if (cmd == "set" && t.size() == 5 && bouton_) {
      // Each `set` line appends four pictures, one per state, so set n occupies images 4n to 4n +
      // 3, the numbering that `anim` uses too.
      for (int i = 1; i <= 4; ++i) bouton_->images.push_back(std::make_unique<gfx::Img>(Image(t[size_t(i)])));
    } else if (cmd == "anim" && t.size() >= 5 && bouton_) {
      // Set 1, state 2 gives index 6. The state must stay within 0 to 3, or it would reach into a
      // neighbouring set.
      const size_t index = size_t(Nombre(t[1]) * 4 + Nombre(t[2]));
      if (Nombre(t[2]) < 0 || Nombre(t[2]) > 3) Echec("state 0 to 3");
      bouton_->anims.resize(std::max(bouton_->anims.size(), index + 1));
      bouton_->anims[index] = Animation(Nombre(t[3]), {t.begin() + 4, t.end()});
    } else if (cmd == "text" && (t.size() == 8 || t.size() == 15)) {
      CStream s;
      s.Creer(st, "Texte" + t[1]);
      // 36 is the stream's length in bytes: 4 for this number, 24 for the six integers and 8 for
      // the single bytes.
      skin::WriteU32(s, 36);
      for (size_t i = 2; i < 8; ++i) skin::WriteI32(s, Nombre(t[i]));
      const uint8_t defauts[8] = {0, 1, 0, 0, 1, 0, 0, 0};
      // The long form supplies seven bytes, words 8 to 14; the eighth comes from the defaults in
      // both forms.
      for (size_t i = 0; i < 8; ++i) skin::WriteU8(s, i < 7 && t.size() == 15 ? uint8_t(Nombre(t[8 + i])) : defauts[i]);
    } else if (cmd == "sprite" && (t.size() == 5 || t.size() == 6)) {
      const gfx::Img img = Image(t[4]);
      CStream s = Element(st, t[1], 'I', t[2], t[3]);
      ZBmp::Ecrire(s, {&img}, gfx::Img::COPAQUE, t.size() == 6 && t[5] == "compress");
    } else if (cmd == "animsprite" && t.size() >= 6) {
      std::vector<gfx::Img> images;
      for (size_t i = 5; i < t.size(); ++i) images.push_back(Image(t[i]));
      std::vector<const gfx::Img*> p;
      // Pointers are taken only once all pictures are loaded, since a growing vector may move
      // them.
      for (auto& i : images) p.push_back(&i);
      CStream s = Element(st, t[1], 'A', t[2], t[3]);
      AniEcr::Encoder(s, p, Nombre(t[4]), gfx::Img::COPAQUE, -1, "");
    } else if (cmd == "rect" && t.size() == 6) {
      CStream s;
      s.Creer(st, t[1]);
      skin::WriteU8(s, 'R');
      for (size_t i = 2; i < 6; ++i) skin::WriteI32(s, Nombre(t[i]));
    } else if ((cmd == "utile" || cmd == "pavereco") && t.size() == 5) {
      CStream s;
      s.Creer(st, cmd == "utile" ? "UTILE" : "PaveReco");
      for (size_t i = 1; i < 5; ++i) skin::WriteI32(s, Nombre(t[i]));
    } else if (cmd == "begin" && t.size() == 2) {
      // The help gathered so far belongs to the outer storage and is written there before the new
      // one becomes the back of the stack.
      FinirAides();
      CStorage sous;
      if (!sous.CreerSousStockage(st, t[1])) Echec("cannot make storage " + t[1]);
      pile_.push_back(sous);
      aidesPile_.push_back({std::move(aidesCtrl_), std::move(aidesRect_)});
      aidesCtrl_.clear();
      aidesRect_.clear();
    } else if (cmd == "end" && t.size() == 1 && pile_.size() > 1) {
      // This writes to the back of the stack, so it must come before the pop.
      FinirAides();
      pile_.pop_back();
      aidesCtrl_ = std::move(aidesPile_.back().first);
      aidesRect_ = std::move(aidesPile_.back().second);
      aidesPile_.pop_back();
    } else {
      Echec("cannot read \"" + ligne + "\"");
    }
  }

  void Commencer(const std::string& sortie) {
    CStorage racine;
    racine.CreerFichier(sortie, true, true);
    pile_.push_back(racine);
  }

  void Finir() {
    // The button and the root's help are still pending after the last line and must be written
    // before the commit.
    FinirBouton();
    if (pile_.size() != 1) Echec("\"begin\" without \"end\"");
    FinirAides();
    pile_.back().Commit(true);
  }

 private:
  // A button being gathered. Pictures and animations share the index set * 4 + state; states
  // without an animation hold a null pointer.
  struct Bouton {
    std::string stockage;
    int champs[4] = {};
    bool compresser = false;
    std::vector<std::unique_ptr<gfx::Img>> images;
    std::vector<std::shared_ptr<AniEcr>> anims;
  };

  // "@06", "@10", "@L", "@E" or a whole set name such as "@L06".
  bool PourCeJeu(const std::string& marque) const {
    // Without a set, every marked line is skipped except one marked with a bare "@".
    if (jeu_.empty()) return marque.empty();
    if (marque == jeu_) return true;
    if (marque == "06" || marque == "10") return jeu_.substr(1) == marque;
    if (marque == "L" || marque == "E") return jeu_.substr(0, 1) == marque;
    return false;
  }

  // Scales the places of a directive written for 1024 x 768 to 640 x 480; ids and texts stay.
  void Reduire(std::vector<std::string>& t) {
    // Scales a run of words given by its first index and length; 100 becomes 62.5 and rounds to
    // 63. The bound on t.size() lets a line that is too short pass through, to be refused by the
    // word count in Ligne.
    auto echelle = [&](size_t premier, size_t nombre) {
      for (size_t i = premier; i < premier + nombre && i < t.size(); ++i)
        t[i] = std::to_string(int(std::lround(Nombre(t[i]) * 640.0 / 1024.0)));
    };
    const std::string& cmd = t[0];
    // Word 0 is the directive itself, so a button keeps words 1 to 3 and has words 4 and 5 scaled.
    if (cmd == "button" || cmd == "description") echelle(4, 2);
    else if (cmd == "text") echelle(4, 4);
    else if (cmd == "sprite" || cmd == "animsprite") echelle(2, 2);
    else if (cmd == "rect") echelle(2, 4);
    else if (cmd == "utile" || cmd == "pavereco") echelle(1, 4);
    else if (cmd == "area") echelle(1, 4);
  }

  [[noreturn]] void Echec(const std::string& what) { throw Erreur{"line " + std::to_string(numero_) + ": " + what}; }

  // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. Trailing text, as in
  // "12px", fails the length test, and words that are no number or overflow an int make stoi
  // throw; all of these end in Echec.
  int Nombre(const std::string& s) {
    try {
      size_t fin = 0;
      const int v = std::stoi(s, &fin, 0);
      if (fin == s.size()) return v;
    } catch (const std::exception&) {
    }
    Echec("not a number: " + s);
  }

  gfx::Img Image(const std::string& nom) {
    gfx::Img img;
    gfx::AnyDecoder::Read(img, base::JoinPath(dossier_, nom));
    return img;
  }

  // Writes the head shared by both sprite kinds, a kind byte and the position, and returns the
  // stream open so that the caller appends the picture data. The name goes through Nombre, so
  // "0x10" and "16" name the same stream.
  CStream Element(CStorage& st, const std::string& nom, char genre, const std::string& x, const std::string& y) {
    CStream s;
    s.Creer(st, std::to_string(Nombre(nom)));
    skin::WriteU8(s, uint8_t(genre));
    skin::WriteI32(s, Nombre(x));
    skin::WriteI32(s, Nombre(y));
    return s;
  }

  // Encodes the pictures into a stream of its own and reads it back, as the button writer wants.
  std::shared_ptr<AniEcr> Animation(int periode, const std::vector<std::string>& fichiers) {
    std::vector<gfx::Img> images;
    for (auto& f : fichiers) images.push_back(Image(f));
    std::vector<const gfx::Img*> p;
    for (auto& i : images) p.push_back(&i);
    CStream s;
    // The counter gives every animation its own stream name, A1, A2 and so on, because they all
    // share one scratch storage.
    s.Creer(memoire_.get(), "A" + std::to_string(++compteur_));
    AniEcr::Encoder(s, p, periode, gfx::Img::COPAQUE, 0, "");
    // Encoding leaves the position behind the data, and reading has to start at its beginning.
    s.SeekToBegin();
    auto a = std::make_shared<AniEcr>();
    a->Lire(s);
    return a;
  }

  void FinirBouton() {
    if (!bouton_) return;
    // Taking the button out first leaves none open, so a later call does nothing until the next
    // `button` or `description`.
    std::unique_ptr<Bouton> b = std::move(bouton_);
    std::vector<const gfx::Img*> images;
    for (auto& i : b->images) images.push_back(i.get());
    std::vector<AniEcr*> anims(images.size(), nullptr);
    for (size_t i = 0; i < b->anims.size() && i < anims.size(); ++i) anims[i] = b->anims[i].get();
    // One set gives four slots, so an animation for set 1 needs index 4 and is refused here
    // instead of being dropped.
    if (b->anims.size() > anims.size()) Echec("animation of a missing image set");
    CStorage st;
    if (!st.CreerSousStockage(pile_.back(), b->stockage)) Echec("cannot make the button storage");
    BtnEcr::Ecrire(st, images, anims, b->champs[0], b->champs[1], b->champs[2], b->champs[3], false, b->compresser);
  }

  // Writes both lists, each as a count followed by its numbers, then empties them. If only one
  // list has entries the other is still written with count 0; if neither has, no MAPID is made.
  void FinirAides() {
    if (aidesCtrl_.empty() && aidesRect_.empty()) return;
    CStorage map;
    if (!map.CreerSousStockage(pile_.back(), "MAPID")) Echec("cannot make MAPID");
    CStream c;
    c.Creer(map, "MCTRL");
    skin::WriteI32(c, int32_t(aidesCtrl_.size()));
    for (auto& a : aidesCtrl_)
      for (int v : a) skin::WriteI32(c, v);
    CStream r;
    r.Creer(map, "VRECT");
    skin::WriteI32(r, int32_t(aidesRect_.size()));
    for (auto& a : aidesRect_)
      for (int v : a) skin::WriteI32(r, v);
    aidesCtrl_.clear();
    aidesRect_.clear();
  }

  std::string dossier_;
  std::string jeu_;
  int numero_ = 0;
  int compteur_ = 0;
  cfb::Ref<cfb::Storage> memoire_;
  // The open storages, root first; directives write to the back.
  std::vector<CStorage> pile_;
  std::unique_ptr<Bouton> bouton_;
  std::vector<std::vector<int>> aidesCtrl_, aidesRect_;
  // The help lists of the outer storages, one pair per open `begin`, put back by the matching
  // `end`.
  std::vector<std::pair<std::vector<std::vector<int>>, std::vector<std::vector<int>>>> aidesPile_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string jeu;
  if (argc == 5 && std::string(argv[1]) == "--set") {
    jeu = argv[2];
    // Dropping two arguments puts the manifest at argv[1] and the output at argv[2] in both forms
    // of the command.
    argv += 2;
    argc -= 2;
  }
  const bool jeuValide = jeu.empty() || (jeu.size() == 3 && (jeu[0] == 'L' || jeu[0] == 'E') &&
                                         (jeu.substr(1) == "06" || jeu.substr(1) == "10"));
  if (argc != 3 || !jeuValide) {
    std::fprintf(stderr, "usage: skinc [--set L06|L10|E06|E10] MANIFEST OUT.ECE\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "skinc: %s: cannot be read\n", argv[1]);
    return 1;
  }
  try {
    Compilateur c(base::FolderOf(argv[1]).empty() ? "." : base::FolderOf(argv[1]), jeu);
    c.Commencer(argv[2]);
    std::string ligne;
    for (int n = 1; std::getline(in, ligne); ++n) c.Ligne(ligne, n);
    c.Finir();
  } catch (const Erreur& e) {
    std::fprintf(stderr, "skinc: %s: %s\n", argv[1], e.what.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skinc: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
