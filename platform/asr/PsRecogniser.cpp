#include "platform/asr/PsRecogniser.h"

#include <pocketsphinx.h>

#include "platform/base/CodePage.h"

#include <cstdlib>
#include <cstring>

namespace asr {
namespace {

const char* const kDigits[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Latin letters with marks, as UTF-8 code points of the Latin-1 and Latin Extended-A blocks, folded
// to their base letter so that a name like "Café" still finds "cafe".
char FoldLatin(uint32_t cp) {
  static const char* const kLatin1 = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0..U+00FF
  if (cp >= 0xC0 && cp <= 0xDF) cp += 0x20;
  if (cp >= 0xE0 && cp <= 0xFF) {
    char c = kLatin1[cp - 0xE0];
    return c == '/' ? 0 : c;
  }
  if (cp >= 0x100 && cp <= 0x17F) {
    static const char* const kExtA =
        "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiijjjjkkklllllllllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
    return kExtA[cp - 0x100];
  }
  return 0;
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    uint8_t c = uint8_t(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + size_t(n) >= s.size() + (n == 0 ? 1 : 0)) {
      ++i;
      continue;
    }
    uint32_t cp = n == 0 ? c : uint32_t(c & (0x3F >> n));
    for (int k = 1; k <= n; ++k) cp = cp << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
    out.push_back(cp);
    i += size_t(n) + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string> NormaliseWords(const std::string& utf8) {
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    while (!cur.empty() && cur.back() == '\'') cur.pop_back();
    size_t s = 0;
    while (s < cur.size() && cur[s] == '\'') ++s;
    if (s < cur.size()) words.push_back(cur.substr(s));
    cur.clear();
  };
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp >= 'A' && cp <= 'Z') cp += 32;
    if (cp >= 'a' && cp <= 'z') {
      cur.push_back(char(cp));
    } else if (cp == '\'' || cp == 0x2019) {
      if (!cur.empty()) cur.push_back('\'');
    } else if (cp >= '0' && cp <= '9') {
      flush();
      words.push_back(kDigits[cp - '0']);
    } else if (char f = FoldLatin(cp)) {
      cur.push_back(f);
    } else {
      flush();
    }
  }
  flush();
  return words;
}

std::string LetterToSound(const std::string& w) {
  struct Rule {
    const char* letters;
    const char* phones;
  };
  static const Rule kRules[] = {
      {"tch", "CH"}, {"igh", "AY"}, {"th", "TH"}, {"sh", "SH"}, {"ch", "CH"}, {"ph", "F"},  {"ck", "K"},
      {"ng", "NG"},  {"ee", "IY"},  {"ea", "IY"}, {"oo", "UW"}, {"ou", "AW"}, {"ow", "OW"}, {"ai", "EY"},
      {"ay", "EY"},  {"oa", "OW"},  {"oi", "OY"}, {"qu", "K W"}, {"wh", "W"}, {"er", "ER"}, {"ar", "AA R"},
      {"or", "AO R"}, {"a", "AE"},  {"b", "B"},   {"c", "K"},   {"d", "D"},   {"e", "EH"},  {"f", "F"},
      {"g", "G"},    {"h", "HH"},   {"i", "IH"},  {"j", "JH"},  {"k", "K"},   {"l", "L"},   {"m", "M"},
      {"n", "N"},    {"o", "AA"},   {"p", "P"},   {"q", "K"},   {"r", "R"},   {"s", "S"},   {"t", "T"},
      {"u", "AH"},   {"v", "V"},    {"w", "W"},   {"x", "K S"}, {"y", "IY"},  {"z", "Z"},
  };
  std::string letters;
  for (char c : w)
    if (c >= 'a' && c <= 'z' && (letters.empty() || letters.back() != c || c == 'e' || c == 'o')) letters.push_back(c);
  // A final silent e after a consonant.
  if (letters.size() > 2 && letters.back() == 'e' && std::strchr("aeiouy", letters[letters.size() - 2]) == nullptr)
    letters.pop_back();
  std::string phones;
  for (size_t i = 0; i < letters.size();) {
    for (const Rule& r : kRules) {
      size_t n = std::strlen(r.letters);
      if (letters.compare(i, n, r.letters) == 0) {
        if (!phones.empty()) phones += ' ';
        phones += r.phones;
        i += n;
        break;
      }
    }
  }
  return phones;
}

std::unique_ptr<PsRecogniser> PsRecogniser::Create(std::string* error) {
  std::string folder = "/usr/share/pocketsphinx/model/en-us";
  if (const char* m = std::getenv("VLS_ASR_MODEL"); m && *m) folder = m;
  std::string hmm = folder + "/en-us", dict = folder + "/cmudict-en-us.dict";
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-fsgusefiller",
                                 "no", "-samprate", "16000", "-logfn", "/dev/null", nullptr);
  if (!config) {
    *error = "cannot configure the recogniser with the model in " + folder;
    return nullptr;
  }
  ps_decoder_t* ps = ps_init(config);
  if (!ps) {
    cmd_ln_free_r(config);
    *error = "cannot load the acoustic model " + hmm;
    return nullptr;
  }
  // The free phone loop: one dictionary word per phone, any series of them. PocketSphinx's own
  // phone search with its phone language model is some ten times slower than real time here.
  static const char* const kPhones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH", "EH", "ER", "EY",
                                        "F",  "G",  "HH", "IH", "IY", "JH", "K",  "L",  "M",  "N",  "NG", "OW", "OY",
                                        "P",  "R",  "S",  "SH", "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};
  std::string loop = "#JSGF V1.0;\ngrammar phones;\npublic <loop> = (";
  for (size_t i = 0; i < sizeof kPhones / sizeof kPhones[0]; ++i) {
    std::string w = std::string("phone_") + kPhones[i];
    ps_add_word(ps, w.c_str(), kPhones[i], FALSE);
    loop += (i ? " | " : "") + w;
  }
  loop += ")+;\n";
  if (ps_set_jsgf_string(ps, "phones", loop.c_str()) != 0) {
    ps_free(ps);
    cmd_ln_free_r(config);
    *error = "cannot build the phone loop";
    return nullptr;
  }
  std::unique_ptr<PsRecogniser> r(new PsRecogniser());
  r->m_ps = ps;
  r->m_config = config;
  return r;
}

