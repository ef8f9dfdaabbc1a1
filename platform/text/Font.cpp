/*
 * Finds a font file for a requested face, style and character set through fontconfig, opens it
 * with FreeType, and lays out and draws text with it. `Font::Create` looks among the recent fonts
 * before `Open` matches and measures a new one. `Shape` takes UTF-16 text through FriBidi levels,
 * a face for each character and HarfBuzz, and gives glyphs in visual order with positions in 1/64
 * pixel; `Render` draws that result through a callback. `g_mutex` covers the library and the
 * opening of faces, `g_matchMutex` the caches; the two are not held together.
 */
#include "platform/text/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_GLYPH_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/base/CodePage.h"

namespace text {

namespace {

std::mutex g_mutex;  // FreeType library and fontconfig set-up
FT_Library g_ft = nullptr;

FT_Library Library() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_ft) {
    FcInit();
    FT_Init_FreeType(&g_ft);
  }
  return g_ft;
}

std::string Lower(std::string s) {
  // The cast matters: `tolower` is undefined for the negative values a signed `char` can hold.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Code points of a UTF-16 text, with the offset of each one's first unit.
void Decode(const std::u16string& s, std::vector<FriBidiChar>& cps, std::vector<uint32_t>& offs) {
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    offs.push_back(uint32_t(i));
    // Only a complete pair is joined; a lone surrogate passes through as its own code point. D83D
    // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    cps.push_back(c);
  }
}

// Rounds 1/64 pixels to the nearest whole pixel: 95 gives 1, 96 (one and a half) gives 2.
int Round26(long v) { return int((v + 32) >> 6); }

}  // namespace

// The comparison ignores case, but a name that is not listed is returned in its own spelling. The
// Liberation faces have the same character widths as the faces they replace here, so line lengths
// hold.
std::string SubstituteFaceName(const std::string& face) {
  const std::string f = Lower(face);
  if (f == "arial" || f == "helvetica" || f == "ms sans serif" || f == "ms shell dlg") return "Liberation Sans";
  if (f == "times new roman" || f == "times") return "Liberation Serif";
  if (f == "courier new" || f == "courier") return "Liberation Mono";
  if (f == "lumephont") return "DejaVu Sans";  // the phonetic face: needs IPA coverage
  return face;
}

// One language stands for the whole character set in fontconfig requests. An empty answer means
// that no language is asked for, and the matching then skips its language test.
std::string LanguageOfCharset(uint8_t cs) {
  switch (cs) {
    case 128: return "ja";
    case 129: return "ko";
    case 134: return "zh-cn";
    case 136: return "zh-tw";
    case 161: return "el";
    case 162: return "tr";
    case 163: return "vi";
    case 177: return "he";
    case 178: return "ar";
    case 186: return "lt";
    case 204: return "ru";
    case 222: return "th";
    case 238: return "pl";
    default: return "";
  }
}

namespace {

// `weight` is on the OpenType scale (400 regular, 700 bold), not on fontconfig's; `index` picks
// the face inside a file that holds several.
struct Match {
  std::string file;
  int index = 0;
  std::string family;
  int weight = 400;
  bool italic = false;
};

// One opened face at the font's em size, with HarfBuzz's view of it.
struct OpenFace {
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  std::string file;
  int index = 0;
  std::string family;
  bool emboldenSynthetic = false;
  bool slantSynthetic = false;
  ~OpenFace() {
    // The HarfBuzz font holds its own reference to the FreeType face, so it is released first and
    // the face's last reference goes after it.
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
  }
  // Glyph index 0 is FreeType's answer for a character the face does not map.
  bool Has(uint32_t c) const { return FT_Get_Char_Index(face, c) != 0; }
};

// Opens the face of a match at an em size, with the synthetic bold and slant the style asks for
// and the face lacks; null when FreeType cannot open it.
std::unique_ptr<OpenFace> OpenAt(const Match& m, FT_F26Dot6 em, const FontSpec& spec);

bool MatchCoveringFace(uint32_t c, int weight, bool italic, Match& out);

}  // namespace

