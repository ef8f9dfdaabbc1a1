// ecedump FILE.ECE [--png ELEMENT OUT.png]: lists a skin file's tree and decodes its records;
// with --png writes frame 0 of a picture element (a ZBmp or AniEcr stream, or a sprite) as PNG.
// ELEMENT is a path in the tree: "IMAGE", "Bouton-1/Image-0", "12".
#include <cstdio>
#include <set>
#include <string>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/Bytes.h"
#include "platform/gfx/Picture.h"
#include "screens/skin/AniEcr.h"
#include "screens/skin/SkinIo.h"
#include "screens/skin/ZBmp.h"

namespace {

// Sizes the buffer from the stream's length before reading, and opens its own CStream, so a
// caller's open stream keeps its position.
base::Bytes Octets(CStorage& st, const std::string& nom) {
  CStream f;
  f.Ouvrir(st, nom);
  base::Bytes b(size_t(f.GetLength()));
  f.ReadExact(b.data(), b.size());
  return b;
}

// Frame 0 of a picture stream; false when the stream holds none.
bool Image(CStorage& st, const std::string& nom, gfx::Img& out, std::string& quoi) {
  CStream f;
  f.Ouvrir(st, nom);
  uint8_t debut[4] = {};
  const size_t n = f.Read(debut, 4);
  size_t saut = 0;
  // "ZB" is enough to recognise a ZBmp here, while an AniEcr needs all four bytes "ANIv". A stream
  // shorter than four bytes is never taken for a container.
  const bool conteneur = n == 4 && ((debut[0] == 'Z' && debut[1] == 'B') || std::string(debut, debut + 4) == "ANIv");
  // A sprite begins with 'I' or 'A' and has its picture at offset 9. "ANIv" begins with 'A' too,
  // so the container test has to come first. The length test makes sure that something follows the
  // 9 bytes.
  if (!conteneur && n >= 1 && (debut[0] == 'I' || debut[0] == 'A') && f.GetLength() > 9) {
    saut = 9;
    f.Seek(9, cfb::StreamFile::begin);
    // Loads the signature of the embedded picture over the sprite's own first bytes, so the tests
    // below serve both layouts.
    f.Read(debut, 4);
  }
  // The signature was consumed by the reads above and belongs to what Lire parses, so the stream
  // goes back to the picture's start: 0 for a bare container, 9 for a sprite.
  f.Seek(int64_t(saut), cfb::StreamFile::begin);
  if (debut[0] == 'Z' && debut[1] == 'B') {
    ZBmp z;
    z.Lire(f);
    out = z.GetImage();
    quoi = "ZBmp " + std::to_string(out.GetWidth()) + "x" + std::to_string(out.GetHeight()) + " " +
           std::to_string(out.GetBitsPerPixel()) + " bits, " + std::to_string(z.GetNombreFrames()) + " frames" +
           (z.IsCompresse() ? ", compressed" : "");
  } else if (debut[0] == 'A' && debut[1] == 'N') {
    AniEcr a;
    a.Lire(f);
    out = a.GetImageBase();
    quoi = "AniEcr " + std::to_string(out.GetWidth()) + "x" + std::to_string(out.GetHeight()) + " " +
           std::to_string(out.GetBitsPerPixel()) + " bits, " + std::to_string(a.GetNombreFrames()) + " frames, " +
           std::to_string(a.GetPeriode()) + " ms";
  } else {
    return false;
  }
  // The sprite's letter is read again from the stream because debut now holds the embedded
  // signature.
  if (saut) quoi = std::string(1, char(Octets(st, nom)[0])) + " sprite, " + quoi;
  return true;
}

// Formats up to n 32-bit integers from byte offset depuis, as signed values, so 0xFFFFFFFF shows
// as -1. It stops at the first integer that does not fit whole, so the result can be shorter than
// asked, or empty.
std::string Entiers(const base::Bytes& b, size_t depuis, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && depuis + 4 * i + 4 <= b.size(); ++i)
    s += (i ? " " : "") + std::to_string(int32_t(base::GetU32(&b[depuis + 4 * i])));
  return s;
}

