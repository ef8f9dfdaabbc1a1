#include "platform/asr/PsRecogniser.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/glist.h>

#include "platform/base/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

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

std::vector<std::string> NormaliseWords(const std::string& utf8, std::vector<int>* tokens) {
  std::vector<std::string> words;
  if (tokens) tokens->clear();
  std::string cur;
  int token = 0, curToken = 0;
  bool inToken = false;
  auto push = [&](std::string w, int t) {
    words.push_back(std::move(w));
    if (tokens) tokens->push_back(t);
  };
  auto flush = [&] {
    while (!cur.empty() && cur.back() == '\'') cur.pop_back();
    size_t s = 0;
    while (s < cur.size() && cur[s] == '\'') ++s;
    if (s < cur.size()) push(cur.substr(s), curToken);
    cur.clear();
  };
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0xA0) {
      flush();
      if (inToken) ++token;
      inToken = false;
      continue;
    }
    inToken = true;
    if (cur.empty()) curToken = token;
    if (cp >= 'A' && cp <= 'Z') cp += 32;
    if (cp >= 'a' && cp <= 'z') {
      cur.push_back(char(cp));
    } else if (cp == '\'' || cp == 0x2019) {
      if (!cur.empty()) cur.push_back('\'');
    } else if (cp >= '0' && cp <= '9') {
      flush();
      push(kDigits[cp - '0'], token);
    } else if (char f = FoldLatin(cp)) {
      cur.push_back(f);
    } else {
      flush();
    }
  }
  flush();
  return words;
}

std::string LetterToSound(const std::string& w, bool asSpelt) {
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
  // Read as a learner reads the letters: plain vowels, no TH, a silent h.
  static const Rule kSpelt[] = {
      {"th", "T"},  {"sh", "SH"}, {"ch", "CH"}, {"ph", "F"},  {"ck", "K"},  {"ng", "NG"}, {"ee", "IY"},
      {"oo", "UW"}, {"qu", "K W"}, {"wh", "W"}, {"gh", "G"},  {"a", "AA"},  {"b", "B"},   {"c", "K"},
      {"d", "D"},   {"e", "EH"},  {"f", "F"},   {"g", "G"},   {"h", ""},    {"i", "IY"},  {"j", "JH"},
      {"k", "K"},   {"l", "L"},   {"m", "M"},   {"n", "N"},   {"o", "AO"},  {"p", "P"},   {"q", "K"},
      {"r", "R"},   {"s", "S"},   {"t", "T"},   {"u", "UW"},  {"v", "V"},   {"w", "W"},   {"x", "K S"},
      {"y", "IY"},  {"z", "Z"},
  };
  std::string letters;
  for (char c : w)
    if (c >= 'a' && c <= 'z' && (letters.empty() || letters.back() != c || c == 'e' || c == 'o')) letters.push_back(c);
  // A final silent e after a consonant.
  if (letters.size() > 2 && letters.back() == 'e' && std::strchr("aeiouy", letters[letters.size() - 2]) == nullptr)
    letters.pop_back();
  const Rule* const first = asSpelt ? std::begin(kSpelt) : std::begin(kRules);
  const Rule* const last = asSpelt ? std::end(kSpelt) : std::end(kRules);
  std::string phones;
  for (size_t i = 0; i < letters.size();) {
    for (const Rule* r = first; r != last; ++r) {
      size_t n = std::strlen(r->letters);
      if (letters.compare(i, n, r->letters) == 0) {
        if (!phones.empty() && *r->phones) phones += ' ';
        phones += r->phones;
        i += n;
        break;
      }
    }
  }
  return phones;
}

std::vector<std::string> AccentVariants(const std::string& phones, int most, unsigned rules) {
  enum Where { kAnywhere, kLast };
  struct Transfer {
    unsigned rule;
    const char* from;
    const char* to;  // "" drops the phone
    Where where;
  };
  // The likelier first: a cap keeps these.
  static const Transfer kTransfers[] = {
      {kAccentDh, "DH", "D", kAnywhere},       {kAccentTh, "TH", "T", kAnywhere},
      {kAccentH, "HH", "", kAnywhere},         {kAccentDevoice, "Z", "S", kLast},
      {kAccentDevoice, "D", "T", kLast},       {kAccentDevoice, "V", "F", kLast},
      {kAccentDevoice, "B", "P", kLast},       {kAccentDevoice, "G", "K", kLast},
      {kAccentDevoice, "JH", "CH", kLast},     {kAccentDevoice, "ZH", "SH", kLast},
      {kAccentDevoice, "DH", "TH", kLast},     {kAccentW, "W", "V", kAnywhere},
      {kAccentIhIy, "IH", "IY", kAnywhere},    {kAccentIhIy, "IY", "IH", kAnywhere},
      {kAccentFullVowel, "AH", "AA", kAnywhere}, {kAccentFullVowel, "ER", "EH R", kAnywhere},
      {kAccentDh, "DH", "Z", kAnywhere},       {kAccentTh, "TH", "S", kAnywhere},
      {kAccentOtherVowel, "UH", "UW", kAnywhere}, {kAccentOtherVowel, "UW", "UH", kAnywhere},
      {kAccentOtherVowel, "AE", "EH", kAnywhere}, {kAccentPureVowel, "EY", "EH", kAnywhere},
      {kAccentPureVowel, "OW", "AO", kAnywhere},
  };
  std::vector<std::string> p;
  {
    std::string cur;
    for (std::istringstream in(phones); in >> cur;) p.push_back(cur);
  }
  struct Change {
    size_t at;
    const char* to;
  };
  std::vector<Change> singles;
  for (const Transfer& t : kTransfers) {
    if (!(t.rule & rules)) continue;
    for (size_t i = 0; i < p.size(); ++i)
      if (p[i] == t.from && (t.where == kAnywhere || i + 1 == p.size())) singles.push_back({i, t.to});
  }
  auto apply = [&](std::initializer_list<const Change*> changes) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
      const char* phone = p[i].c_str();
      for (const Change* c : changes)
        if (c->at == i) phone = c->to;
      if (!*phone) continue;
      if (!out.empty()) out += ' ';
      out += phone;
    }
    return out;
  };
  std::vector<std::string> out;
  auto add = [&](std::string v) {
    if (int(out.size()) < most && !v.empty() && v != phones && std::find(out.begin(), out.end(), v) == out.end())
      out.push_back(std::move(v));
  };
  for (const Change& c : singles) add(apply({&c}));
  // Two changes, the likelier pairs first.
  for (size_t sum = 1; sum + 1 < 2 * singles.size() && int(out.size()) < most; ++sum)
    for (size_t a = 0; a < singles.size() && a < sum; ++a) {
      const size_t b = sum - a;
      if (b <= a || b >= singles.size() || singles[a].at == singles[b].at) continue;
      add(apply({&singles[a], &singles[b]}));
    }
  return out;
}

