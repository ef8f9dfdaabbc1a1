/*
 * Opens, creates and clones streams, and registers them under their parent storage and name. Each
 * of these paths closes the current stream first, obtains the new one, then registers it. Close
 * reports the stream to the registry before the base class lets it go, because the registry is
 * addressed by the stream pointer.
 */
#include "coursedata/storage/CStream.h"

#include <memory>

#include "coursedata/storage/StorageMap.h"

namespace {
constexpr unsigned kFluxLecture = cfb::shareExclusive;
constexpr unsigned kFluxEcriture = cfb::shareExclusive | cfb::readWrite;
constexpr unsigned kFluxCreation = cfb::create | cfb::shareExclusive | cfb::readWrite;
}  // namespace

CStream::CStream(const CStream& o) : cfb::StreamFile() { DevenirClone(o); }

CStream& CStream::operator=(const CStream& o) {
  // Without the test, DevenirClone would close the source before cloning it.
  if (this != &o) DevenirClone(o);
  return *this;
}

// The release has to happen here, while the stream pointer is still set, or the registry would
// keep an entry for a destroyed stream.
CStream::~CStream() { CStream::Close(); }

void CStream::SetFilePath(const std::string& path) { path_ = path; }

void CStream::DevenirClone(const CStream& o) {
  // Closing comes first, so a failed Clone leaves this object closed, not on its former stream.
  Close();
  if (!o.stream_) return;
  const StorageMap::Cle cle = TheStorageMap().CleFlux(o.stream_.get());
  cfb::Ref<cfb::Stream> c;
  if (cfb::Status st = o.stream_->Clone(c); cfb::Failed(st)) throw cfb::MakeFileException(st, NomStockage(cle.parent));
  stream_ = std::move(c);
  path_ = o.path_;
  TheStorageMap().EnregistrerFlux(stream_.get(), cle.parent, cle.nom);
}

cfb::StreamFile* CStream::Duplicate() const {
  auto copie = std::make_unique<CStream>(*this);  // an exception here frees it
  return copie.release();
}

void CStream::Close() {
  if (stream_) TheStorageMap().LibererFlux(stream_.get());
  cfb::StreamFile::Close();
}

void CStream::Ouvrir(cfb::Storage* storage, const std::string& nom, bool ecriture) {
  Close();
  StorageMap& map = TheStorageMap();
  if (cfb::Stream* deja = storage ? map.ChercherFlux(storage, nom) : nullptr) {
    // The stream is open already: a clone, with the access of that first opening.
    cfb::Ref<cfb::Stream> c;
    if (cfb::Status st = deja->Clone(c); cfb::Failed(st)) throw cfb::MakeFileException(st, NomStockage(storage));
    stream_ = std::move(c);
    path_ = nom;
  } else {
    base::FileException e(base::FileException::none);
    if (!OpenStream(storage, nom, ecriture ? kFluxEcriture : kFluxLecture, &e)) throw e;
  }
  map.EnregistrerFlux(stream_.get(), storage, nom);
  // Reading starts at position 0 on both branches, a clone included.
  SeekToBegin();
}

void CStream::Creer(cfb::Storage* storage, const std::string& nom) {
  Close();
  base::FileException e(base::FileException::none);
  if (!CreateStream(storage, nom, kFluxCreation, &e)) throw e;
  TheStorageMap().EnregistrerFlux(stream_.get(), storage, nom);
}

void CStream::OuvrirOuCreer(cfb::Storage* storage, const std::string& nom, bool ecriture) {
  try {
    Ouvrir(storage, nom, ecriture);
  } catch (const std::exception&) {
    // A std::exception from opening is dropped and leads here; an exception from Creer reaches the
    // caller. The created stream is writable whatever `ecriture` says.
    Creer(storage, nom);
  }
}