// Faces are added but not removed or reordered, so an index kept in `standIn` or in a `Glyph`
// stays good for the life of the font. Shaping can add faces, even from the `const` methods of
// `Font`.
struct Font::Impl {
  // faces[0] is the font's own face; the others stand in for characters it has no glyph for,
  // opened when such a character is first shaped.
  std::vector<std::unique_ptr<OpenFace>> faces;
  // The face of each character the own face lacks (0: none has it, the own face's box is drawn).
  std::map<uint32_t, uint8_t> standIn;
  FT_F26Dot6 em = 0;

  const OpenFace& Own() const { return *faces[0]; }

  // The face that draws `c`, after a character drawn with face `previous`: the own face when it
  // has the glyph; a mark or a format character stays with the face of the character it belongs
  // to; otherwise the first open stand-in that has it, else the face fontconfig finds for it.
  uint8_t FaceFor(uint32_t c, uint8_t previous, const FontSpec& spec) {
    // Spaces and control characters take the face before them, so they do not split a piece or
    // start a search for a glyph.
    if (c <= 0x20) return previous;
    if (previous != 0 && BelongsToPrevious(c) && faces[previous]->Has(c)) return previous;
    if (Own().Has(c)) return 0;
    // A stored 0 is an answer too, so a character that no face has is searched for once per font.
    if (auto it = standIn.find(c); it != standIn.end()) return it->second;
    uint8_t found = 0;
    for (size_t k = 1; k < faces.size() && !found; ++k)
      if (faces[k]->Has(c)) found = uint8_t(k);
    Match m;
    // Face numbers are kept in a `uint8_t`; the limit of 256 faces keeps the highest number at
    // 255.
    if (!found && faces.size() < 256 && MatchCoveringFace(c, spec.weight, spec.italic, m)) {
      // Fontconfig may name a file that is already open; that face is used rather than opened
      // twice.
      for (size_t k = 1; k < faces.size() && !found; ++k)
        if (faces[k]->file == m.file && faces[k]->index == m.index) found = uint8_t(k);
      // Fontconfig's coverage is checked against the glyph lookup of the opened face; one that
      // fails is closed again when `f` goes out of scope.
      if (!found)
        if (auto f = OpenAt(m, em, spec); f && f->Has(c)) {
          faces.push_back(std::move(f));
          found = uint8_t(faces.size() - 1);
        }
    }
    standIn[c] = found;
    return found;
  }

  static bool BelongsToPrevious(uint32_t c) {
    return IsCombiningMark(c) ||
           hb_unicode_general_category(hb_unicode_funcs_get_default(), c) == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
  }
};

bool IsCombiningMark(uint32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// Joins each mark to the character before it where Unicode has a single code point for the two:
// "e" and U+0301 become U+00E9. Marks that have no such form are kept as they are.
std::string ComposeMarks(const std::string& utf8) {
  const std::u16string u = base::Utf8ToUtf16(utf8);
  std::vector<uint32_t> points;
  for (size_t i = 0; i < u.size(); ++i) {
    uint32_t c = u[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size()) c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(u[++i]) - 0xDC00);
    points.push_back(c);
  }
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  std::vector<uint32_t> out;
  // `npos` until the first character that is not a mark, so marks at the start of the text have
  // nothing to join and are copied.
  size_t base = std::string::npos;  // the last character a mark may join
  for (uint32_t c : points) {
    hb_codepoint_t joined = 0;
    if (base != std::string::npos && IsCombiningMark(c) && hb_unicode_compose(funcs, out[base], c, &joined)) {
      // The joined character replaces the base, so the next mark tries to join the result: "a",
      // U+0323, U+0302 goes through U+1EA1 to U+1EAD.
      out[base] = joined;
      continue;
    }
    // A mark that could not join does not become the base; a later mark still tries the character
    // before it.
    if (!IsCombiningMark(c)) base = out.size();
    out.push_back(c);
  }
  std::u16string back;
  for (uint32_t c : out) {
    // Splits into a surrogate pair again: 0x1F600 less 0x10000 is 0xF600, which gives D83D and
    // DE00.
    if (c >= 0x10000) {
      back += char16_t(0xD800 + ((c - 0x10000) >> 10));
      back += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      back += char16_t(c);
    }
  }
  return base::Utf16ToUtf8(back);
}

