// asrcalib [--raw|--align|--trainer|--forced|--silence] [MANIFEST]: decodes every take of a manifest (stdin without one)
// with the engine's recogniser and prints what its grading rests on, one tab-separated line per take.
// Each take is first judged for silence, its mains hum taken out as the engine does, and then
// trimmed and normalised as the program's recognition front does before the engine decodes it;
// --raw decodes the files as they are; --align grades each take aligned to its expected text;
// --trainer grades it against that one text as the pronunciation trainer does (the reply search,
// then the alignment when that refuses); --forced aligns each alternative alone and prints the best
// fit's gap, worst word, coverage and words, and the next best alternative's gap; --silence only
// judges each take for silence and prints what the check found.
// A manifest line is "FILE<TAB>CLASS<TAB>EXPECTED<TAB>ALTERNATIVE|ALTERNATIVE...[<TAB>SWAPPED
// <TAB>ROOM]", EXPECTED the 1-based number of the alternative said (0 for none), ROOM the room's
// level measured before the take, as the program reads it (0 or none: unknown;
// VLS_ASRCALIB_ROOM=0 leaves it out). VLS_ASRCALIB_SPEECHRULE gives the silence check other
// values: "floorShare above bands least frames movement trustRoom" (asr::SpeechRule). So that calibrate.py can try values, VLS_ASRCALIB_ENTRY,
// _WORDENTRY (one-word grammars), _PHONE, _SILENCE and _SWAP override the garbage loop's
// probabilities, _WORDCOVERAGE a one-word reply's least coverage, _PAD and _PADSHARE the quiet
// put around a take (its longest, in ms, and its share of the take), _ALIGNWORDS the fewest words
// aligned, _REPLYBEAMS the reply search's beams ("beam pbeam wbeam") and _DECODER both decoders' own
// settings ("-name value ..."), _ACCENT the most accent variants of a word (0: none) and
// _ACCENTRULES the transfers they may use (a mask of asr::AccentRule), _BRITISH 0 to leave out the
// words' British pronunciations, _LOOSE and _LOOSEWORD the dearer loop's entries of the last try
// (0: no such try) and _LOOSERATIO the take's speech over its floor under which it is made;
// VLS_ASRCALIB_HUM=0 leaves a mains hum in the takes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/asr/AudioCapture.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "platform/asr/PsRecogniser.h"
#include "platform/asr/TakeShaping.h"

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  return out;
}