std::vector<std::string> BritishForms(const std::string& phones) {
  static const char* const kVowels[] = {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER",
                                        "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
  auto vowel = [](const std::string& p) { return std::find(std::begin(kVowels), std::end(kVowels), p) != std::end(kVowels); };
  std::vector<std::string> p;
  {
    std::string cur;
    for (std::istringstream in(phones); in >> cur;) p.push_back(cur);
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& phone : v) {
      if (phone.empty()) continue;
      if (!out.empty()) out += ' ';
      out += phone;
    }
    return out;
  };
  // No R after a vowel unless a vowel follows: ER is a plain schwa. The R after other vowels is
  // left as it is: "park" without it (P AA K) fitted "a cup of tea" better than the words said.
  std::vector<std::string> plain(p);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] == "ER" && !(i + 1 < p.size() && vowel(p[i + 1]))) plain[i] = "AH";
  // Then the rounded short o of "lot", "doctor" (the dictionary's AA, but not that of "car").
  std::vector<std::string> rounded(plain);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] == "AA" && !(i + 1 < p.size() && p[i + 1] == "R")) rounded[i] = "AO";
  std::vector<std::string> out;
  for (const std::vector<std::string>* form : {&plain, &rounded})
    if (std::string f = join(*form); !f.empty() && f != phones && std::find(out.begin(), out.end(), f) == out.end())
      out.push_back(std::move(f));
  return out;
}

namespace {

const char* const kPhones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH", "EH", "ER", "EY",
                               "F",  "G",  "HH", "IH", "IY", "JH", "K",  "L",  "M",  "N",  "NG", "OW", "OY",
                               "P",  "R",  "S",  "SH", "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};
constexpr size_t kPhoneCount = sizeof kPhones / sizeof kPhones[0];
const char* const kSilence = "<sil>";
const char* const kNoise = "[NOISE]";
const char* const kPhonePrefix = "phone_";

bool IsFiller(const std::string& w) { return !w.empty() && (w[0] == '<' || w[0] == '['); }
bool IsPhone(const std::string& w) { return w.compare(0, std::strlen(kPhonePrefix), kPhonePrefix) == 0; }

// An accent variant's dictionary name, "word~1": not an alternate of "word", which the grammar
// search would add to every search; the variants go only into the second try.
const char kVariantMark = '~';
// A word's British forms, "word~b1": in the searches of one-word grammars only.
const std::string kBritishMark = std::string(1, kVariantMark) + "b";

// "the(2)" -> "the": the decoder names a word's alternative pronunciations so; "the~1" -> "the".
std::string BaseWord(const char* w) {
  std::string s = w ? w : "";
  size_t p = s.find('(');
  if (p != std::string::npos && p > 0 && s.back() == ')') s.resize(p);
  if (size_t v = s.find(kVariantMark); v != std::string::npos && v > 0) s.resize(v);
  return s;
}

// The words of the garbage and free phone loops: every phone, a pause and a noise.
std::vector<std::string> LoopWords() {
  std::vector<std::string> w;
  for (const char* p : kPhones) w.push_back(std::string(kPhonePrefix) + p);
  w.push_back(kSilence);
  w.push_back(kNoise);
  return w;
}

}  // namespace

struct PsRecogniser::FreeRun {
  std::vector<int16_t> samples;
  std::vector<int16_t> dithered;
  std::vector<Segment> segments;
  int frames = 0;
  bool done = false;
  std::thread thread;
};

struct PsRecogniser::Retry {
  std::vector<int16_t> dithered;
  std::function<bool(const Decoder&)> make;
  Decoder side;  // its own decoder; none: the reply decoder's, when it is finished
  bool set = false, decoded = false;
  int passes = 0;  // of the take through the side decoder's front, the try's own among them
  std::vector<Segment> segments;
  int frames = 0;
  std::thread thread;
};

void PsRecogniser::FrontPasses(ps_decoder_t* ps, const std::vector<int16_t>& take, int passes) {
  std::vector<Segment> none;
  int frames = 0;
  if (passes > 0 && ps_set_search(ps, "front") == 0)
    for (int i = 0; i < passes; ++i) Decode(ps, take, &none, &frames);
}

bool PsRecogniser::LoadDictionary(const std::string& path, std::string* error) {
  // Read whole in one go (a character-wise copy took a tenth of the start-up), behind a newline so
  // that every entry starts after one.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  m_dictText.clear();
  if (size > 0) {
    m_dictText.assign(size_t(size) + 1, '\n');
    in.seekg(0);
    if (!in.read(m_dictText.data() + 1, size)) m_dictText.clear();
  }
  if (m_dictText.empty()) {
    *error = "cannot read the pronunciation dictionary " + path;
    return false;
  }
  // Searched as text when a word is wanted: indexing every word would cost more than the few
  // searches a course makes.
  return true;
}

std::vector<std::string> PsRecogniser::DictionaryEntries(const std::string& word) const {
  std::vector<std::string> phones;
  std::string_view all(m_dictText);
  std::string key = "\n" + word;
  for (size_t at = all.find(key + ' '); at != std::string_view::npos && phones.size() < 10;) {
    size_t end = all.find('\n', at + 1);
    std::string_view line = all.substr(at + key.size(), end == std::string_view::npos ? end : end - at - key.size());
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (size_t sp = line.find_first_of(" \t"); sp != std::string_view::npos) {
      std::string_view p = line.substr(sp);
      size_t a = p.find_first_not_of(" \t\r"), b = p.find_last_not_of(" \t\r");
      if (a != std::string_view::npos) phones.emplace_back(p.substr(a, b - a + 1));
    }
    // Alternative pronunciations follow as "word(2)", "word(3)"...
    if (end == std::string_view::npos) break;
    std::string next = key + "(" + std::to_string(phones.size() + 1) + ")";
    at = all.compare(end, next.size(), next) == 0 ? end : std::string_view::npos;
    if (at != std::string_view::npos) key = next;
  }
  return phones;
}

