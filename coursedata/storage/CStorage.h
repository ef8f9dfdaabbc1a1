#pragma once
// A handle on one open storage: a root compound file or a sub-storage. Openings go through the
// registry (`StorageMap`): an element already open is shared (one more use, the mode of its first
// opening kept), anything else is opened and registered. A copy is one more use of the same storage.
//
// Every operation that opens or creates (except `Descendre`) first lets go of what the object held.
// All answer a success flag; with `lancer` set a failure raises base::FileException instead. The
// exception names the file for root openings and, for sub-storages and `Commit`, the storage in
// which the call failed. Root files are keyed by their real path, so two spellings of one file
// share one opening.
#include <cstdint>
#include <set>
#include <string>

#include "platform/cfb/Storage.h"
#include "platform/gfx/Geometry.h"

class CStorage {
 public:
  CStorage() = default;
  CStorage(const CStorage& o);
  CStorage& operator=(const CStorage& o);
  virtual ~CStorage();

  bool OuvrirFichier(const std::string& chemin, bool ecriture = false, bool lancer = false, bool transaction = false);
  // Replaces an existing file; fails (sharing violation) while that file is open in the program.
  bool CreerFichier(const std::string& chemin, bool lancer = false, bool transaction = false);
  bool OuvrirSousStockage(const CStorage& parent, const std::string& nom, bool ecriture = false, bool lancer = false);
  bool CreerSousStockage(const CStorage& parent, const std::string& nom, bool lancer = false);
  // The held storage becomes its sub-storage `nom`; holds nothing when that fails.
  bool Descendre(const std::string& nom, bool ecriture = false, bool lancer = false);
  bool OuvrirOuCreerFichier(const std::string& chemin, bool ecriture, bool lancer = false);
  bool OuvrirOuCreerSousStockage(const CStorage& parent, const std::string& nom, bool ecriture, bool lancer = false);
  // True when nothing is held.
  bool Commit(bool lancer = false);
  void Fermer();

  // The rectangle of stream `nomFlux` after its leading byte (four signed 32-bit values: left,
  // top, right, bottom); raises base::FileException when the
  // stream cannot be opened or is too short (end-of-file).
  gfx::Rect LireRect(const std::string& nomFlux);
  // The same without the leading byte.
  gfx::Rect LireRectBrut(const std::string& nomFlux);
  // `LireRect` of the stream named by the element number in decimal.
  gfx::Rect LireRectElement(int numero);
  // Destroys the sub-storage or stream `nom`; fails while it is open.
  bool SupprimerElement(const std::string& nom);
  // Names of the sub-storages and streams directly inside, in the ANSI code page.
  bool ListerElements(std::set<std::string>& stockages, std::set<std::string>& flux);

  cfb::Storage* GetStorage() const { return m_pStorage; }
  bool IsOpen() const { return m_pStorage != nullptr; }

 private:
  gfx::Rect LireRectDe(const std::string& nomFlux, bool octetInitial);
  bool Echec(cfb::Status s, const std::string& nom, bool lancer);

  cfb::Storage* m_pStorage = nullptr;
};

// The name a failed call reports for `storage`: its file path for a root, else its element name.
std::string NomStockage(cfb::Storage* storage);
// The key under which a root file is registered: its real path.
std::string CheminReelStockage(const std::string& chemin);