namespace {

// Fontconfig counts weights on its own scale, where regular is 80 and bold 200; these become 400
// and 700.
int OldWeight(int fcWeight) { return int(FcWeightToOpenType(fcWeight)); }

// Fontconfig's answers, asked once per request: every screen makes its fonts again, and a match
// costs more than the rest of making the font. Registering a font changes the answers.
using MatchKey = std::tuple<std::string, int, bool, std::string>;
std::mutex g_matchMutex;
// The `bool` keeps failed requests as well, so a face that is not there is not asked for again.
std::map<MatchKey, std::pair<bool, Match>> g_matches;
unsigned g_matchGeneration = 0;  // a match made across a registration is not kept

bool MatchFaceUncached(const std::string& family, int weight, bool italic, const std::string& lang, Match& out);

// The fonts made last, most recent first: a screen copies its fonts many times over, and every
// screen makes the same few again; opening a face costs as much as laying out a page of text.
using FontKey = std::tuple<std::string, int, int, bool, int, uint8_t>;
// A font pushed out of the list lives on for as long as a caller holds it.
constexpr size_t kFontsKept = 64;
std::list<std::pair<FontKey, std::shared_ptr<Font>>> g_fonts;  // under g_matchMutex

// A fontconfig answer from its cache, else asked (`ask`) and kept, unless a registration came in
// between.
template <class Key, class Ask>
bool Cached(std::map<Key, std::pair<bool, Match>>& cache, const Key& key, Match& out, Ask ask) {
  // Read under the lock before asking, and compared after, to notice a registration that came in
  // while `ask` ran.
  unsigned generation;
  {
    std::lock_guard<std::mutex> lock(g_matchMutex);
    if (auto it = cache.find(key); it != cache.end()) {
      out = it->second.second;
      return it->second.first;
    }
    generation = g_matchGeneration;
  }
  Match m;
  // Runs without `g_matchMutex`, because the question is slow and takes `g_mutex` through
  // `Library`. Two threads may ask the same thing at once; the second answer then replaces the
  // first.
  const bool ok = ask(m);
  std::lock_guard<std::mutex> lock(g_matchMutex);
  if (generation == g_matchGeneration) cache[key] = {ok, m};
  // Written on failure too, so callers must look at the result before they use `out`.
  out = m;
  return ok;
}

bool MatchFace(const std::string& family, int weight, bool italic, const std::string& lang, Match& out) {
  return Cached(g_matches, MatchKey{family, weight, italic, lang}, out,
                [&](Match& m) { return MatchFaceUncached(family, weight, italic, lang, m); });
}

// The file, index, family and style of a font pattern; false without a file.
bool ReadMatch(FcPattern* p, Match& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return false;
  // The string belongs to the pattern; the copy lets the match outlive it.
  out.file = reinterpret_cast<const char*>(file);
  out.index = 0;
  FcPatternGetInteger(p, FC_INDEX, 0, &out.index);
  FcChar8* fam = nullptr;
  if (FcPatternGetString(p, FC_FAMILY, 0, &fam) == FcResultMatch) out.family = reinterpret_cast<const char*>(fam);
  // These values stand when the pattern names no weight or slant. Further down, an oblique face
  // counts as italic, since anything but roman does.
  int w = FC_WEIGHT_REGULAR, sl = FC_SLANT_ROMAN;
  FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
  FcPatternGetInteger(p, FC_SLANT, 0, &sl);
  out.weight = OldWeight(w);
  out.italic = sl != FC_SLANT_ROMAN;
  return true;
}

bool MatchFaceUncached(const std::string& family, int weight, bool italic, const std::string& lang, Match& out) {
  // Also makes `g_ft`, which `Open` and `OpenAt` use directly after a match. An answer from the
  // cache means that this has run before.
  Library();
  FcPattern* pat = FcPatternCreate();
  // Without a family, fontconfig is free to choose by language and style.
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, int(FcWeightFromOpenType(weight)));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  if (!lang.empty()) {
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    // The pattern has its own copy of the set.
    FcLangSetDestroy(ls);
  }
  // `FcFontMatch` expects both substitutions first: the configured aliases, then defaults for what
  // is still unset.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!m) return false;
  bool ok = false;
  if (ReadMatch(m, out)) {
    ok = true;
    // `FcFontMatch` gives the nearest face even when it lacks the language, so the language is
    // checked here. The same language for another territory passes. `have` belongs to `m`, which
    // must stay until the check is done.
    if (!lang.empty()) {
      FcLangSet* have = nullptr;
      ok = FcPatternGetLangSet(m, FC_LANG, 0, &have) == FcResultMatch &&
           FcLangSetHasLang(have, reinterpret_cast<const FcChar8*>(lang.c_str())) != FcLangDifferentLang;
    }
  }
  FcPatternDestroy(m);
  return ok;
}

