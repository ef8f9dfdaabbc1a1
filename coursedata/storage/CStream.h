#pragma once
// A stream opened in a storage, used like a file (reading, writing, seeking through the stream
// file it derives from). Openings go through the registry: a stream that another `CStream` holds
// is opened as a clone with its own position and the access of the first opening. Failures raise
// base::FileException.
#include <string>

#include "coursedata/storage/CStorage.h"
#include "platform/cfb/StreamFile.h"

class CStream : public cfb::StreamFile {
 public:
  CStream() = default;
  // Clones of the source's stream, registered under the source's key.
  CStream(const CStream& o);
  CStream& operator=(const CStream& o);
  ~CStream() override;

  void SetFilePath(const std::string& path) override;
  cfb::StreamFile* Duplicate() const override;
  void Close() override;

  void Ouvrir(cfb::Storage* storage, const std::string& nom, bool ecriture = false);
  void Ouvrir(const CStorage& storage, const std::string& nom, bool ecriture = false) {
    Ouvrir(storage.GetStorage(), nom, ecriture);
  }
  // Creates `nom`, replacing a stream of that name (not one that is open).
  void Creer(cfb::Storage* storage, const std::string& nom);
  void Creer(const CStorage& storage, const std::string& nom) { Creer(storage.GetStorage(), nom); }
  void OuvrirOuCreer(cfb::Storage* storage, const std::string& nom, bool ecriture = true);
  void OuvrirOuCreer(const CStorage& storage, const std::string& nom, bool ecriture = true) {
    OuvrirOuCreer(storage.GetStorage(), nom, ecriture);
  }

 private:
  void DevenirClone(const CStream& o);
};
