/*
 * Counts the uses of open storages and streams, so that one opening serves several users. Two
 * pairs of maps are kept in step: one finds an element and its count from its key, the other finds
 * the key from the element's pointer. Adding or dropping a use starts from the pointer, goes
 * through the key to the count, then climbs the parents stored in the keys. An entry leaves both
 * maps of its pair when its count reaches zero.
 */
#include "coursedata/storage/StorageMap.h"

StorageMap::~StorageMap() = default;

StorageMap& TheStorageMap() {
  static StorageMap map;
  return map;
}

cfb::Storage* StorageMap::ChercherStockage(cfb::Storage* parent, const std::string& nom) const {
  // The lookup adds neither a reference nor a count; a caller that keeps the pointer has to add a
  // use for it.
  auto it = m_stockages.find(Cle{parent, nom});
  return it == m_stockages.end() ? nullptr : it->second.first;
}

cfb::Stream* StorageMap::ChercherFlux(cfb::Storage* storage, const std::string& nom) const {
  auto it = m_flux.find(Cle{storage, nom});
  return it == m_flux.end() ? nullptr : it->second.first;
}

StorageMap::Cle StorageMap::CleStockage(cfb::Storage* storage) const {
  auto it = m_clesStockages.find(storage);
  return it == m_clesStockages.end() ? Cle{} : it->second;
}

StorageMap::Cle StorageMap::CleFlux(cfb::Stream* stream) const {
  auto it = m_clesFlux.find(stream);
  return it == m_clesFlux.end() ? Cle{} : it->second;
}

void StorageMap::EnregistrerStockage(cfb::Storage* storage, cfb::Storage* parent, const std::string& nom) {
  if (!storage) return;
  const Cle cle{parent, nom};
  // The count of 1 stands for the caller's reference, so there is no AddRef here; only the
  // ancestors gain one. With root R at 1, registering S under it gives S 1 and R 2.
  m_stockages[cle] = {storage, 1};
  m_clesStockages[storage] = cle;
  if (parent) AjouterUsageStockage(parent);
}

void StorageMap::AjouterUsageStockage(cfb::Storage* storage) {
  // Walks up by keys; an unregistered storage ends the walk.
  while (storage) {
    auto k = m_clesStockages.find(storage);
    if (k == m_clesStockages.end()) return;
    auto it = m_stockages.find(k->second);
    if (it == m_stockages.end()) return;
    storage->AddRef();
    ++it->second.second;
    storage = k->second.parent;
  }
}

// An unknown key gives a null pointer, on which the walk does nothing.
void StorageMap::AjouterUsageStockage(const Cle& cle) { AjouterUsageStockage(ChercherStockage(cle.parent, cle.nom)); }

void StorageMap::LibererStockage(cfb::Storage* storage) {
  while (storage) {
    auto k = m_clesStockages.find(storage);
    if (k == m_clesStockages.end()) return;
    // A copy, because erasing k destroys the key it holds while the parent is still needed for the
    // next turn.
    const Cle cle = k->second;
    auto it = m_stockages.find(cle);
    if (it == m_stockages.end()) return;
    if (--it->second.second == 0) {
      m_stockages.erase(it);
      m_clesStockages.erase(k);
    }
    // Release last: it may delete the storage, whose parent is still held by the key we kept.
    storage->Release();
    storage = cle.parent;
  }
}

void StorageMap::LibererStockage(const Cle& cle) { LibererStockage(ChercherStockage(cle.parent, cle.nom)); }

void StorageMap::EnregistrerFlux(cfb::Stream* stream, cfb::Storage* storage, const std::string& nom) {
  if (!stream) return;
  const Cle cle{storage, nom};
  // Clones share the key, so each gets its own entry, told apart by its pointer.
  m_flux.insert({cle, {stream, 0}});
  m_clesFlux[stream] = cle;
  AjouterUsageFlux(stream);
}

void StorageMap::AjouterUsageFlux(cfb::Stream* stream) {
  auto k = m_clesFlux.find(stream);
  if (k == m_clesFlux.end()) return;
  auto [a, b] = m_flux.equal_range(k->second);
  for (auto it = a; it != b; ++it) {
    if (it->second.first != stream) continue;
    stream->AddRef();
    ++it->second.second;
    // The stream's use counts on its storage and on each registered one above: a stream in S under
    // R raises all three by one.
    AjouterUsageStockage(k->second.parent);
    return;
  }
}

void StorageMap::LibererFlux(cfb::Stream* stream) {
  auto k = m_clesFlux.find(stream);
  if (k == m_clesFlux.end()) return;
  const Cle cle = k->second;
  auto [a, b] = m_flux.equal_range(cle);
  for (auto it = a; it != b; ++it) {
    if (it->second.first != stream) continue;
    if (--it->second.second == 0) {
      m_flux.erase(it);
      m_clesFlux.erase(k);
    }
    stream->Release();
    // Comes after the stream's own release, so the storages above it keep their counted use until
    // then.
    LibererStockage(cle.parent);
    return;
  }
}

int StorageMap::UsageStockage(cfb::Storage* storage) const {
  auto k = m_clesStockages.find(storage);
  if (k == m_clesStockages.end()) return 0;
  auto it = m_stockages.find(k->second);
  return it == m_stockages.end() ? 0 : it->second.second;
}

int StorageMap::UsageFlux(cfb::Stream* stream) const {
  auto k = m_clesFlux.find(stream);
  if (k == m_clesFlux.end()) return 0;
  auto [a, b] = m_flux.equal_range(k->second);
  for (auto it = a; it != b; ++it)
    if (it->second.first == stream) return it->second.second;
  return 0;
}