// The stand-in faces found for characters, by character and style, asked once.
using CoverKey = std::tuple<uint32_t, int, bool>;
std::map<CoverKey, std::pair<bool, Match>> g_covering;  // under g_matchMutex

bool MatchCoveringFaceUncached(uint32_t c, int weight, bool italic, Match& out) {
  Library();
  FcPattern* pat = FcPatternCreate();
  FcCharSet* want = FcCharSetCreate();
  FcCharSetAddChar(want, c);
  FcPatternAddCharSet(pat, FC_CHARSET, want);
  FcCharSetDestroy(want);
  FcPatternAddInteger(pat, FC_WEIGHT, int(FcWeightFromOpenType(weight)));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  // `FcFalse` keeps the whole sorted list, including faces that add no new characters to those
  // before them.
  FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
  FcPatternDestroy(pat);
  if (!set) return false;
  // Fontconfig's order for the style, coverage first; the first scalable face that has the
  // character is taken.
  bool ok = false;
  for (int i = 0; i < set->nfont && !ok; ++i) {
    FcPattern* p = set->fonts[i];
    FcCharSet* have = nullptr;
    FcBool scalable = FcTrue;
    // The character set in the request only affects the order, so each candidate is checked for
    // the character itself.
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &have) != FcResultMatch || !FcCharSetHasChar(have, c)) continue;
    // A face that does not say whether it is scalable is taken as scalable.
    if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
    ok = ReadMatch(p, out);
  }
  FcFontSetDestroy(set);
  return ok;
}

bool MatchCoveringFace(uint32_t c, int weight, bool italic, Match& out) {
  return Cached(g_covering, CoverKey{c, weight, italic}, out,
                [&](Match& m) { return MatchCoveringFaceUncached(c, weight, italic, m); });
}

std::unique_ptr<OpenFace> OpenAt(const Match& m, FT_F26Dot6 em, const FontSpec& spec) {
  auto f = std::make_unique<OpenFace>();
  {
    // Opening a face changes the shared library object, so it is done by one thread at a time.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FT_New_Face(g_ft, m.file.c_str(), m.index, &f->face) != 0) {
      f->face = nullptr;
      return nullptr;
    }
  }
  // A width of 0 means the same as the height, and at 72 dpi a point is a pixel, so `em` is the
  // size in 1/64 pixel.
  FT_Set_Char_Size(f->face, 0, em, 72, 72);
  f->file = m.file;
  f->index = m.index;
  f->family = m.family;
  // A request for 700 that got a face of 400 is thickened; one that got 600 is left as it is.
  f->emboldenSynthetic = spec.weight >= 600 && m.weight < 600;
  f->slantSynthetic = spec.italic && !m.italic;
  // Must follow the size call: HarfBuzz takes its scale from the face when the font is created.
  f->hb = hb_ft_font_create_referenced(f->face);
  return f;
}

}  // namespace