// Tries the stream as a picture first, then by name, then by size. The names must be tested before
// the sizes: a 16-byte VRECT would otherwise print as a rectangle. A FileException from the
// picture ends in one line of output, so the rest of the tree is still listed.
void Decrire(CStorage& st, const std::string& nom, const std::string& chemin) {
  std::string quoi;
  gfx::Img img;
  try {
    if (Image(st, nom, img, quoi)) {
      std::printf("stream %s: %s\n", chemin.c_str(), quoi.c_str());
      return;
    }
  } catch (const base::FileException& e) {
    std::printf("stream %s: damaged picture (%s)\n", chemin.c_str(), e.what());
    return;
  }
  const base::Bytes b = Octets(st, nom);
  if (nom == "Info" && b.size() >= 24) {
    // The position is two integers at 12 to 19, and the count of image sets is the single byte at
    // 20.
    std::printf("stream %s: button id %s text %s at %s, %u image sets\n", chemin.c_str(), Entiers(b, 4, 1).c_str(),
                Entiers(b, 8, 1).c_str(), Entiers(b, 12, 2).c_str(), unsigned(b[20]));
  } else if (nom.rfind("Texte", 0) == 0 && b.size() >= 28) {
    std::printf("stream %s: text window control %s text %s rect %s\n", chemin.c_str(), Entiers(b, 4, 1).c_str(),
                Entiers(b, 8, 1).c_str(), Entiers(b, 12, 4).c_str());
  } else if ((nom == "MCTRL" || nom == "VRECT") && b.size() >= 4) {
    // Integers per entry. The entries follow a 32-bit count.
    const size_t taille = nom == "MCTRL" ? 2 : 5;
    const uint32_t n = base::GetU32(b.data());
    std::printf("stream %s: %u entries\n", chemin.c_str(), n);
    // The count comes from the stream, so the loop also stops where the data ends. An MCTRL of 20
    // bytes announcing 3 entries has them ending at 12, 20 and 28, and two are printed.
    for (uint32_t i = 0; i < n && 4 + (i + 1) * taille * 4 <= b.size(); ++i)
      std::printf("  %s\n", Entiers(b, 4 + i * taille * 4, taille).c_str());
  } else if (b.size() == 17) {
    // One byte precedes the four integers here; the 16-byte form below starts with them directly.
    std::printf("stream %s: rectangle %s\n", chemin.c_str(), Entiers(b, 1, 4).c_str());
  } else if (b.size() == 16) {
    std::printf("stream %s: rectangle %s\n", chemin.c_str(), Entiers(b, 0, 4).c_str());
  } else {
    std::printf("stream %s: %zu bytes\n", chemin.c_str(), b.size());
  }
}

// Prints the streams of a level before going down into its storages, each group in the sorted
// order of its set. The prefix is empty or ends in "/", so the printed paths have the form that
// --png takes.
void Lister(CStorage& st, const std::string& prefixe) {
  std::set<std::string> stockages, flux;
  st.ListerElements(stockages, flux);
  for (auto& f : flux) Decrire(st, f, prefixe + f);
  for (auto& s : stockages) {
    std::printf("storage %s%s\n", prefixe.c_str(), s.c_str());
    CStorage sous;
    // A storage that does not open keeps its line above, but nothing is listed under it.
    if (sous.OuvrirSousStockage(st, s)) Lister(sous, prefixe + s + "/");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 5 && std::string(argv[2]) == "--png")) {
    std::fprintf(stderr, "usage: ecedump FILE.ECE [--png ELEMENT OUT.png]\n");
    return 2;
  }
  try {
    CStorage racine;
    racine.OuvrirFichier(argv[1], false, true);
    if (argc == 2) {
      Lister(racine, "");
      return 0;
    }
    std::string element = argv[3];
    CStorage st(racine);
    // Goes down one storage per "/" and leaves the stream's name in element: "Bouton-1/Image-0"
    // enters "Bouton-1" and leaves "Image-0". The error message below uses argv[3] because element
    // has lost its path by then.
    for (size_t slash; (slash = element.find('/')) != std::string::npos; element = element.substr(slash + 1))
      st.Descendre(element.substr(0, slash), false, true);
    gfx::Img img;
    std::string quoi;
    if (!Image(st, element, img, quoi)) {
      std::fprintf(stderr, "ecedump: %s: no picture\n", argv[3]);
      return 1;
    }
    gfx::WritePng(img, argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ecedump: %s\n", e.what());
    return 1;
  }
  return 0;
}