void Override(const char* name, double* value) {
  if (const char* v = std::getenv(name); v && *v) *value = std::atof(v);
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false, align = false, trainer = false, forced = false, silence = false;
  while (argc > 1 && (std::string(argv[1]) == "--raw" || std::string(argv[1]) == "--align" ||
                      std::string(argv[1]) == "--trainer" || std::string(argv[1]) == "--forced" ||
                      std::string(argv[1]) == "--silence")) {
    const std::string a = argv[1];
    (a == "--raw" ? raw : a == "--align" ? align : a == "--trainer" ? trainer : a == "--forced" ? forced : silence) = true;
    --argc;
    ++argv;
  }
  auto readRule = [](const std::string& text) {
    asr::SpeechRule r;
    std::istringstream values(text);
    values >> r.floorShare >> r.above >> r.bands >> r.least >> r.frames >> r.movement >> r.trustRoom;
    return r;
  };
  asr::SpeechRule rule;
  if (const char* v = std::getenv("VLS_ASRCALIB_SPEECHRULE")) rule = readRule(v);
  // --silence with VLS_ASRCALIB_SPEECHRULES ("rule;rule;..."): each take judged by each of them too.
  std::vector<asr::SpeechRule> rules;
  if (const char* v = std::getenv("VLS_ASRCALIB_SPEECHRULES"))
    for (const std::string& r : Split(v, ';'))
      if (!r.empty()) rules.push_back(readRule(r));
  double useRoom = 1, hum = 1;
  Override("VLS_ASRCALIB_ROOM", &useRoom);
  Override("VLS_ASRCALIB_HUM", &hum);
  std::ifstream file;
  if (argc > 1) {
    file.open(argv[1]);
    if (!file) {
      std::fprintf(stderr, "asrcalib: cannot read %s\n", argv[1]);
      return 1;
    }
  }
  std::istream& in = argc > 1 ? static_cast<std::istream&>(file) : std::cin;
  if (silence) {
    // No decoder: the check alone, fast enough to try many values.
    std::printf("file\tclass\texpected\troom\tframes\tspeech_frames\tmovement\traise\tsilent\tus\trules\tratio\n");
    std::string error;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f = Split(line, '\t');
      std::vector<int16_t> samples;
      if (f.size() < 4 || !asr::ReadWaveMono(f[0], asr::PsRecogniser::kRate, &samples, &error)) continue;
      const int room = f.size() > 5 && useRoom != 0 ? std::atoi(f[5].c_str()) : 0;
      auto start = std::chrono::steady_clock::now();
      const asr::TakeBands bands = asr::ReadBands(samples, asr::PsRecogniser::kRate);
      const asr::SpeechFinding found = asr::JudgeSpeech(bands, room, rule);
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      std::string others;
      for (const asr::SpeechRule& r : rules) others += asr::JudgeSpeech(bands, room, r).silent ? '1' : '0';
      std::printf("%s\t%s\t%s\t%d\t%d\t%d\t%.2f\t%.1f\t%d\t%.0f\t%s\t%.1f\n", f[0].c_str(), f[1].c_str(), f[2].c_str(),
                  room, found.frames, found.speechFrames, found.movement, found.raise, found.silent ? 1 : 0, us,
                  others.c_str(), found.ratio);
    }
    return 0;
  }
  std::string error;
  // VLS_ASRCALIB_DECODER: the decoders' settings to try, "-name value ...".
  std::vector<std::string> options;
  if (const char* v = std::getenv("VLS_ASRCALIB_DECODER"))
    for (std::istringstream words(v); words >> std::ws && !words.eof();) options.emplace_back(), words >> options.back();
  auto ps = asr::PsRecogniser::Create(&error, options);
  if (!ps) {
    std::fprintf(stderr, "asrcalib: %s\n", error.c_str());
    return 1;
  }
  // As the program has them: the second tries decode beside the reply search.
  if (!ps->MakeRetryDecoders(&error)) std::fprintf(stderr, "asrcalib: %s\n", error.c_str());
  Override("VLS_ASRCALIB_ENTRY", &ps->Tuning().garbageEntry);
  Override("VLS_ASRCALIB_WORDENTRY", &ps->Tuning().oneWordGarbageEntry);
  Override("VLS_ASRCALIB_WORDCOVERAGE", &ps->Tuning().oneWordMinCoverage);
  Override("VLS_ASRCALIB_PHONE", &ps->Tuning().garbagePhone);
  Override("VLS_ASRCALIB_SILENCE", &ps->Tuning().silence);
  Override("VLS_ASRCALIB_SWAP", &ps->Tuning().swapEntry);
  Override("VLS_ASRCALIB_LOOSE", &ps->Tuning().looseEntry);
  Override("VLS_ASRCALIB_LOOSEWORD", &ps->Tuning().looseWordEntry);
  Override("VLS_ASRCALIB_LOOSERATIO", &ps->Tuning().looseBelowRatio);
  double pad = ps->Tuning().padMs, alignWords = ps->Tuning().alignMinWords;
  Override("VLS_ASRCALIB_PAD", &pad);
  ps->Tuning().padMs = int(pad);
  Override("VLS_ASRCALIB_PADSHARE", &ps->Tuning().padShare);
  Override("VLS_ASRCALIB_ALIGNWORDS", &alignWords);
  ps->Tuning().alignMinWords = int(alignWords);
  double british = ps->Tuning().britishForms ? 1 : 0;
  Override("VLS_ASRCALIB_BRITISH", &british);
  ps->Tuning().britishForms = british != 0;
  double accent = ps->Tuning().accentVariants, accentRules = ps->Tuning().accentRules;
  Override("VLS_ASRCALIB_ACCENT", &accent);
  Override("VLS_ASRCALIB_ACCENTRULES", &accentRules);
  ps->Tuning().accentVariants = int(accent);
  ps->Tuning().accentRules = unsigned(accentRules);
  // VLS_ASRCALIB_REPLYBEAMS: "beam pbeam wbeam" of the reply search alone.
  if (const char* v = std::getenv("VLS_ASRCALIB_REPLYBEAMS")) {
    std::istringstream beams(v);
    for (double& b : ps->Tuning().replyBeams) beams >> b;
  }
  std::printf("file\tclass\texpected\tgot\tgarbage\tspeechless\tframes\tspeech\tgap\tworst_token\tworst_gap\twords\tms\thyp\tcoverage\tswap\tscore\tmarked\tsilent\taligned\tloose\n");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 4) continue;
    std::vector<int16_t> samples;
    if (!asr::ReadWaveMono(f[0], asr::PsRecogniser::kRate, &samples, &error)) {
      std::fprintf(stderr, "asrcalib: %s\n", error.c_str());
      continue;
    }
    // The engine's own order: silence on the take as recorded, then the front's trim and gain.
    const int room = f.size() > 5 && useRoom != 0 ? std::atoi(f[5].c_str()) : 0;
    const asr::SpeechFinding finding = asr::FindSpeech(samples, asr::PsRecogniser::kRate, room, rule);
    const bool silent = !raw && finding.silent;
    if (silent) {
      std::printf("%s\t%s\t%s\t0\t1\t1\t0\t0\t0.00\t-1\t0.00\t\t0\t\t0.000\t0\t0\t-1\t1\t0\t0\n", f[0].c_str(),
                  f[1].c_str(), f[2].c_str());
      std::fflush(stdout);
      continue;
    }
    if (!raw && hum != 0) asr::RemoveMainsHum(&samples, asr::PsRecogniser::kRate);
    if (!raw) {
      asr::TrimSamples(&samples, asr::PsRecogniser::kRate, 2);
      asr::NormaliseSamples(&samples, asr::PocketSphinxEngine::kNormaliseLevel,
                            asr::PocketSphinxEngine::kNormaliseTolerance);
    }
    std::vector<std::vector<std::string>> alternatives;
    std::vector<std::vector<int>> tokens;
    for (const std::string& text : Split(f[3], '|')) {
      tokens.emplace_back();
      alternatives.push_back(ps->Words(text, 65001, &tokens.back()));
    }
    auto start = std::chrono::steady_clock::now();
    asr::PsOutcome out;
    if (forced) {
      // Each alternative aligned alone, with no garbage loop: the best fit's gap against the free
      // phones, its worst word and its coverage.
      ps->Tuning().alignMinWords = 1;
      int best = -1;
      double second = 1e9;
      asr::PsOutcome bestOut;
      for (size_t a = 0; a < alternatives.size(); ++a) {
        asr::PsOutcome o;
        if (!ps->Align(samples, alternatives[a], &o, tokens[a]) || o.speechFrames == 0) continue;
        if (best < 0 || o.gapPerFrame < bestOut.gapPerFrame) {
          if (best >= 0) second = bestOut.gapPerFrame;
          best = int(a);
          bestOut = std::move(o);
        } else {
          second = std::min(second, o.gapPerFrame);
        }
      }
      const asr::PsWordGrade* w = bestOut.worstWord >= 0 ? &bestOut.words[size_t(bestOut.worstWord)] : nullptr;
      // Then the next best alternative's gap (none: 1e9).
      std::printf("%s\t%s\t%s\tforced\t%d\t%.2f\t%.2f\t%.3f\t%zu\t%.2f\n", f[0].c_str(), f[1].c_str(), f[2].c_str(),
                  best + 1, bestOut.gapPerFrame, w ? w->gap : 0.0, bestOut.coverage, bestOut.words.size(), second);
      std::fflush(stdout);
      continue;
    }
    // --align and --trainer: against the expected text (the first one for a take of none).
    const size_t known = size_t(std::max(0, std::atoi(f[2].c_str()) - 1));
    const bool one = (align || trainer) && known < alternatives.size();
    const bool ok = !one    ? ps->Recognise(samples, alternatives, false, &out, tokens, finding.ratio)
                    : align ? ps->Align(samples, alternatives[known], &out, tokens[known])
                            : ps->Pronounce(samples, alternatives[known], &out, tokens[known]);
    if (one && !out.sequence.empty()) out.sequence = {int(known)};
    if (!ok) {
      std::fprintf(stderr, "asrcalib: %s: the decoder failed\n", f[0].c_str());
      continue;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string words;
    for (const asr::PsWordGrade& g : out.words) {
      if (!words.empty()) words += ',';
      char b[64];
      std::snprintf(b, sizeof b, "%d:%d:%.1f", g.token, g.lastFrame - g.firstFrame + 1, g.gap);
      words += b;
    }
    const asr::PsWordGrade* worst = out.worstWord >= 0 ? &out.words[size_t(out.worstWord)] : nullptr;
    std::printf("%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%.2f\t%d\t%.2f\t%s\t%.0f\t%s\t%.3f\t%d\t%d\t%d\t0\t%d\t%d\n", f[0].c_str(), f[1].c_str(),
                f[2].c_str(), out.sequence.empty() ? 0 : out.sequence.front() + 1, out.garbage ? 1 : 0,
                out.speechless ? 1 : 0, out.frames, out.speechFrames, out.gapPerFrame, worst ? worst->token : -1,
                worst ? worst->gap : 0.0, words.c_str(), ms, out.hypothesis.c_str(), out.coverage, out.swapped ? 1 : 0,
                out.score, out.markedWord, out.aligned ? 1 : 0, out.loose ? 1 : 0);
    std::fflush(stdout);
  }
  // A second try's decoder that decoded in vain has its front a pass ahead of the reply decoder's
  // alone: its later tries may hear a take otherwise.
  if (ps->StrayPasses() > 0) std::fprintf(stderr, "asrcalib: %d stray passes on the second tries' decoders\n", ps->StrayPasses());
  return 0;
}