std::shared_ptr<Font> Font::Create(const FontSpec& spec) {
  const FontKey key{spec.face, spec.height, spec.weight, spec.italic, spec.escapement, spec.charset};
  unsigned generation;
  {
    std::lock_guard<std::mutex> lock(g_matchMutex);
    for (auto it = g_fonts.begin(); it != g_fonts.end(); ++it)
      if (it->first == key) {
        // `splice` relinks the node without moving it, so `it` is still good for the return below.
        g_fonts.splice(g_fonts.begin(), g_fonts, it);
        return it->second;
      }
    generation = g_matchGeneration;
  }
  // Called without the lock, since the matching inside takes `g_matchMutex` itself and a second
  // lock by the same thread would hang.
  std::shared_ptr<Font> font = Open(spec);
  if (!font) return font;
  std::lock_guard<std::mutex> lock(g_matchMutex);
  // After a registration in between, the font still goes to the caller but is not kept, as a new
  // request might now find another file.
  if (generation == g_matchGeneration) {
    g_fonts.emplace_front(key, font);
    if (g_fonts.size() > kFontsKept) g_fonts.pop_back();
  }
  return font;
}

std::shared_ptr<Font> Font::Open(const FontSpec& spec) {
  const std::string lang = LanguageOfCharset(spec.charset);
  const std::string family = SubstituteFaceName(spec.face);
  Match m;
  // The old font mapper weighed the character set above the face name: when the named face cannot
  // show the script, any face that can is taken.
  bool scriptOk = MatchFace(family, spec.weight, spec.italic, lang, m) || MatchFace("", spec.weight, spec.italic, lang, m);
  // The last try drops the language and accepts the named face, or its nearest substitute, without
  // the script. `obtainedCharset_` is then 0, which tells the caller that the script was not
  // obtained.
  if (!scriptOk && !MatchFace(family, spec.weight, spec.italic, "", m)) return nullptr;

  std::shared_ptr<Font> font(new Font());
  font->spec_ = spec;
  font->family_ = m.family;
  font->file_ = m.file;
  font->obtainedCharset_ = scriptOk ? spec.charset : 0;
  font->impl_ = std::make_unique<Impl>();
  auto own = std::make_unique<OpenFace>();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FT_New_Face(g_ft, m.file.c_str(), m.index, &own->face) != 0) {
      own->face = nullptr;
      return nullptr;
    }
  }
  FT_Face face = own->face;
  own->file = m.file;
  own->index = m.index;
  own->family = m.family;
  own->emboldenSynthetic = spec.weight >= 600 && m.weight < 600;
  own->slantSynthetic = spec.italic && !m.italic;
  font->impl_->faces.push_back(std::move(own));

  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const double upem = face->units_per_EM ? face->units_per_EM : 1000;
  // The Windows cell measures come first, then the face's general ones. `descender` is negative
  // below the baseline, hence the change of sign.
  double winAsc = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
  double winDesc = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
  // Keeps the division for a positive height away from zero.
  if (winAsc + winDesc <= 0) winAsc = upem, winDesc = 0;

  // A negative height is the em size and a positive one the whole cell; 0 means an em of 12
  // pixels. With 1000 units per em, an ascent of 900 and a descent of 300, height 24 gives 24 *
  // 1000 / 1200 = 20 pixels per em.
  int h = spec.height == 0 ? -12 : spec.height;
  double ppem = h < 0 ? -h : h * upem / (winAsc + winDesc);
  if (ppem < 1) ppem = 1;
  if (ppem > 2000) ppem = 2000;
  font->impl_->em = FT_F26Dot6(std::lround(ppem * 64));
  FT_Set_Char_Size(face, 0, font->impl_->em, 72, 72);

  Metrics& mt = font->metrics_;
  const double scale = ppem / upem;
  mt.ascent = int(std::lround(winAsc * scale));
  mt.descent = int(std::lround(winDesc * scale));
  // The sum of the rounded parts, so the three values agree. For the em of 20 above: ascent 18,
  // descent 6, height 24 and internal leading 4.
  mt.height = mt.ascent + mt.descent;
  mt.internalLeading = std::max(0, mt.height - int(std::lround(ppem)));
  if (hhea) {
    // What the face's own line spacing has beyond the Windows cell; `Descender` is negative, so
    // subtracting it adds. 950 + 250 + 100 - 1200 leaves 100 units, 2 pixels at an em of 20.
    double lineGap = double(hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (winAsc + winDesc);
    mt.externalLeading = std::max(0, int(std::lround(lineGap * scale)));
  }
  mt.aveCharWidth = os2 && os2->xAvgCharWidth > 0 ? int(std::lround(os2->xAvgCharWidth * scale)) : int(std::lround(ppem / 2));
  mt.maxCharWidth = int(std::lround(face->max_advance_width * scale));
  // Synthetic bold makes each glyph one pixel wider, and `Shape` adds the same to each advance.
  if (font->impl_->Own().emboldenSynthetic) {
    mt.aveCharWidth += 1;
    mt.maxCharWidth += 1;
  }
  // Made only now because the size had to be set first; `Shape` needs it.
  font->impl_->faces[0]->hb = hb_ft_font_create_referenced(face);
  return font;
}