namespace {

// One decoder of the model with the phones as words and no dictionary: loading the whole
// dictionary into it costs far more than the few words a course asks for, which are given to it
// as they come. With `freeLoop` it also gets the free phone loop as its search.
//
// The library's set-up is not safe to run twice at once: its log is one file for the whole process,
// which each decoder given a log file opened and closed again under the other's feet, and it sets
// other process-wide state while a model loads. So the log is turned off once, and decoders are
// made and freed one at a time.
std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}

bool MakeDecoder(const std::string& hmm, bool freeLoop, const std::vector<std::string>& options, ps_decoder_t** ps,
                 cmd_ln_t** config, std::string* error) {
  std::lock_guard<std::mutex> lock(LibraryMutex());
  static std::once_flag quiet;
  std::call_once(quiet, [] { err_set_logfp(nullptr); });
  std::vector<std::string> args = {"-hmm", hmm, "-fsgusefiller", "no", "-bestpath", "no", "-samprate", "16000"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv = {const_cast<char*>("asr")};
  for (std::string& a : args) argv.push_back(a.data());
  *config = cmd_ln_parse_r(nullptr, ps_args(), int32(argv.size()), argv.data(), TRUE);
  if (!*config) {
    *error = "cannot configure the recogniser with the model " + hmm;
    return false;
  }
  *ps = ps_init(*config);
  if (!*ps) {
    *error = "cannot load the acoustic model " + hmm;
    return false;
  }
  for (const char* p : kPhones)
    if (ps_add_word(*ps, (std::string(kPhonePrefix) + p).c_str(), p, FALSE) < 0) {
      *error = "cannot give the phones to the recogniser";
      return false;
    }
  if (!freeLoop) return true;
  // Any series of phones, pauses and noises, all alike and at no cost: only the acoustic fit of
  // this path is used.
  logmath_t* lm = ps_get_logmath(*ps);
  fsg_model_t* fsg = fsg_model_init("phones", lm, cmd_ln_float32_r(*config, "-lw"), 2);
  fsg->start_state = 0;
  fsg->final_state = 1;
  for (const std::string& w : LoopWords()) fsg_model_trans_add(fsg, 0, 1, 0, fsg_model_word_add(fsg, w.c_str()));
  fsg_model_null_trans_add(fsg, 1, 0, 0);
  glist_free(fsg_model_null_trans_closure(fsg, nullptr));
  bool set = ps_set_fsg(*ps, "phones", fsg) == 0 && ps_set_search(*ps, "phones") == 0;
  fsg_model_free(fsg);
  if (!set) *error = "cannot build the phone loop";
  return set;
}

}  // namespace

std::unique_ptr<PsRecogniser> PsRecogniser::Create(std::string* error, const std::vector<std::string>& options) {
  std::string folder = "/usr/share/pocketsphinx/model/en-us";
  if (const char* m = std::getenv("VLS_ASR_MODEL"); m && *m) folder = m;
  std::string hmm = folder + "/en-us", dict = folder + "/cmudict-en-us.dict";
  std::unique_ptr<PsRecogniser> r(new PsRecogniser());
  // The dictionary is read while the second decoder loads (the two decoders load in turn).
  std::string freeError;
  bool freeMade = false;
  std::thread free([&] { freeMade = MakeDecoder(hmm, true, options, &r->m_free, &r->m_freeConfig, &freeError); });
  bool made = r->LoadDictionary(dict, error) && MakeDecoder(hmm, false, options, &r->m_ps, &r->m_config, error);
  free.join();
  if (made && !freeMade) *error = freeError;
  if (!made || !freeMade) return nullptr;
  r->m_lw = cmd_ln_float32_r(r->m_config, "-lw");
  r->m_hmm = hmm;
  r->m_options = options;
  return r;
}

bool PsRecogniser::MakeRetryDecoders(std::string* error) {
  Settle();
  if (m_beside) return true;
  if (m_decoded) {
    // Their fronts would not have been given the takes before.
    *error = "the second tries' decoders come after a take: the second tries decode after the reply search";
    return false;
  }
  // The passes of a take that only bring a front to where the reply decoder's alone would be:
  // pauses alone, on every decoder.
  const auto frontSearch = [this](ps_decoder_t* ps) {
    fsg_model_t* fsg = fsg_model_init("front", ps_get_logmath(ps), m_lw, 2);
    fsg->start_state = 0;
    fsg->final_state = 1;
    fsg_model_trans_add(fsg, 0, 1, 0, fsg_model_word_add(fsg, kSilence));
    fsg_model_null_trans_add(fsg, 1, 0, 0);
    glist_free(fsg_model_null_trans_closure(fsg, nullptr));
    const bool set = ps_set_fsg(ps, "front", fsg) == 0;
    fsg_model_free(fsg);
    return set;
  };
  if (!frontSearch(m_ps)) {
    *error = "cannot build the second tries' front search";
    return false;
  }
  for (Decoder& d : m_sides) {
    if (!d.ps && !MakeDecoder(m_hmm, false, m_options, &d.ps, &d.config, error)) return false;
    for (const auto& [name, phones] : m_given)
      if (ps_add_word(d.ps, name.c_str(), phones.c_str(), FALSE) < 0) {
        *error = "cannot give the words to the second tries' recogniser";
        return false;
      }
    if (!frontSearch(d.ps)) {
      *error = "cannot build the second tries' front search";
      return false;
    }
  }
  m_beside = true;
  return true;
}

PsRecogniser::~PsRecogniser() {
  if (m_prepared) FinishFree(*m_prepared);
  Settle();
  std::lock_guard<std::mutex> lock(LibraryMutex());
  if (m_ps) ps_free(m_ps);
  if (m_config) cmd_ln_free_r(m_config);
  if (m_free) ps_free(m_free);
  if (m_freeConfig) cmd_ln_free_r(m_freeConfig);
  for (Decoder& d : m_sides) {
    if (d.ps) ps_free(d.ps);
    if (d.config) cmd_ln_free_r(d.config);
  }
}

bool PsRecogniser::Give(const std::string& name, const std::string& phones) {
  // The second tries of the last take may still decode on their decoders.
  Settle();
  if (ps_add_word(m_ps, name.c_str(), phones.c_str(), FALSE) < 0) return false;
  m_given.emplace_back(name, phones);
  for (Decoder& d : m_sides)
    if (d.ps && ps_add_word(d.ps, name.c_str(), phones.c_str(), FALSE) < 0) m_beside = false;
  return true;
}

