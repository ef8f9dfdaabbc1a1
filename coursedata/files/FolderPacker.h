#pragma once
// Packs a folder tree into one file and unpacks it again, keeping the tree's structure.
//
// Pack file (little-endian, no padding): the magic "SF", then records, each starting with a kind
// byte, in a depth-first walk of the folder (entries in name order):
//   'F' u16 name length n (counting the terminating zero), n bytes of name, u32 data length, data
//   'R' u16 name length n, n bytes of name       enter (create) the sub-folder of that name
//   'r'                                          leave the current sub-folder
// The end of the file ends the pack.
//
// Names come from the file, so unpacking accepts only plain names (no "." or "..", no '/' or '\',
// no drive, no zero byte inside) and no 'r' above the target: anything else is a damaged pack
// (code 2) and nothing is written outside the target folder. Unpacking never follows a link that
// the target already holds. Packing and emptying never follow links; packing leaves out links
// and special files.
#include <cstdint>
#include <string>
#include <vector>

class FolderPacker {
 public:
  static constexpr int kTailleTampon = 16384;

  // Codes of Empaqueter.
  enum { kPackOk = 0, kPackDossierAbsent = 2, kPackErreurFichier = 3, kPackSansTampon = 4 };
  // Codes of Deballer.
  enum { kDeballerOk = 0, kDeballerFichierAbsent = 1, kDeballerEndommage = 2, kDeballerErreurFichier = 3,
         kDeballerTypeInconnu = 4 };
  // Codes of ViderDossier.
  enum { kViderOk = 0, kViderSousDossier = 1, kViderDossierAbsent = 2, kViderFichier = 3 };

  FolderPacker();
  ~FolderPacker();
  FolderPacker(const FolderPacker&) = delete;
  FolderPacker& operator=(const FolderPacker&) = delete;

  // Packs `dossier` into `fichier`, written through a temporary file so that a failed pack never
  // leaves a half-written pack behind. 3 also when a folder of the tree cannot be listed.
  int Empaqueter(const std::string& dossier, const std::string& fichier);
  // Unpacks `fichier` into `cible` (created with its parents when missing).
  int Deballer(const std::string& fichier, const std::string& cible);
  // Deletes everything inside `dossier`, keeping the folder.
  int ViderDossier(const std::string& dossier);

  // On the open pack file: writes "SF"; reads 2 bytes and answers 0 when they are "SF", else 2.
  void EcrireSignature();
  int VerifierSignature();

 private:
  int PackFolder(const std::string& real);
  void Put(const void* data, size_t n);

  int m_nTailleTampon = kTailleTampon;
  bool m_bTampon = false;
  std::vector<uint8_t> m_tampon;
  long m_nDernierLu = 0;
  int m_fichier = -1;  // descriptor of the open pack file
  uint64_t m_packDev = 0, m_packIno = 0;  // the pack being written, left out of the walk
};