Font::~Font() = default;

bool Font::Covers(const std::u16string& s) const {
  std::vector<FriBidiChar> cps;
  std::vector<uint32_t> offs;
  Decode(s, cps, offs);
  for (FriBidiChar c : cps)
    if (c > 0x20 && !impl_->Own().Has(c)) return false;
  return true;
}

bool Font::Shows(const std::u16string& s) const {
  std::vector<FriBidiChar> cps;
  std::vector<uint32_t> offs;
  Decode(s, cps, offs);
  uint8_t previous = 0;
  for (FriBidiChar c : cps) {
    previous = impl_->FaceFor(c, previous, spec_);
    // `FaceFor` also returns a face when none has the character, so the glyph is checked again.
    if (c > 0x20 && !impl_->faces[previous]->Has(c)) return false;
  }
  return true;
}

std::string Font::FamilyFor(char32_t c) const { return impl_->faces[impl_->FaceFor(c, 0, spec_)]->family; }

ShapedRun Font::Shape(const std::u16string& s, int extra) const {
  ShapedRun out;
  if (s.empty()) return out;
  std::vector<FriBidiChar> cps;
  std::vector<uint32_t> offs;
  Decode(s, cps, offs);
  const int n = int(cps.size());

  std::vector<FriBidiCharType> types(n);
  std::vector<FriBidiBracketType> brackets(n);
  std::vector<FriBidiLevel> levels(n);
  fribidi_get_bidi_types(cps.data(), n, types.data());
  fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
  // Lets FriBidi take the direction from the text, by its first strongly directed character. If
  // the analysis fails, everything is laid out from left to right.
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data())) {
    std::fill(levels.begin(), levels.end(), 0);
    base = FRIBIDI_PAR_LTR;
  }
  out.rightToLeft = FRIBIDI_IS_RTL(base);
  out.levels.assign(s.size(), 0);
  for (int i = 0; i < n; ++i) {
    // Both units of a surrogate pair get the level of their character, so `levels` can be indexed
    // by UTF-16 offset.
    const uint32_t end = i + 1 < n ? offs[i + 1] : uint32_t(s.size());
    for (uint32_t u = offs[i]; u < end; ++u) out.levels[u] = uint8_t(levels[i]);
  }

  // The face of each character: the own one, or the face standing in for a character it lacks.
  std::vector<uint8_t> faceOf(size_t(n), 0);
  // Goes in text order, because each choice depends on the face chosen just before it.
  for (int i = 0; i < n; ++i) faceOf[size_t(i)] = impl_->FaceFor(cps[size_t(i)], i > 0 ? faceOf[size_t(i - 1)] : 0, spec_);

  // Runs of one level, in logical order.
  struct Run { int start, end; FriBidiLevel level; std::vector<Glyph> glyphs; long width = 0; };
  std::vector<Run> runs;
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && levels[j] == levels[i]) ++j;
    runs.push_back({i, j, levels[i], {}});
    i = j;
  }
  for (Run& r : runs) {
    // Pieces of one face each, shaped in the context of the whole text; a right-to-left run
    // shows its pieces from right to left.
    struct Piece { std::vector<Glyph> glyphs; long width = 0; };
    std::vector<Piece> pieces;
    for (int i = r.start; i < r.end;) {
      int j = i;
      while (j < r.end && faceOf[size_t(j)] == faceOf[size_t(i)]) ++j;
      const OpenFace& f = *impl_->faces[faceOf[size_t(i)]];
      hb_buffer_t* buf = hb_buffer_create();
      const uint32_t startUnit = offs[size_t(i)];
      const uint32_t endUnit = j < n ? offs[size_t(j)] : uint32_t(s.size());
      // HarfBuzz gets the whole text and the range to shape, so letters at the edge of a piece
      // still take their joined forms, and clusters are offsets into the whole text.
      hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(s.data()), int(s.size()), startUnit, int(endUnit - startUnit));
      // Set before the guess, which fills in only what is still unset, here the script and the
      // language.
      hb_buffer_set_direction(buf, (r.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buf);
      hb_shape(f.hb, buf, nullptr, 0);
      unsigned count = 0;
      hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
      hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
      Piece piece;
      long pen = 0;
      for (unsigned g = 0; g < count; ++g) {
        Glyph gl;
        // After shaping, `codepoint` holds a glyph index, not a character.
        gl.index = info[g].codepoint;
        gl.cluster = info[g].cluster;
        gl.x = int(pen + pos[g].x_offset);
        gl.y = int(pos[g].y_offset);
        gl.face = faceOf[size_t(i)];
        long adv = pos[g].x_advance;
        if (f.emboldenSynthetic) adv += 64;
        // Letter spacing goes after each character: after the last glyph of its cluster.
        bool lastOfCluster = g + 1 == count || info[g + 1].cluster != info[g].cluster;
        // A ligature gets the spacing once. With `extra` 2, an advance of 640 in a synthetic bold
        // face becomes 640 + 64 + 128 = 832.
        if (lastOfCluster) adv += long(extra) * 64;
        gl.advance = int(adv);
        pen += adv;
        piece.glyphs.push_back(gl);
      }
      piece.width = pen;
      hb_buffer_destroy(buf);
      pieces.push_back(std::move(piece));
      i = j;
    }
    // HarfBuzz already gives the glyphs of a right-to-left piece in visual order, so only the
    // order of the pieces is turned.
    if (r.level & 1) std::reverse(pieces.begin(), pieces.end());
    long pen = 0;
    for (Piece& p : pieces) {
      for (Glyph g : p.glyphs) {
        // Positions start at 0 in each piece; they are moved into the run here and into the line
        // at the end.
        g.x += int(pen);
        r.glyphs.push_back(g);
      }
      pen += p.width;
    }
    r.width = pen;
  }
  // Visual order of the runs: reverse every sequence at or above each odd level, highest first.
  FriBidiLevel maxLevel = 0, minOdd = 255;
  for (auto& r : runs) {
    maxLevel = std::max(maxLevel, r.level);
    if (r.level & 1) minOdd = std::min<FriBidiLevel>(minOdd, r.level);
  }
  // Only whole runs move, as their glyphs are in visual order already. Runs of levels 1, 2, 1 (a
  // number inside Hebrew) stay put at level 2, then all three are reversed at level 1, so the last
  // run comes first.
  for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level >= lvl) {
        size_t j = i;
        while (j < runs.size() && runs[j].level >= lvl) ++j;
        std::reverse(runs.begin() + long(i), runs.begin() + long(j));
        i = j;
      } else {
        ++i;
      }
    }
  }
  long pen = 0;
  for (auto& r : runs) {
    for (auto g : r.glyphs) {
      g.x += int(pen);
      out.glyphs.push_back(g);
    }
    pen += r.width;
  }
  // Rounded once from the exact sum, so rounding errors do not add up over the glyphs.
  out.width = Round26(pen);
  return out;
}