PsRecogniser::~PsRecogniser() {
  if (m_ps) ps_free(m_ps);
  if (m_config) cmd_ln_free_r(m_config);
}

std::string PsRecogniser::Pronunciation(const std::string& word) {
  char* p = ps_lookup_word(m_ps, word.c_str());
  if (p) {
    std::free(p);
    return word;
  }
  std::string phones = LetterToSound(word);
  if (phones.empty()) return "";
  ps_add_word(m_ps, word.c_str(), phones.c_str(), FALSE);
  return word;
}

std::vector<std::string> PsRecogniser::Words(const std::string& text, unsigned codePage) {
  std::vector<std::string> out;
  for (const std::string& w : NormaliseWords(codePage == 65001 ? text : base::ToUtf8(codePage, text))) {
    std::string known = Pronunciation(w);
    if (known.empty() && w.find('\'') != std::string::npos) {
      std::string plain;
      for (char c : w)
        if (c != '\'') plain.push_back(c);
      known = Pronunciation(plain);
    }
    if (!known.empty()) out.push_back(known);
  }
  return out;
}

bool PsRecogniser::Decode(const std::vector<int16_t>& samples, const char* search, std::string* hyp, long* ascr,
                          int* frames, int* speechFrames) {
  if (ps_set_search(m_ps, search) != 0) return false;
  if (ps_start_utt(m_ps) != 0) return false;
  ps_process_raw(m_ps, samples.data(), samples.size(), FALSE, TRUE);
  ps_end_utt(m_ps);
  int32 best = 0;
  const char* h = ps_get_hyp(m_ps, &best);
  *hyp = h ? h : "";
  *frames = ps_get_n_frames(m_ps);
  *ascr = 0;
  *speechFrames = 0;
  for (ps_seg_t* seg = ps_seg_iter(m_ps); seg; seg = ps_seg_next(seg)) {
    int32 a = 0, l = 0, b = 0;
    ps_seg_prob(seg, &a, &l, &b);
    *ascr += a;
    int sf = 0, ef = 0;
    ps_seg_frames(seg, &sf, &ef);
    const char* w = ps_seg_word(seg);
    if (w && w[0] != '<' && w[0] != '[' && std::strcmp(w, "SIL") != 0) *speechFrames += ef - sf + 1;
  }
  return true;
}