std::string PsRecogniser::Pronunciation(const std::string& word) {
  if (auto it = m_added.find(word); it != m_added.end()) return it->second ? word : "";
  bool ok = false;
  std::vector<std::string> entries = DictionaryEntries(word);
  if (entries.empty())
    if (std::string phones = LetterToSound(word); !phones.empty()) entries.push_back(phones);
  std::vector<std::string> british;
  if (m_tuning.britishForms)
    for (const std::string& entry : entries)
      for (std::string& form : BritishForms(entry))
        if (std::find(entries.begin(), entries.end(), form) == entries.end() &&
            std::find(british.begin(), british.end(), form) == british.end())
          british.push_back(std::move(form));
  std::vector<std::string> variants;
  if (m_tuning.accentVariants > 0 && (m_tuning.accentRules & kAccentSpelt) && !entries.empty())
    if (std::string spelt = LetterToSound(word, true);
        !spelt.empty() && std::find(entries.begin(), entries.end(), spelt) == entries.end())
      variants.push_back(spelt);
  if (!entries.empty())
    for (std::string& v : AccentVariants(entries.front(), m_tuning.accentVariants, m_tuning.accentRules))
      if (std::find(entries.begin(), entries.end(), v) == entries.end() &&
          std::find(variants.begin(), variants.end(), v) == variants.end())
        variants.push_back(std::move(v));
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string name = i == 0 ? word : word + "(" + std::to_string(i + 1) + ")";
    if (!Give(name, entries[i])) break;
    ok = true;
  }
  int made = 0;
  for (size_t i = 0; ok && i < variants.size(); ++i)
    if (Give(word + kVariantMark + std::to_string(made + 1), variants[i]))
      ++made;
  if (made > 0) m_variants[word] = made;
  made = 0;
  for (size_t i = 0; ok && i < british.size(); ++i)
    if (Give(word + kBritishMark + std::to_string(made + 1), british[i]))
      ++made;
  if (made > 0) m_british[word] = made;
  m_added[word] = ok;
  return ok ? word : "";
}

std::vector<std::string> PsRecogniser::Words(const std::string& text, unsigned codePage, std::vector<int>* tokens) {
  std::vector<std::string> out;
  std::vector<int> from;
  if (tokens) tokens->clear();
  std::vector<std::string> words = NormaliseWords(codePage == 65001 ? text : base::ToUtf8(codePage, text), &from);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    std::string known = Pronunciation(w);
    if (known.empty() && w.find('\'') != std::string::npos) {
      std::string plain;
      for (char c : w)
        if (c != '\'') plain.push_back(c);
      known = Pronunciation(plain);
    }
    if (known.empty()) continue;
    out.push_back(known);
    if (tokens) tokens->push_back(from[i]);
  }
  return out;
}

namespace {

// A grammar whose alternatives are all one word.
bool OneWordGrammar(const std::vector<std::vector<std::string>>& alternatives, bool sequence) {
  return !sequence && std::all_of(alternatives.begin(), alternatives.end(),
                                  [](const std::vector<std::string>& a) { return a.size() <= 1; });
}

}  // namespace

void PsRecogniser::AddWord(fsg_model_t* fsg, int from, int to, const std::string& word, bool variants,
                           bool british) const {
  fsg_model_trans_add(fsg, from, to, 0, fsg_model_word_add(fsg, word.c_str()));
  auto also = [&](const std::unordered_map<std::string, int>& made, const std::string& mark) {
    const auto it = made.find(word);
    for (int i = 1; it != made.end() && i <= it->second; ++i)
      fsg_model_trans_add(fsg, from, to, 0, fsg_model_word_add(fsg, (word + mark + std::to_string(i)).c_str()));
  };
  if (variants) also(m_variants, std::string(1, kVariantMark));
  if (british) also(m_british, kBritishMark);
}

bool PsRecogniser::SetReplySearch(const Decoder& d, const std::vector<std::vector<std::string>>& alternatives,
                                  bool sequence, bool garbage, bool variants, double entry) const {
  logmath_t* lm = ps_get_logmath(d.ps);
  auto logp = [&](double p) { return int32(logmath_log(lm, p) * m_lw); };
  // A word said as British English says it is heard against one-word grammars. In sentences the
  // forms gained no right reply on the calibration and raised impostors from 2 to 3 and 4.
  const bool british = garbage && OneWordGrammar(alternatives, sequence);
  // States: 0 start, 1 end of an alternative, 2 final, 3 the garbage loop, then the states inside
  // the alternatives.
  int states = 4;
  for (const auto& words : alternatives)
    if (!words.empty()) states += int(words.size()) - 1;
  fsg_model_t* fsg = fsg_model_init("reply", lm, m_lw, states);
  fsg->start_state = 0;
  fsg->final_state = 2;
  int32 sil = fsg_model_word_add(fsg, kSilence);
  int32 pause = logp(m_tuning.silence);
  fsg_model_trans_add(fsg, 0, 0, pause, sil);
  int next = 4;
  bool any = false;
  for (const auto& words : alternatives) {
    if (words.empty()) continue;
    any = true;
    int from = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      int to = i + 1 == words.size() ? 1 : next++;
      AddWord(fsg, from, to, words[i], variants, british);
      if (to != 1) fsg_model_trans_add(fsg, to, to, pause, sil);
      from = to;
    }
  }
  fsg_model_trans_add(fsg, 1, 1, pause, sil);
  fsg_model_null_trans_add(fsg, 1, 2, 0);
  if (sequence) fsg_model_null_trans_add(fsg, 1, 0, logp(0.5));
  if (garbage) {
    // A word is a short path: against it a few phones of the loop cost little, so a grammar of
    // single words makes the loop dearer.
    if (entry <= 0) entry = OneWordGrammar(alternatives, sequence) ? m_tuning.oneWordGarbageEntry : m_tuning.garbageEntry;
    fsg_model_null_trans_add(fsg, 0, 3, logp(entry));
    int32 phone = logp(m_tuning.garbagePhone);
    for (const std::string& w : LoopWords()) fsg_model_trans_add(fsg, 3, 3, phone, fsg_model_word_add(fsg, w.c_str()));
    fsg_model_null_trans_add(fsg, 3, 2, 0);
  }
  glist_free(fsg_model_null_trans_closure(fsg, nullptr));
  // Without the loop nothing ends a path but the text's last word, and on a mumbled or noisy take
  // the beams pruned every path to it before the take ended (no alignment at all). A text's one
  // path is a few models a frame: it goes unpruned.
  const double unpruned[3] = {1e-300, 1e-300, 1e-300};
  const bool set = any && SetSearch(d, "reply", fsg, garbage ? m_tuning.replyBeams : unpruned);
  fsg_model_free(fsg);
  return set;
}

