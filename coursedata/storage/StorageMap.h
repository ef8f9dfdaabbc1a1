#pragma once
// The one registry of every storage and stream the program holds open, with use counts.
//
// A compound file lets an element be open only once at a time; screens, buttons, sprites and the
// tracking code open the same elements independently. The registry makes a second opening share
// what is already open, keyed by (parent storage, name); a root's key is (none, its real path).
//
// A use of an element is one reference and one count here, and also a use of every storage above
// it up to the root, so a file stays open while anything below it is in use. A stream and its
// clones share one key (several entries). The registry itself holds one reference per counted use;
// a `CStream` holds its own reference besides.
//
// User-interface thread only: no lock.
#include <map>
#include <string>
#include <utility>

#include "platform/cfb/Storage.h"

class StorageMap {
 public:
  struct Cle {
    cfb::Storage* parent = nullptr;
    std::string nom;
    bool operator<(const Cle& o) const {
      if (parent != o.parent) return std::less<cfb::Storage*>()(parent, o.parent);
      return nom < o.nom;  // byte by byte, case-sensitive
    }
  };

  StorageMap() = default;
  virtual ~StorageMap();
  StorageMap(const StorageMap&) = delete;
  StorageMap& operator=(const StorageMap&) = delete;

  cfb::Storage* ChercherStockage(cfb::Storage* parent, const std::string& nom) const;
  // A registered stream of that key (the first), or none.
  cfb::Stream* ChercherFlux(cfb::Storage* storage, const std::string& nom) const;
  // (none, empty) for an unknown element.
  Cle CleStockage(cfb::Storage* storage) const;
  Cle CleFlux(cfb::Stream* stream) const;

  // Takes over the reference the opening returned (count 1) and adds a use to every ancestor.
  void EnregistrerStockage(cfb::Storage* storage, cfb::Storage* parent, const std::string& nom);
  void AjouterUsageStockage(cfb::Storage* storage);
  void AjouterUsageStockage(const Cle& cle);
  void LibererStockage(cfb::Storage* storage);
  void LibererStockage(const Cle& cle);
  // Registers with count 0, then adds one use (a reference of the registry's own).
  void EnregistrerFlux(cfb::Stream* stream, cfb::Storage* storage, const std::string& nom);
  void AjouterUsageFlux(cfb::Stream* stream);
  void LibererFlux(cfb::Stream* stream);

  // For tests and diagnostics: the count of a registered element, 0 when unknown.
  int UsageStockage(cfb::Storage* storage) const;
  int UsageFlux(cfb::Stream* stream) const;
  size_t NombreStockages() const { return m_stockages.size(); }
  size_t NombreFlux() const { return m_flux.size(); }

 private:
  std::map<Cle, std::pair<cfb::Storage*, int>> m_stockages;
  std::map<cfb::Storage*, Cle> m_clesStockages;
  std::multimap<Cle, std::pair<cfb::Stream*, int>> m_flux;
  std::map<cfb::Stream*, Cle> m_clesFlux;
};

StorageMap& TheStorageMap();
