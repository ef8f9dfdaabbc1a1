/*
 * Gives a storage stream the interface of a file, with exceptions in place of status codes.
 * OpenStream and CreateStream go through Take and report failure by returning false; the reading,
 * writing and positioning calls first use Need to check that a stream is held, then forward to it
 * and throw on failure.
 */
#include "platform/cfb/StreamFile.h"

namespace cfb {

// `call` selects opening or creating. The stream held before is closed first, so after a failure
// none is held, and a null storage is reported as kInvalidPointer.
bool StreamFile::Take(Status (Storage::*call)(const std::u16string&, unsigned, Ref<Stream>&), Storage* storage,
                      const std::string& name, unsigned mode, base::FileException* error) {
  Close();
  Ref<Stream> s;
  const Status st = storage ? (storage->*call)(NameFromAnsi(name), mode, s) : kInvalidPointer;
  if (Failed(st)) {
    if (error) *error = MakeFileException(st, name);
    return false;
  }
  stream_ = std::move(s);
  path_ = name;
  return true;
}

bool StreamFile::OpenStream(Storage* storage, const std::string& name, unsigned mode, base::FileException* error) {
  return Take(&Storage::OpenStream, storage, name, mode, error);
}

bool StreamFile::CreateStream(Storage* storage, const std::string& name, unsigned mode, base::FileException* error) {
  return Take(&Storage::CreateStream, storage, name, mode, error);
}

void StreamFile::Attach(Ref<Stream> stream) { stream_ = std::move(stream); }

Ref<Stream> StreamFile::Detach() { return std::move(stream_); }

// The caller owns the returned object, which shares the data but moves its position independently.
StreamFile* StreamFile::Duplicate() const {
  Need();
  Ref<Stream> c;
  if (Status s = stream_->Clone(c); Failed(s)) Fail(s);
  auto* f = new StreamFile;
  f->stream_ = std::move(c);
  f->path_ = path_;
  return f;
}

void StreamFile::Close() { stream_.Reset(); }

void StreamFile::Fail(Status s) const { throw MakeFileException(s, path_); }

void StreamFile::Need() const {
  if (!stream_) throw base::FileException(base::FileException::genericException, -1, path_);
}

size_t StreamFile::Read(void* buf, size_t n) {
  Need();
  size_t got = 0;
  if (Status s = stream_->Read(buf, n, &got); Failed(s)) Fail(s);
  return got;
}

void StreamFile::ReadExact(void* buf, size_t n) {
  // A short read throws, but the bytes that were there are already in `buf` and the position has
  // moved past them.
  if (Read(buf, n) != n) throw base::FileException(base::FileException::endOfFile, -1, path_);
}

void StreamFile::Write(const void* buf, size_t n) {
  Need();
  if (Status s = stream_->Write(buf, n); Failed(s)) Fail(s);
}

uint64_t StreamFile::Seek(int64_t off, SeekPosition from) {
  Need();
  uint64_t pos = 0;
  // The cast passes the number through, so SeekPosition has to use the values of Stream::Origin.
  if (Status s = stream_->Seek(off, Stream::Origin(from), &pos); Failed(s)) {
    throw base::FileException(base::FileException::badSeek, long(s), path_);
  }
  return pos;
}

uint64_t StreamFile::GetPosition() const {
  Need();
  return stream_->Position();
}

uint64_t StreamFile::GetLength() const {
  Need();
  return stream_->Size();
}

void StreamFile::SetLength(uint64_t len) {
  Need();
  if (Status s = stream_->SetSize(len); Failed(s)) Fail(s);
}

}  // namespace cfb