bool PsRecogniser::SetSearch(const Decoder& d, const char* name, fsg_model_t* fsg, const double (&beams)[3]) {
  // A search reads its beams from the configuration when it is made; 0 keeps the decoder's own.
  const char* const kBeams[] = {"-beam", "-pbeam", "-wbeam"};
  double own[3];
  for (int i = 0; i < 3; ++i) {
    own[i] = cmd_ln_float64_r(d.config, kBeams[i]);
    if (beams[i] > 0) cmd_ln_set_float64_r(d.config, kBeams[i], beams[i]);
  }
  const bool set = ps_set_fsg(d.ps, name, fsg) == 0 && ps_set_search(d.ps, name) == 0;
  for (int i = 0; i < 3; ++i) cmd_ln_set_float64_r(d.config, kBeams[i], own[i]);
  return set;
}

bool PsRecogniser::SetSwapSearch(const Decoder& d, const std::vector<std::vector<std::string>>& alternatives) const {
  logmath_t* lm = ps_get_logmath(d.ps);
  auto logp = [&](double p) { return int32(logmath_log(lm, p) * m_lw); };
  int states = 4;
  for (const auto& words : alternatives) {
    const int n = int(words.size());
    // The shared beginning, a loop for each word, and the end after each loop.
    if (n >= m_tuning.swapMinWords) states += (n - 1) + n + n * (n - 1) / 2;
  }
  if (states == 4) return false;
  fsg_model_t* fsg = fsg_model_init("swap", lm, m_lw, states);
  fsg->start_state = 0;
  fsg->final_state = 2;
  const int32 sil = fsg_model_word_add(fsg, kSilence);
  const int32 pause = logp(m_tuning.silence), phone = logp(m_tuning.garbagePhone);
  const std::vector<std::string> loop = LoopWords();
  auto boucle = [&](int state) {
    for (const std::string& w : loop) fsg_model_trans_add(fsg, state, state, phone, fsg_model_word_add(fsg, w.c_str()));
  };
  fsg_model_trans_add(fsg, 0, 0, pause, sil);
  int next = 4;
  for (const auto& words : alternatives) {
    const int n = int(words.size());
    if (n < m_tuning.swapMinWords) continue;
    int before = 0;  // the state after the words before word k
    for (int k = 0; k < n; ++k) {
      // Word k said as anything: its loop, then the words after it.
      const int g = next++;
      fsg_model_null_trans_add(fsg, before, g, logp(m_tuning.swapEntry));
      boucle(g);
      int from = g;
      for (int i = k + 1; i < n; ++i) {
        const int to = i + 1 == n ? 1 : next++;
        AddWord(fsg, from, to, words[size_t(i)], false, false);
        if (to != 1) fsg_model_trans_add(fsg, to, to, pause, sil);
        from = to;
      }
      if (from != 1) fsg_model_null_trans_add(fsg, from, 1, 0);
      if (k + 1 < n) {
        const int after = next++;
        AddWord(fsg, before, after, words[size_t(k)], false, false);
        fsg_model_trans_add(fsg, after, after, pause, sil);
        before = after;
      }
    }
  }
  fsg_model_trans_add(fsg, 1, 1, pause, sil);
  fsg_model_null_trans_add(fsg, 1, 2, 0);
  fsg_model_null_trans_add(fsg, 0, 3, logp(m_tuning.garbageEntry));
  boucle(3);
  fsg_model_null_trans_add(fsg, 3, 2, 0);
  glist_free(fsg_model_null_trans_closure(fsg, nullptr));
  const bool set = SetSearch(d, "swap", fsg, m_tuning.replyBeams);
  fsg_model_free(fsg);
  return set;
}

bool PsRecogniser::Decode(ps_decoder_t* ps, const std::vector<int16_t>& samples, std::vector<Segment>* segments,
                          int* frames) {
  segments->clear();
  if (ps_start_utt(ps) != 0) return false;
  if (ps_process_raw(ps, samples.data(), samples.size(), FALSE, TRUE) < 0) {
    ps_end_utt(ps);
    return false;
  }
  if (ps_end_utt(ps) != 0) return false;
  *frames = ps_get_n_frames(ps);
  for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
    const char* w = ps_seg_word(seg);
    if (!w || w[0] == '(') continue;  // a null transition of the grammar
    Segment s;
    s.word = BaseWord(w);
    int32 a = 0, l = 0, b = 0;
    ps_seg_prob(seg, &a, &l, &b);
    s.ascr = a;
    ps_seg_frames(seg, &s.first, &s.last);
    segments->push_back(s);
  }
  return true;
}