int Font::CharWidth(char16_t c) const { return MeasureWidth(std::u16string(1, c)); }

void Font::Render(const std::u16string& s, int x, int y, int extra, RenderMode mode,
                  const std::function<void(int, int, uint8_t)>& plot) const {
  ShapedRun run = Shape(s, extra);
  // `escapement` is in tenths of a degree, counter-clockwise.
  const double a = spec_.escapement * M_PI / 1800.0;
  // (`x`, `y`) is the top left corner of unrotated text, and the baseline starts `ascent` away
  // from it along the turned axis: at 0 the origin is (x, y + ascent), at 900 it is (x + ascent,
  // y).
  const double ca = std::cos(a), sa = std::sin(a);
  // Baseline origin of the rotated text, in screen pixels (y down).
  const double ox = x + metrics_.ascent * sa, oy = y + metrics_.ascent * ca;
  FT_Matrix rotation;
  rotation.xx = FT_Fixed(std::lround(ca * 65536));
  rotation.xy = FT_Fixed(std::lround(-sa * 65536));
  rotation.yx = FT_Fixed(std::lround(sa * 65536));
  rotation.yy = FT_Fixed(std::lround(ca * 65536));
  // Sized after `Shape`, which may have opened more faces.
  std::vector<bool> used(impl_->faces.size(), false);
  for (const Glyph& g : run.glyphs) {
    const OpenFace& of = *impl_->faces[g.face];
    FT_Face face = of.face;
    used[g.face] = true;
    FT_Matrix mat = rotation;
    if (of.slantSynthetic) {
      // Shear by about 12 degrees before the rotation.
      FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
      // The product is stored in the second argument, so `shear` now holds both steps, with the
      // slant applied to the glyph first.
      FT_Matrix_Multiply(&mat, &shear);
      mat = shear;
    }
    FT_Vector delta;
    // The glyph's place on the line is turned as well and handed to FreeType in 1/64 pixel, which
    // keeps its fraction of a pixel.
    delta.x = FT_Pos(std::lround(g.x * ca - g.y * sa));
    delta.y = FT_Pos(std::lround(g.x * sa + g.y * ca));
    FT_Set_Transform(face, &mat, &delta);
    // Embedded bitmaps are left out because the transform works only on outlines.
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | (mode == RenderMode::Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // A glyph that fails to load is skipped; the others keep their places, which `Shape` has
    // already fixed.
    if (FT_Load_Glyph(face, g.index, flags) != 0) continue;
    if (of.emboldenSynthetic) FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, mode == RenderMode::Mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int left = int(std::lround(ox)) + face->glyph->bitmap_left;
    // `bitmap_top` counts upwards from the baseline while the screen counts downwards.
    const int top = int(std::lround(oy)) - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
      const unsigned char* line = bm.buffer + long(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        uint8_t cov;
        // Monochrome rows pack eight pixels in a byte, the leftmost in the highest bit: column 10
        // is byte 1, mask 0x20. Both forms end up as a coverage from 0 to 255.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          cov = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
        else
          cov = line[col];
        if (cov) plot(left + int(col), top + int(row), cov);
      }
    }
  }
  // A transform stays on its face until it is replaced, and these faces serve later calls too.
  for (size_t k = 0; k < used.size(); ++k)
    if (used[k]) FT_Set_Transform(impl_->faces[k]->face, nullptr, nullptr);
}