int PsRecogniser::ScoreOfGap(double gap) {
  // Gap per speech frame (scaled log units), calibrated on espeak-ng voices of four accents: right
  // replies lie between -20 and 15.
  static const double kLimits[7] = {20, 35, 50, 70, 90, 120, 160};
  int score = 7;
  for (double limit : kLimits) {
    if (gap <= limit) return score;
    --score;
  }
  return 0;
}

namespace {

// Splits hypothesis words into alternatives; with `sequence` any series, else exactly one.
bool Parse(const std::vector<std::string>& hyp, const std::vector<std::vector<std::string>>& alts, bool sequence,
           std::vector<int>* out) {
  size_t n = hyp.size();
  // reach[i]: alternative that ends a parse at i (-1: none), from[i]: where it began.
  std::vector<int> alt(n + 1, -1), from(n + 1, -1);
  std::vector<bool> ok(n + 1, false);
  ok[0] = true;
  for (size_t i = 0; i < n; ++i) {
    if (!ok[i] || (!sequence && i > 0)) continue;
    for (size_t a = 0; a < alts.size(); ++a) {
      const auto& w = alts[a];
      if (w.empty() || i + w.size() > n) continue;
      bool same = true;
      for (size_t k = 0; k < w.size() && same; ++k) same = hyp[i + k] == w[k];
      size_t j = i + w.size();
      if (same && !ok[j]) {
        ok[j] = true;
        alt[j] = int(a);
        from[j] = int(i);
      }
    }
  }
  if (n == 0 || !ok[n]) return false;
  out->clear();
  for (size_t j = n; j > 0; j = size_t(from[j])) out->insert(out->begin(), alt[j]);
  return true;
}

}  // namespace

bool PsRecogniser::Recognise(const std::vector<int16_t>& samples,
                             const std::vector<std::vector<std::string>>& alternatives, bool sequence,
                             PsOutcome* out) {
  *out = PsOutcome();
  std::string jsgf = "#JSGF V1.0;\ngrammar reply;\npublic <take> = ";
  std::string body;
  for (const auto& words : alternatives) {
    if (words.empty()) continue;
    if (!body.empty()) body += " | ";
    body += "(";
    for (size_t i = 0; i < words.size(); ++i) body += (i ? " " : "") + words[i];
    body += ")";
  }
  if (body.empty()) return false;
  jsgf += sequence ? "(" + body + ")+;\n" : body + ";\n";
  if (ps_set_jsgf_string(m_ps, "reply", jsgf.c_str()) != 0) return false;

  std::string hyp, phones;
  long ascrGrammar = 0, ascrPhones = 0;
  int frames = 0, speech = 0, phoneFrames = 0, phoneSpeech = 0;
  if (!Decode(samples, "reply", &hyp, &ascrGrammar, &frames, &speech)) return false;
  if (!Decode(samples, "phones", &phones, &ascrPhones, &phoneFrames, &phoneSpeech)) return false;
  out->hypothesis = hyp;
  out->frames = frames;
  out->speechFrames = speech;
  int denominator = speech > 0 ? speech : frames;
  out->gapPerFrame = denominator > 0 ? double(ascrPhones - ascrGrammar) / denominator : 1e9;
  out->score = ScoreOfGap(out->gapPerFrame);
  std::vector<std::string> words = NormaliseWords(hyp);
  if (hyp.empty()) {
    out->sequence.clear();
    return true;
  }
  if (!Parse(words, alternatives, sequence, &out->sequence)) {
    // The search ended outside the grammar: what was said is none of the alternatives. The one that
    // shares most words is named, with a score under every acceptance level worth the name.
    size_t best = 0, bestShared = 0;
    for (size_t a = 0; a < alternatives.size(); ++a) {
      size_t shared = 0;
      for (const auto& w : alternatives[a])
        for (const auto& h : words) shared += w == h;
      if (shared > bestShared) bestShared = shared, best = a;
    }
    out->sequence = {int(best)};
    out->score = 0;
  }
  return true;
}

}  // namespace asr