int PsRecogniser::ScoreOfGap(double gap, const double (&limits)[7]) {
  int score = 7;
  for (double limit : limits) {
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

bool PsRecogniser::Said(const std::vector<Segment>& path, const std::vector<std::vector<std::string>>& alternatives,
                        bool sequence, PsOutcome* out, std::vector<const Segment*>* said, bool* phones) const {
  said->clear();
  *phones = false;
  for (const Segment& s : path) {
    if (!out->hypothesis.empty()) out->hypothesis += ' ';
    out->hypothesis += s.word;
    if (IsPhone(s.word)) *phones = true;
    else if (!IsFiller(s.word)) said->push_back(&s);
  }
  std::vector<std::string> words;
  for (const Segment* s : *said) words.push_back(s->word);
  if (!*phones && !said->empty() && Parse(words, alternatives, sequence, &out->sequence)) return true;
  out->sequence.clear();
  return false;
}

bool PsRecogniser::Hear(const std::vector<Segment>& path, const std::vector<Segment>& free,
                        const std::vector<std::vector<std::string>>& alternatives, bool sequence,
                        const std::vector<std::vector<int>>& tokens, PsOutcome* out, bool* phones) const {
  std::vector<const Segment*> said;
  if (!Said(path, alternatives, sequence, out, &said, phones)) return false;
  Grade(path, said, free, -1, alternatives, tokens, out);
  return true;
}

bool PsRecogniser::Recognise(const std::vector<int16_t>& samples,
                             const std::vector<std::vector<std::string>>& alternatives, bool sequence,
                             PsOutcome* out, const std::vector<std::vector<int>>& tokens, double speechOverFloor) {
  return Search(samples, alternatives, sequence, out, tokens, true, speechOverFloor < m_tuning.looseBelowRatio);
}

bool PsRecogniser::Search(const std::vector<int16_t>& samples, const std::vector<std::vector<std::string>>& alternatives,
                          bool sequence, PsOutcome* out, const std::vector<std::vector<int>>& tokens, bool accent,
                          bool noisy) {
  *out = PsOutcome();
  Settle();
  for (auto& r : m_retries) r.reset();
  // The free phones decode on their own thread while the reply search is made and decoded, and
  // while a refused take is decoded again: none of that needs them until it is graded. Their
  // decoder decodes each take once, in turn, as it would one search after the other.
  std::unique_ptr<FreeRun> run = StartFree(samples);
  if (!SetReplySearch(Main(), alternatives, sequence)) {
    FinishFree(*run);
    return false;
  }
  const std::vector<int16_t>& dithered = run->dithered;
  // A refused take is tried again as a reply with one word said wrong, then with the words' accent
  // variants. With their own decoders both decode beside the reply search, each after the passes
  // of the take the reply decoder would have made before it; the first that hears the take in that
  // order is the answer.
  const bool swaps = !sequence && std::any_of(alternatives.begin(), alternatives.end(), [&](const auto& a) {
    return int(a.size()) >= m_tuning.swapMinWords;
  });
  const bool accents = accent && m_tuning.accentVariants > 0 && !OneWordGrammar(alternatives, sequence);
  Retry* swap = !swaps ? nullptr
                       : StartRetry(0, m_beside, 1,
                                    [this, alternatives](const Decoder& d) { return SetSwapSearch(d, alternatives); },
                                    dithered);
  // Only here, so that what the dictionary's own pronunciations hear (a word said wrong among them)
  // is graded and marked as before; and not for single words, where a variant of one word fits
  // another as well and no right word was won.
  Retry* accented = !accents ? nullptr
                             : StartRetry(1, m_beside, swaps ? 2 : 1,
                                          [this, alternatives, sequence](const Decoder& d) {
                                            return SetReplySearch(d, alternatives, sequence, true, true);
                                          },
                                          dithered);
  // Last, the dearer loop: after every other try, so that what they hear is graded as before.
  const double looseEntry = OneWordGrammar(alternatives, sequence) ? m_tuning.looseWordEntry : m_tuning.looseEntry;
  Retry* looser = !noisy || looseEntry <= 0
                      ? nullptr
                      : StartRetry(2, m_beside, 1 + (swaps ? 1 : 0) + (accents ? 1 : 0),
                                   [this, alternatives, sequence, accents, looseEntry](const Decoder& d) {
                                     return SetReplySearch(d, alternatives, sequence, true, accents, looseEntry);
                                   },
                                   dithered);
  m_decoded = true;
  // The passes of the take the reply decoder alone would have made: the reply search, then each
  // second try it reached. The other decoders' fronts make theirs once the answer is given.
  int serial = 1;
  struct Caught {
    PsRecogniser* r;
    const std::vector<int16_t>& take;
    const int& serial;
    ~Caught() { r->CatchUp(take, serial); }
  } caught{this, dithered, serial};
  std::vector<Segment> path;
  if (!Decode(m_ps, dithered, &path, &out->frames)) {
    FinishFree(*run);
    return false;
  }
  std::vector<const Segment*> said;
  bool phones = false;
  if (Said(path, alternatives, sequence, out, &said, &phones)) {
    const bool freeDone = FinishFree(*run);
    Grade(path, said, run->segments, -1, alternatives, tokens, out);
    // A reply heard too poorly to score, in noise often a right one.
    if (freeDone && out->score == 0 && looser) TryLoose(*looser, run->segments, alternatives, sequence, tokens, out, &serial);
    return freeDone;
  }
  out->garbage = true;
  out->speechless = !path.empty() && std::all_of(path.begin(), path.end(), [](const Segment& s) { return IsFiller(s.word); });
  const bool swapDecoded = !out->speechless && swap && FinishRetry(*swap);
  if (!out->speechless && swap && swap->set) ++serial;
  if (!FinishFree(*run) || out->speechless) return true;
  const std::vector<Segment>& free = run->segments;
  if (swapDecoded) TrySwap(swap->segments, swap->frames, free, alternatives, tokens, out);
  if (accented && out->sequence.empty()) {
    // Said with an accent, perhaps.
    PsOutcome heard;
    bool loop = false;
    const bool accentDecoded = FinishRetry(*accented);
    if (accented->set) ++serial;
    if (accentDecoded) {
      heard.frames = accented->frames;
      if (Hear(accented->segments, free, alternatives, sequence, tokens, &heard, &loop) && heard.score > 0)
        *out = std::move(heard);
    }
  }
  if (looser && (out->sequence.empty() || out->score == 0)) TryLoose(*looser, free, alternatives, sequence, tokens, out, &serial);
  return true;
}

void PsRecogniser::TryLoose(Retry& looser, const std::vector<Segment>& free,
                            const std::vector<std::vector<std::string>>& alternatives, bool sequence,
                            const std::vector<std::vector<int>>& tokens, PsOutcome* out, int* serial) {
  const bool decoded = FinishRetry(looser);
  if (looser.set) ++*serial;
  if (!decoded) return;
  PsOutcome heard;
  heard.frames = looser.frames;
  bool loop = false;
  if (!Hear(looser.segments, free, alternatives, sequence, tokens, &heard, &loop) || heard.score <= 0) return;
  heard.score = std::min(heard.score, m_tuning.looseScoreCap);
  heard.loose = true;
  *out = std::move(heard);
}

PsRecogniser::Retry* PsRecogniser::StartRetry(int which, bool beside, int passes,
                                              std::function<bool(const Decoder&)> make,
                                              const std::vector<int16_t>& dithered) {
  auto retry = std::make_unique<Retry>();
  Retry* r = retry.get();
  r->make = std::move(make);
  r->dithered = dithered;
  m_retries[which] = std::move(retry);
  if (!beside) return r;
  r->side = m_sides[which];
  r->thread = std::thread([r, passes] {
    FrontPasses(r->side.ps, r->dithered, passes);
    r->set = r->make(r->side);
    r->decoded = r->set && Decode(r->side.ps, r->dithered, &r->segments, &r->frames);
    r->passes = passes + (r->set ? 1 : 0);
  });
  return r;
}

bool PsRecogniser::FinishRetry(Retry& retry) {
  if (!retry.side.ps) {
    retry.set = retry.make(Main());
    retry.decoded = retry.set && Decode(m_ps, retry.dithered, &retry.segments, &retry.frames);
    return retry.decoded;
  }
  if (retry.thread.joinable()) retry.thread.join();
  return retry.decoded;
}

void PsRecogniser::CatchUp(const std::vector<int16_t>& dithered, int serial) {
  if (!m_beside) return;  // the reply decoder made every pass itself
  auto take = std::make_shared<const std::vector<int16_t>>(dithered);
  // The reply decoder made one pass, the reply search (none on a take not decoded at all); a side
  // decoder the passes of its try, if it had one this take.
  const int replyPasses = serial > 0 ? 1 : 0;
  m_catchUp[0] = std::thread([this, take, serial, replyPasses] { FrontPasses(m_ps, *take, serial - replyPasses); });
  for (int i = 0; i < kTries; ++i)
    m_catchUp[i + 1] = std::thread([this, take, serial, i] {
      Retry* r = m_retries[i].get();
      int made = 0;
      if (r && r->side.ps) {
        if (r->thread.joinable()) r->thread.join();
        made = r->passes;
      }
      FrontPasses(m_sides[i].ps, *take, serial - made);
      if (made > serial) m_stray += made - serial;
    });
}

void PsRecogniser::Settle() {
  for (std::thread& t : m_catchUp)
    if (t.joinable()) t.join();
  for (auto& r : m_retries)
    if (r && r->thread.joinable()) r->thread.join();
}

void PsRecogniser::TrySwap(const std::vector<Segment>& again, int frames, const std::vector<Segment>& free,
                           const std::vector<std::vector<std::string>>& alternatives,
                           const std::vector<std::vector<int>>& tokens, PsOutcome* out) const {
  // The words around one run of the loop's phones (or around nothing: a word left out).
  std::vector<const Segment*> around;
  int run = -1, runFirst = -1, runLast = -1;
  bool broken = false;
  for (const Segment& s : again) {
    if (IsPhone(s.word)) {
      if (run < 0) run = int(around.size());
      else if (run != int(around.size())) broken = true;
      if (runFirst < 0) runFirst = s.first;
      runLast = s.last;
    } else if (!IsFiller(s.word)) {
      around.push_back(&s);
    }
  }
  if (broken) return;
  for (size_t a = 0; a < alternatives.size(); ++a) {
    const auto& alt = alternatives[a];
    if (int(alt.size()) < m_tuning.swapMinWords || around.size() + 1 != alt.size()) continue;
    for (size_t k = 0; k < alt.size(); ++k) {
      if (run >= 0 && size_t(run) != k) continue;
      bool same = true;
      for (size_t i = 0; i < around.size() && same; ++i) same = around[i]->word == alt[i < k ? i : i + 1];
      if (!same) continue;
      // The word said wrong takes the frames of the loop, or those between its neighbours.
      Segment wrong;
      wrong.word = alt[k];
      if (run >= 0) {
        wrong.first = runFirst;
        wrong.last = runLast;
      } else {
        wrong.first = k > 0 ? around[k - 1]->last + 1 : 0;
        wrong.last = k < around.size() ? around[k]->first - 1 : frames - 1;
      }
      std::vector<const Segment*> all(around);
      all.insert(all.begin() + std::ptrdiff_t(k), &wrong);
      PsOutcome heard;
      heard.frames = frames;
      heard.sequence = {int(a)};
      for (const Segment& s : again) {
        if (!heard.hypothesis.empty()) heard.hypothesis += ' ';
        heard.hypothesis += s.word;
      }
      Grade(again, all, free, int(k), alternatives, tokens, &heard);
      if (heard.score > 0) *out = std::move(heard);
      return;
    }
  }
}

std::unique_ptr<PsRecogniser::FreeRun> PsRecogniser::StartFree(const std::vector<int16_t>& samples) {
  std::unique_ptr<FreeRun> run = std::move(m_prepared);
  if (run && run->samples == samples) return run;
  if (run) FinishFree(*run);
  run = std::make_unique<FreeRun>();
  run->samples = samples;
  // A take trimmed close to its speech gives the features' mean normalisation and the first and
  // last phones no quiet to start from: some quiet goes on each side, a share of the take, so that
  // it weighs the same in the mean of a word and of a sentence (PsTuning::padShare). Runs of exact
  // zeros (that quiet, digital silence in a file or a gated device) wreck the features' energy; a
  // fixed one-step noise makes them like a quiet room, the same on every run of the same take.
  const size_t pad = std::min(size_t(std::max(0, m_tuning.padMs)) * (kRate / 1000),
                              size_t(double(samples.size()) * std::max(0.0, m_tuning.padShare)));
  std::vector<int16_t>& dithered = run->dithered;
  dithered.assign(pad, 0);
  dithered.insert(dithered.end(), samples.begin(), samples.end());
  dithered.insert(dithered.end(), pad, 0);
  uint32_t noise = 12345;
  for (int16_t& v : dithered) {
    noise = noise * 1664525u + 1013904223u;
    int step = int(noise >> 30) - 1;  // -1, 0, 1 or 2
    if (step > 1) step = 0;
    v = int16_t(std::clamp(int(v) + step, -32768, 32767));
  }
  FreeRun* r = run.get();
  r->thread = std::thread([this, r] { r->done = Decode(m_free, r->dithered, &r->segments, &r->frames); });
  return run;
}

bool PsRecogniser::FinishFree(FreeRun& run) {
  if (run.thread.joinable()) run.thread.join();
  return run.done;
}

void PsRecogniser::Prepare(const std::vector<int16_t>& samples) { m_prepared = StartFree(samples); }

bool PsRecogniser::Align(const std::vector<int16_t>& samples, const std::vector<std::string>& words, PsOutcome* out,
                         const std::vector<int>& tokens) {
  *out = PsOutcome();
  if (int(words.size()) < m_tuning.alignMinWords) return true;
  const std::vector<std::vector<std::string>> alternatives = {words};
  Settle();
  for (auto& r : m_retries) r.reset();
  std::unique_ptr<FreeRun> run = StartFree(samples);
  std::vector<Segment> path;
  const bool set = SetReplySearch(Main(), alternatives, false, false);
  m_decoded = m_decoded || set;
  const bool decoded = set && Decode(m_ps, run->dithered, &path, &out->frames);
  CatchUp(run->dithered, set ? 1 : 0);
  if (!FinishFree(*run) || !decoded) return false;
  const std::vector<Segment>& free = run->segments;
  std::vector<const Segment*> said;
  for (const Segment& s : path) {
    if (!out->hypothesis.empty()) out->hypothesis += ' ';
    out->hypothesis += s.word;
    if (!IsFiller(s.word)) said.push_back(&s);
  }
  // Only the text's words can be on the path; a path without them all is no alignment.
  if (said.size() != words.size()) return true;
  out->sequence = {0};
  out->aligned = true;
  Grade(path, said, free, -1, alternatives, {tokens}, out);
  // The grade of an aligned take: its own limits and least coverage, the worst word capping the
  // score as for replies.
  int score = std::min(ScoreOfGap(out->gapPerFrame, m_tuning.alignLimits), m_tuning.alignMaxScore);
  if (out->coverage < m_tuning.alignMinCoverage) score = 0;
  if (out->worstWord >= 0 && out->words.size() > 1) {
    const PsWordGrade& w = out->words[size_t(out->worstWord)];
    score = std::min(score, std::max(1, ScoreOfGap(w.gap, m_tuning.wordLimits)));
    if (score > 0 && score <= m_tuning.alignMarkScore) out->markedWord = w.token;
  }
  if (score == 0) {
    out->sequence.clear();
    out->markedWord = -1;
  }
  out->score = score;
  return true;
}

bool PsRecogniser::Pronounce(const std::vector<int16_t>& samples, const std::vector<std::string>& words,
                             PsOutcome* out, const std::vector<int>& tokens) {
  // The trainer grades how the text was said: an accent is not heard past, the alignment grades it.
  if (!Search(samples, {words}, false, out, {tokens}, false, false)) return false;
  // A weak attempt that lost to the garbage loop is graded by aligning it to the text, and refused
  // only when it is plainly something else. A quiet one may even lose to the loop's pauses: when it
  // aligns well it was the text, else it stays "nothing heard".
  if (!out->sequence.empty() && out->score > 0) return true;
  PsOutcome aligned;
  if (Align(samples, words, &aligned, tokens) && (!out->speechless || aligned.score > 0)) *out = std::move(aligned);
  return true;
}

void PsRecogniser::Grade(const std::vector<Segment>& path, const std::vector<const Segment*>& said,
                         const std::vector<Segment>& free, int swapped,
                         const std::vector<std::vector<std::string>>& alternatives,
                         const std::vector<std::vector<int>>& tokens, PsOutcome* out) const {
  // The free phones over the same take. Each path's acoustic score is spread evenly over the
  // frames of its segments; the speech frames are those the free phones give to a phone, so that
  // a pause of the reply's path that swallows speech counts against it.
  size_t frames = size_t(std::max(out->frames, 1));
  std::vector<double> freeFrame(frames, 0.0), pathFrame(frames, 0.0);
  std::vector<bool> speech(frames, false);
  auto spread = [&](const Segment& s, std::vector<double>* into, bool mark) {
    int n = s.last - s.first + 1;
    for (int f = std::max(s.first, 0); n > 0 && f <= s.last && f < int(frames); ++f) {
      (*into)[size_t(f)] += double(s.ascr) / n;
      if (mark) speech[size_t(f)] = true;
    }
  };
  for (const Segment& s : free) spread(s, &freeFrame, IsPhone(s.word));
  std::vector<bool> inWord(frames, false);
  for (const Segment& s : path) spread(s, &pathFrame, false);
  // The word said wrong covers its frames: what was said there is judged by the mark, not by
  // the share of the speech.
  for (const Segment* s : said)
    for (int f = std::max(s->first, 0); f <= s->last && f < int(frames); ++f) inWord[size_t(f)] = true;
  double totalGap = 0;
  int covered = 0;
  for (size_t f = 0; f < frames; ++f)
    if (speech[f]) {
      totalGap += freeFrame[f] - pathFrame[f];
      ++out->speechFrames;
      covered += inWord[f];
    }
  out->coverage = out->speechFrames > 0 ? double(covered) / out->speechFrames : 0;
  size_t k = 0;
  for (int a : out->sequence) {
    const auto& altTokens = size_t(a) < tokens.size() ? tokens[size_t(a)] : std::vector<int>();
    for (size_t i = 0; i < alternatives[size_t(a)].size(); ++i, ++k) {
      const Segment& s = *said[k];
      PsWordGrade g;
      g.word = s.word;
      g.token = i < altTokens.size() ? altTokens[i] : int(i);
      g.firstFrame = s.first;
      g.lastFrame = s.last;
      double gap = 0;
      for (int f = std::max(s.first, 0); f <= s.last && f < int(frames); ++f)
        gap += freeFrame[size_t(f)] - pathFrame[size_t(f)];
      g.gap = gap / std::max(1, s.last - s.first + 1);
      g.score = int(k) == swapped ? 0 : ScoreOfGap(g.gap, m_tuning.wordLimits);
      out->words.push_back(g);
    }
  }
  out->gapPerFrame = out->speechFrames > 0 ? totalGap / out->speechFrames : 0;
  out->score = ScoreOfGap(out->gapPerFrame, out->words.size() == 1 ? m_tuning.oneWordLimits : m_tuning.replyLimits);
  for (size_t i = 0; i < out->words.size(); ++i) {
    const PsWordGrade& g = out->words[i];
    if (int(i) == swapped || g.lastFrame - g.firstFrame + 1 < m_tuning.minWordFrames) continue;
    if (out->worstWord < 0 || g.gap > out->words[size_t(out->worstWord)].gap) out->worstWord = int(i);
  }
  // A reply whose words leave much of the speech to pauses was not what was said.
  if (out->coverage < (out->words.size() == 1 ? m_tuning.oneWordMinCoverage : m_tuning.minCoverage)) out->score = 0;
  if (out->worstWord >= 0 && out->words.size() > 1) {
    const PsWordGrade& w = out->words[size_t(out->worstWord)];
    out->score = std::min(out->score, w.score);
    if (swapped < 0 && w.gap - out->gapPerFrame > m_tuning.markMargin) out->markedWord = w.token;
  }
  if (swapped >= 0) {
    out->swapped = true;
    out->worstWord = swapped;
    out->markedWord = out->words[size_t(swapped)].token;
    out->score = std::min(out->score, m_tuning.swapScoreCap);
    int all = 0;
    for (const Segment* w : said) all += std::max(0, w->last - w->first + 1);
    const Segment& w = *said[size_t(swapped)];
    const int wrong = std::max(0, w.last - w.first + 1);
    if (all == 0 || double(wrong) / all > m_tuning.swapMaxShare) out->score = 0;
  }
}

}  // namespace asr
