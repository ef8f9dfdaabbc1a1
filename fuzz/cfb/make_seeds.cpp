// Writes the seed files of the compound-file fuzz target into the folder given.
#include <cstdio>
#include <string>

#include "platform/cfb/Storage.h"

namespace {

// Fills the stream with the fill byte, then overwrites every seventh byte with the low eight bits
// of its index: at size 24, bytes 0, 7, 14 and 21 hold their own index.
bool Put(cfb::Storage& st, const std::u16string& name, size_t size, uint8_t fill) {
  cfb::Ref<cfb::Stream> s;
  if (cfb::Failed(st.CreateStream(name, cfb::readWrite | cfb::shareExclusive | cfb::create, s))) return false;
  std::string data(size, char(fill));
  for (size_t i = 0; i < size; i += 7) data[i] = char(i);
  return cfb::Succeeded(s->Write(data.data(), data.size()));
}

// The status is dropped, so a caller must test the returned reference before using it.
cfb::Ref<cfb::Storage> Sub(cfb::Storage& st, const std::u16string& name) {
  cfb::Ref<cfb::Storage> sub;
  st.CreateStorage(name, cfb::readWrite | cfb::shareExclusive | cfb::create, sub);
  return sub;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  // In transacted mode the streams reach the file only at Commit on the root.
  constexpr unsigned mode = cfb::readWrite | cfb::shareExclusive | cfb::create | cfb::transacted;
  bool ok = true;
  {
    cfb::Ref<cfb::Storage> root;
    ok = ok && cfb::Succeeded(cfb::CreateFile(dir + "/small.cfb", mode, root));
    // The && chain stops at the first failure, so a root that was not created is never
    // dereferenced.
    ok = ok && Put(*root, u"Info", 24, 1) && Put(*root, u"1", 17, 2) && Put(*root, u"2", 17, 3);
    ok = ok && cfb::Succeeded(root->Commit());
  }
  {
    cfb::Ref<cfb::Storage> root;
    ok = ok && cfb::Succeeded(cfb::CreateFile(dir + "/nested.cfb", mode, root));
    if (ok) {
      auto image = Sub(*root, u"IMAGE");
      auto bouton = image ? Sub(*image, u"Bouton-1") : nullptr;
      // Compound files normally keep streams under 4096 bytes in the mini stream, so 4100 here and
      // 5000 below go to ordinary sectors.
      ok = bouton && Put(*bouton, u"Info", 24, 4) && Put(*bouton, u"Image-0", 4100, 5) && Put(*image, u"MAPID", 70, 6);
      ok = ok && Put(*root, u"Large", 5000, 7);
    }
    ok = ok && cfb::Succeeded(root->Commit());
  }
  if (!ok) std::fprintf(stderr, "make_cfb_seeds: could not write the seeds in %s\n", dir.c_str());
  return ok ? 0 : 1;
}
