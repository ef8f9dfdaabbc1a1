// Button descriptions: writing, reading, image sets, animations and the refused records.
#include "platform/base/Bytes.h"
#include "screens/skin/BtnEcr.h"
#include "tests/screens/skin/SkinTestSupport.h"

using namespace skintest;

namespace {

struct Bouton {
  std::vector<gfx::Img> images;  // 8: two sets of four states
  Bouton() {
    // Seeds 1 to 8 make the pictures all different, so a mix-up of sets or states shows. The
    // picture of set `jeu` and state `etat` is at jeu * 4 + etat.
    for (unsigned i = 0; i < 8; ++i) images.push_back(Motif(16, 10, 8, i + 1));
  }
  // The pointers are valid only while this Bouton lives. The temporary passed in InfoRecords lasts
  // until the end of the call, which is long enough for the writer.
  std::vector<const gfx::Img*> Pointeurs() const {
    std::vector<const gfx::Img*> p;
    for (auto& i : images) p.push_back(&i);
    return p;
  }
};

// Writes a two-set button into a new sub-storage of `racine`. A failed ASSERT_TRUE here only
// leaves this helper; the calling test goes on.
void EcrireBouton(CStorage& racine, const std::string& nom, const Bouton& b, std::vector<AniEcr*> anis = {}) {
  CStorage st;
  ASSERT_TRUE(st.CreerSousStockage(racine, nom, true));
  // The writer wants one animation slot per picture, with null for none, so a short or missing
  // list is filled up to 8.
  anis.resize(8, nullptr);
  BtnEcr::Ecrire(st, b.Pointeurs(), anis, 1234, 56, 70, 80, true, true);
}

TEST(BtnEcr, WrittenDescriptionsAreReadBack) {
  Fichier f;
  const Bouton b;
  EcrireBouton(f.Racine(), "Bouton-1", b);
  CStorage st;
  ASSERT_TRUE(st.OuvrirSousStockage(f.Racine(), "Bouton-1", false, true));
  BtnEcr d;
  d.Lire(st);
  EXPECT_EQ(d.GetId(), 1234);
  EXPECT_EQ(d.GetIdTexte(), 56);
  EXPECT_EQ(d.GetX(), 70);
  EXPECT_EQ(d.GetY(), 80);
  EXPECT_EQ(d.GetNombreJeux(), 2);
  EXPECT_EQ(d.GetJeu(), 0);
  gfx::Img img;
  for (int jeu = 0; jeu < 2; ++jeu) {
    // GetImage takes only the state and works on the current set, so the set has to be chosen
    // first.
    d.SetJeu(jeu);
    for (int etat = 0; etat < 4; ++etat) {
      d.GetImage(etat, img);
      EXPECT_TRUE(MemesPixels(img, b.images[size_t(jeu * 4 + etat)])) << jeu << " " << etat;
    }
  }
  EXPECT_EQ(d.GetZBmp().GetImage().GetTransparent(), gfx::Img::COPAQUE) << "opaque";
  d.SetEtat(2);
  EXPECT_EQ(d.GetAnimation(), nullptr);
}

TEST(BtnEcr, AnAnimationReplacesTheHoveredFrame) {
  Fichier f;
  const Bouton b;
  // The animation comes from an encoded stream, read back as the writer wants it.
  const std::vector<gfx::Img> frames{Motif(16, 10, 8, 40), Motif(16, 10, 8, 41)};
  {
    CStream s;
    s.Creer(f.Racine(), "source");
    AniEcr::Encoder(s, {&frames[0], &frames[1]}, 100, gfx::Img::COPAQUE, 0, "");
  }
  CStream s;
  s.Ouvrir(f.Racine(), "source");
  AniEcr ani;
  ani.Lire(s);
  std::vector<AniEcr*> anis(8, nullptr);
  // Slot 2 is set 0, state 2. The same state of set 1 would be slot 6, which stays null; that is
  // why the last check finds no animation after SetJeu(1).
  anis[2] = &ani;
  EcrireBouton(f.Racine(), "Bouton-1", b, anis);

  CStorage st;
  ASSERT_TRUE(st.OuvrirSousStockage(f.Racine(), "Bouton-1", false, true));
  BtnEcr d;
  d.Lire(st);
  EXPECT_TRUE(d.HasAnimation(0, 2));
  EXPECT_FALSE(d.HasAnimation(0, 1));
  gfx::Img img;
  d.GetImage(2, img);
  EXPECT_TRUE(MemesPixels(img, frames[0]));
  d.GetImage(1, img);
  EXPECT_TRUE(MemesPixels(img, b.images[1]));
  d.SetEtat(2);
  ASSERT_NE(d.GetAnimation(), nullptr);
  EXPECT_EQ(d.GetAnimation()->GetNombreFrames(), 2);
  d.SetJeu(1);
  EXPECT_EQ(d.GetAnimation(), nullptr) << "set 1 has none";
}

TEST(BtnEcr, InfoRecords) {
  struct Cas {
    const char* what;
    base::Bytes info;
    bool accepte;
  };
  // Builds an Info record: the size field, id, text id, x, y and the number of sets make 4 + 16 +
  // 1 = 21 bytes, then zeros up to `length`. The size field and the real length are separate, so
  // each can be wrong on its own.
  auto record = [](uint32_t size, uint8_t sets, size_t length) {
    base::ByteWriter w;
    w.U32(size);
    for (int32_t v : {7, 8, 9, 10}) w.I32(v);
    w.U8(sets);
    while (w.Data().size() < length) w.U8(0);
    w.Data().resize(length);
    return w.Data();
  };
  const Cas cas[] = {
      {"normal", record(24, 1, 24), true},
      {"23 bytes", record(24, 1, 23), false},
      {"record size 20", record(20, 1, 24), false},
      {"no image set", record(24, 0, 24), false},
      {"record size 32", record(32, 1, 32), true},
      {"two sets, one missing", record(24, 2, 24), false},
  };
  for (const Cas& c : cas) {
    Fichier f;
    EcrireBouton(f.Racine(), "B", Bouton());
    CStorage st;
    ASSERT_TRUE(st.OuvrirSousStockage(f.Racine(), "B", true, true));
    // The button is written with two sets and loses the picture of the second, for each case. A
    // record that announces one set must still load, while one that announces two must be refused.
    ASSERT_TRUE(st.SupprimerElement("Image-1"));
    Remplacer(st, "Info", c.info);
    BtnEcr d;
    try {
      d.Lire(st);
      EXPECT_TRUE(c.accepte) << c.what;
      EXPECT_EQ(d.GetId(), 7) << c.what;
      EXPECT_EQ(d.GetY(), 10) << c.what;
    } catch (const base::FileException& e) {
      EXPECT_FALSE(c.accepte) << c.what;
      EXPECT_EQ(e.m_cause, base::FileException::genericException) << c.what;
      // A refused record leaves no half-read button behind: the number of sets is back to 0.
      EXPECT_EQ(d.GetNombreJeux(), 0) << c.what;
    }
  }
}

TEST(BtnEcr, WriterRefusesBadLists) {
  Fichier f;
  CStorage st;
  ASSERT_TRUE(st.CreerSousStockage(f.Racine(), "B", true));
  const gfx::Img a = Motif(4, 4, 8, 1);
  // Refused in turn: no pictures, four null pictures without any animation, three pictures where a
  // set takes four, and one animation slot for four pictures.
  EXPECT_THROW(BtnEcr::Ecrire(st, {}, {}, 1, 0, 0, 0, false, false), base::FileException);
  EXPECT_THROW(BtnEcr::Ecrire(st, {nullptr, nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}, 1, 0, 0, 0,
                              false, false),
               base::FileException);
  EXPECT_THROW(BtnEcr::Ecrire(st, {&a, &a, &a}, {nullptr, nullptr, nullptr}, 1, 0, 0, 0, false, false), base::FileException);
  EXPECT_THROW(BtnEcr::Ecrire(st, {&a, &a, &a, &a}, {nullptr}, 1, 0, 0, 0, false, false), base::FileException);
}

}  // namespace