bool RegisterApplicationFont(const std::string& path) {
  Library();
  {
    std::lock_guard<std::mutex> lock(g_matchMutex);
    g_matches.clear();
    g_covering.clear();
    // Drops only the list's references; fonts that callers hold go on working with the files they
    // have.
    g_fonts.clear();
    ++g_matchGeneration;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

std::vector<InstalledFace> FindFaces(const std::string& face, uint8_t charset) {
  Library();
  std::vector<InstalledFace> out;
  const std::string family = SubstituteFaceName(face);
  const std::string lang = LanguageOfCharset(charset);
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_WEIGHT, FC_SLANT, FC_LANG, nullptr);
  // Unlike a match, the list holds only faces of the family asked for, so an unknown name gives an
  // empty result. The patterns carry just the properties named in `os`, so whatever `ReadMatch` is
  // to find must be among them.
  FcFontSet* set = FcFontList(nullptr, pat, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  if (!set) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    // With no language for the character set, every face of the family is taken.
    if (!lang.empty()) {
      FcLangSet* have = nullptr;
      if (FcPatternGetLangSet(p, FC_LANG, 0, &have) != FcResultMatch ||
          FcLangSetHasLang(have, reinterpret_cast<const FcChar8*>(lang.c_str())) == FcLangDifferentLang)
        continue;
    }
    Match m;
    if (ReadMatch(p, m)) out.push_back({m.family, m.file, m.weight, m.italic});
  }
  FcFontSetDestroy(set);
  return out;
}

}  // namespace text
