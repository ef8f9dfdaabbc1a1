// mklan [--fallback SOURCE.txt]... SOURCE.txt... OUT.LAN: builds a language library from UTF-8
// text sources.
//
// A source line is "number<TAB>text". Blank lines and lines starting with '#' are ignored. In the
// text, "\n", "\t" and "\\" stand for a line break, a tab and a backslash. A number may appear only
// once across all sources; a second one is an error naming both places. The fallback sources (those
// of another language, checked the same way among themselves) give the texts that the sources do
// not: a library of a language whose translation is not complete yet still has every text.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "coursedata/lang/LanguageLibrary.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"

namespace {

struct Place {
  std::string file;
  int line;
};

struct Failure {
  std::string message;
};

std::string Where(const Place& p) { return p.file + ":" + std::to_string(p.line); }

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n == 2 && c < 0xC2) return false;  // overlong
    i += n;
  }
  return true;
}

std::string Unescape(const std::string& s, const Place& at) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (i + 1 >= s.size()) throw Failure{Where(at) + ": backslash at the end of the text"};
    char e = s[++i];
    if (e == 'n') out += '\n';
    else if (e == 't') out += '\t';
    else if (e == '\\') out += '\\';
    else throw Failure{Where(at) + ": unknown escape \\" + std::string(1, e)};
  }
  return out;
}

void ReadSource(const std::string& path, std::map<unsigned, std::u16string>& texts, std::map<unsigned, Place>& seen) {
  std::string all = base::ReadFileText(path);
  if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
  size_t start = 0;
  for (int lineNo = 1; start < all.size(); ++lineNo) {
    size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? all.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Place at{path, lineNo};
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) throw Failure{Where(at) + ": expected number<TAB>text"};
    std::string number = line.substr(0, tab);
    if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos)
      throw Failure{Where(at) + ": bad text number \"" + number + "\""};
    unsigned long n = std::stoul(number);
    if (n > 0xFFFF) throw Failure{Where(at) + ": text number " + number + " above 65535"};
    std::string text = line.substr(tab + 1);
    if (!ValidUtf8(text)) throw Failure{Where(at) + ": text is not valid UTF-8"};
    auto [it, fresh] = seen.emplace(unsigned(n), at);
    if (!fresh) throw Failure{Where(at) + ": text " + number + " already given at " + Where(it->second)};
    std::u16string units = base::Utf8ToUtf16(Unescape(text, at));
    if (units.size() > 0xFFFF) throw Failure{Where(at) + ": text longer than 65535 characters"};
    texts[unsigned(n)] = std::move(units);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sources, fallbacks;
  for (int i = 1; i < argc - 1; ++i) {
    if (std::string(argv[i]) == "--fallback" && i + 1 < argc - 1)
      fallbacks.push_back(argv[++i]);
    else
      sources.push_back(argv[i]);
  }
  if (argc < 3 || sources.empty() || std::string(argv[argc - 1]) == "--fallback") {
    std::fprintf(stderr, "usage: mklan [--fallback SOURCE.txt]... SOURCE.txt... OUT.LAN\n");
    return 2;
  }
  std::map<unsigned, std::u16string> texts, others;
  std::map<unsigned, Place> seen, seenOthers;
  try {
    for (const std::string& s : sources) ReadSource(s, texts, seen);
    for (const std::string& s : fallbacks) ReadSource(s, others, seenOthers);
    texts.merge(others);  // keeps the sources' own text where both give one
    base::WriteFileAtomic(argv[argc - 1], LanguageLibrary::Build(texts));
  } catch (const Failure& f) {
    std::fprintf(stderr, "mklan: %s\n", f.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mklan: %s\n", e.what());
    return 1;
  }
  return 0;
}
