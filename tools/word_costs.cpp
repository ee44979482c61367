// Build-time tool: turns a trigram language model of US English (the binary
// form sphinxbase reads) into the tables the word search ranks by: for every
// word of the model that the word lists hold, its cost (the surprise of
// meeting it, -ln P(word)) and the cost of backing off from it (-ln of its
// backoff weight, 0 when below 0); and the pairs of such words that the model
// holds, each with its gain: how much less the pair costs by the model than
// by backing off from the first word to the second's own cost. Costs are
// worked out in hundredths of a nat and written as small numbers: the word
// costs in tens, the backoffs in twos, the gains in eights. Only pairs that
// gain at least kLeastGain and fit in a number are kept, and of those the
// kMostPairs likeliest as phrases (the cost of both words together), so that
// the table stays small; and apart from them, the gain of every word of
// kShortestRepeat letters or more said twice. The library offers no walk
// over its pairs, so every pair of kept words that fits is asked for, on a
// few threads.
//
// Words are folded to small letters with apostrophes dropped (it's is its);
// words of other characters are left out; words that fold alike are counted
// together (their probabilities added, the likelier one's backoff), and a pair
// of folded words is asked for in each of their forms and keeps its likeliest.
// Usage: word_costs MODEL OUTPUT [WORD-LIST-FOLDER]: with a folder, only the
// words of its lists are kept, and the letters of its initialisms are
// counted for the cost of an initialism no list holds.
#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <mutex>
#include <atomic>
#include <thread>
#include <tuple>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A pair is kept when the model prices it at least this much (hundredths of
// a nat) below backing off, and when its two words have at most
// kLongestPair letters (the longest a phone number's spelling of two words
// is, with letters past the end).
constexpr int kLeastGain = 150;
constexpr std::size_t kLongestPair = 10;
constexpr std::size_t kMostPairs = 60000;
// The shortest word whose repeat is kept: shorter ones (KO KO, WA WA) read as
// syllables, not as a phrase, and the ranking gives them a flat gain.
constexpr std::size_t kShortestRepeat = 3;
// Every kWordBlock-th word's start is kept, to look words up by.
constexpr std::size_t kWordBlock = 32;
// The pair filter's 64-bit words: 2^19 bits. A pair's two bits are in one
// word (the top 13 bits of a hash), so that a look reads one.
constexpr std::size_t kFilterWords = 8192;

// Small letters a-z with apostrophes dropped; empty for any other character.
std::string Folded(const std::string& word) {
  std::string folded;
  for (const char c : word) {
    if (c == '\'') continue;
    if (c >= 'A' && c <= 'Z') {
      folded += static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      folded += c;
    } else {
      return "";
    }
  }
  return folded;
}

// The folded words of every list in `folder`.
std::unordered_set<std::string> ListWords(const std::filesystem::path& folder) {
  std::unordered_set<std::string> words;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path());
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      const std::string folded = Folded(line);
      if (!folded.empty()) words.insert(folded);
    }
  }
  return words;
}

// How often each letter a-z stands in the initialisms of the lists of
// `folder` up to level kLetterLevel (entries of two to five capitals, IBM,
// CDC, USA), as a cost: -ln of its share, in hundredths of a nat, one added
// to every count. What prices an initialism no list holds.
constexpr int kLetterLevel = 70;
std::vector<std::string> ListInitialisms(const std::filesystem::path& folder) {
  std::vector<std::string> initialisms;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (!file.is_regular_file()) continue;
    const std::string name = file.path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string suffix = name.substr(dot + 1);
    if (suffix.empty() || suffix.size() > 2 ||
        !std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(suffix) > kLetterLevel) {
      continue;
    }
    std::ifstream in(file.path());
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.size() < 2 || line.size() > 5 ||
          !std::all_of(line.begin(), line.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        continue;
      }
      initialisms.push_back(line);
    }
  }
  return initialisms;
}

std::vector<int> InitialismLetterCosts(const std::vector<std::string>& initialisms) {
  std::vector<double> counts(26, 1.0);
  for (const std::string& initialism : initialisms) {
    for (const char c : initialism) counts[static_cast<std::size_t>(c - 'A')] += 1;
  }
  double total = 0;
  for (const double n : counts) total += n;
  std::vector<int> costs;
  for (const double n : counts) costs.push_back(static_cast<int>(std::lround(-100 * std::log(n / total))));
  return costs;
}

int Cost(double log10_p) { return static_cast<int>(std::lround(-100 * log10_p * std::log(10.0))); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: word_costs MODEL OUTPUT [WORD-LIST-FOLDER]\n";
    return 2;
  }
  std::unordered_set<std::string> listed;
  if (argc == 4) listed = ListWords(argv[3]);
  logmath_t* lmath = logmath_init(1.0001, 0, 0);
  logmath_retain(lmath);
  ngram_model_t* model = ngram_model_read(nullptr, argv[1], NGRAM_AUTO, lmath);
  if (model == nullptr) {
    std::cerr << "word_costs: cannot read " << argv[1] << "\n";
    return 1;
  }
  const auto log10_of = [lmath](int score) { return logmath_log_to_log10(lmath, score); };

  // The model's words, folded: wid -> folded word (empty: not kept). The
  // unigram scores come from an empty history; a word's backoff is what a
  // pair the model does not hold costs beyond the second word's own score.
  const int vocabulary = ngram_model_get_counts(model)[0];
  std::vector<std::string> folded_of(static_cast<std::size_t>(vocabulary));
  std::vector<int> score_of(static_cast<std::size_t>(vocabulary));
  std::map<std::string, double> probability;  // by folded word
  std::map<std::string, std::pair<double, int>> likeliest;  // its likeliest wid
  for (int wid = 0; wid < vocabulary; ++wid) {
    const std::string folded = Folded(ngram_word(model, wid));
    if (folded.empty() || (!listed.empty() && !listed.contains(folded))) continue;
    int used = 0;
    const int score = ngram_ng_score(model, wid, nullptr, 0, &used);
    folded_of[static_cast<std::size_t>(wid)] = folded;
    score_of[static_cast<std::size_t>(wid)] = score;
    const double p = std::pow(10.0, log10_of(score));
    probability[folded] += p;
    auto [it, added] = likeliest.emplace(folded, std::pair(p, wid));
    if (!added && p > it->second.first) it->second = {p, wid};
  }
  if (probability.size() < 1000 || probability.size() >= 0xffff) {
    std::cerr << "word_costs: " << argv[1] << " gives " << probability.size()
              << " words, not between 1000 and 65534\n";
    return 1;
  }
  // A word no pair of the model ends in, to read backoffs by.
  const int rare = ngram_wid(model, "<s>");
  std::unordered_map<std::string, int> id;
  std::vector<int> costs, backoffs, wid_of;
  std::vector<std::vector<int>> wids_of;  // every wid that folds to each word
  for (const auto& [word, p] : probability) {
    id.emplace(word, static_cast<int>(costs.size()));
    costs.push_back(Cost(std::log10(p)));
    const int wid = likeliest[word].second;
    wid_of.push_back(wid);
    wids_of.emplace_back();
    int used = 0;
    const int score = ngram_bg_score(model, rare, wid, &used);
    backoffs.push_back(used == 1 ? Cost(log10_of(score - ngram_ng_score(model, rare, nullptr, 0,
                                                                        &used)))
                                 : 0);
  }

  for (int wid = 0; wid < vocabulary; ++wid) {
    const std::string& folded = folded_of[static_cast<std::size_t>(wid)];
    if (!folded.empty()) wids_of[static_cast<std::size_t>(id[folded])].push_back(wid);
  }

  // The pairs that pay: (first id, second id) -> gain. The model is asked
  // about every pair of kept words that fits (the library offers no walk
  // over its pairs), on a few threads, each with a model of its own.
  std::vector<int> by_length[kLongestPair + 1];
  for (std::size_t i = 0; i < costs.size(); ++i) {
    const std::size_t size = folded_of[static_cast<std::size_t>(wid_of[i])].size();
    if (size < kLongestPair) by_length[size].push_back(static_cast<int>(i));
  }
  std::vector<std::pair<std::tuple<int, int, int>, int>> candidates;
  std::mutex gains_lock;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u);
  std::atomic<std::size_t> next_first{0};
  const auto work = [&]() {
    logmath_t* own_math = logmath_init(1.0001, 0, 0);
    ngram_model_t* own = ngram_model_read(nullptr, argv[1], NGRAM_AUTO, own_math);
    std::vector<std::pair<std::tuple<int, int, int>, int>> found;
    for (std::size_t a; (a = next_first++) < costs.size();) {
      const std::size_t size = folded_of[static_cast<std::size_t>(wid_of[a])].size();
      if (size >= kLongestPair) continue;
      for (const int first : wids_of[a]) {
      for (std::size_t length = 1; size + length <= kLongestPair; ++length) {
        for (const int b : by_length[length]) {
         for (const int second : wids_of[static_cast<std::size_t>(b)]) {
          int used = 0;
          const int score = ngram_bg_score(own, second, first, &used);
          if (used != 2) continue;
          const int gain = backoffs[a] + costs[static_cast<std::size_t>(b)] -
                           Cost(logmath_log_to_log10(own_math, score));
          if (gain >= kLeastGain) {
            const int joint = costs[a] + Cost(logmath_log_to_log10(own_math, score));
            found.push_back({{joint, static_cast<int>(a), b}, std::min(gain, 0xffff)});
          }
         }
        }
      }
      }
    }
    ngram_model_free(own);
    const std::lock_guard hold(gains_lock);
    candidates.insert(candidates.end(), found.begin(), found.end());
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  // How the model prices letters said one by one, as its transcripts write
  // an initialism (I B M, C D C): each letter's own cost, the cost of each
  // after each, and of each after each two, with the model's backoff. The
  // chain of an initialism's letters is how often people say it.
  std::vector<int> letter_chain;
  {
    int letter_wids[26];
    for (int c = 0; c < 26; ++c) letter_wids[c] = ngram_wid(model, std::string(1, 'a' + c).c_str());
    const auto cost_after = [&](int letter, std::initializer_list<int> before) {
      int history[2];
      int n = 0;
      for (const int b : before) history[n++] = letter_wids[b];
      // The history is the nearest letter first.
      std::reverse(history, history + n);
      if (letter_wids[letter] == ngram_unknown_wid(model)) return 2550;
      int used = 0;
      return Cost(log10_of(ngram_ng_score(model, letter_wids[letter], history, n, &used)));
    };
    for (int a = 0; a < 26; ++a) letter_chain.push_back(cost_after(a, {}));
    for (int a = 0; a < 26; ++a) {
      for (int b = 0; b < 26; ++b) letter_chain.push_back(cost_after(b, {a}));
    }
    for (int a = 0; a < 26; ++a) {
      for (int b = 0; b < 26; ++b) {
        for (int c = 0; c < 26; ++c) letter_chain.push_back(cost_after(c, {a, b}));
      }
    }
  }
  ngram_model_free(model);
  logmath_free(lmath);
  // The likeliest pairs as phrases (the cost of both words together) are
  // kept, kMostPairs of them.
  // A pair of words that fold alike may come more than once: its likeliest
  // form counts.
  std::sort(candidates.begin(), candidates.end());
  std::map<std::pair<int, int>, int> gains;
  for (const auto& [key, gain] : candidates) {
    if (gains.size() == kMostPairs) break;
    gains.emplace(std::pair(std::get<1>(key), std::get<2>(key)), gain);
  }
  // The words of kShortestRepeat letters or more said twice (RING RING,
  // BYE BYE), whatever the cut: a repeat reads as a phrase whatever its
  // word's commonness, and the model tells which words are said twice and
  // how much likelier that is. (The ranking gives shorter repeats a flat
  // gain: KO KO reads as syllables.) Its likeliest form counts, as above.
  std::map<int, int> repeats;
  for (const auto& [key, gain] : candidates) {
    const int word = std::get<1>(key);
    if (word == std::get<2>(key) &&
        folded_of[static_cast<std::size_t>(wid_of[static_cast<std::size_t>(word)])].size() >=
            kShortestRepeat) {
      repeats.emplace(word, gain);
    }
  }

  std::ostringstream out;
  out << "// Generated by tools/word_costs.cpp from " << argv[1] << "; do not edit.\n"
      << "// The words, sorted, each ended by a NUL; where every kWordBlock-th word\n"
      << "// starts; their costs in tens and backoff costs in twos of hundredths of a\n"
      << "// nat; the pairs, sorted: first words, second words, gains in eights;\n"
      << "// the words said twice, sorted, and their gains in eights.\n"
      << "inline constexpr std::size_t kCountedWordCount = " << costs.size() << ";\n"
      << "inline constexpr std::size_t kWordBlock = " << kWordBlock << ";\n"
      << "inline constexpr char kCountedLetters[] =\n";
  std::vector<std::size_t> block_starts;
  std::size_t offset = 0, index = 0;
  std::string row;
  for (const auto& [word, p] : probability) {
    if (index++ % kWordBlock == 0) block_starts.push_back(offset);
    offset += word.size() + 1;
    row += word + "\\0";
    if (row.size() > 70) {
      out << "    \"" << row << "\"\n";
      row.clear();
    }
  }
  if (!row.empty()) out << "    \"" << row << "\"\n";
  out << "    ;\n";
  const auto list = [&out](const char* type, const char* name, const auto& values) {
    out << "inline constexpr " << type << ' ' << name << "[] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
      out << (i % 16 == 0 ? "\n    " : " ") << values[i] << ',';
    }
    out << "\n};\n";
  };
  const auto scaled = [](const std::vector<int>& values, int unit) {
    std::vector<int> out;
    for (const int v : values) out.push_back(std::clamp((v + unit / 2) / unit, 0, 255));
    return out;
  };
  std::vector<int> firsts, seconds, pair_gains;
  for (const auto& [pair, gain] : gains) {
    firsts.push_back(pair.first);
    seconds.push_back(pair.second);
    pair_gains.push_back(gain);
  }
  list("std::uint32_t", "kBlockStarts", block_starts);
  list("std::uint8_t", "kCountedCosts", scaled(costs, 10));
  list("std::uint8_t", "kBackoffCosts", scaled(backoffs, 2));
  // Where the pairs of each kWordBlock words begin: a first word's pairs are
  // looked for among those of its block alone.
  std::vector<std::size_t> pair_blocks;
  for (std::size_t block = 0, p = 0; block <= (costs.size() + kWordBlock - 1) / kWordBlock;
       ++block) {
    while (p < firsts.size() && static_cast<std::size_t>(firsts[p]) < block * kWordBlock) ++p;
    pair_blocks.push_back(p);
  }
  list("std::uint32_t", "kPairBlockStarts", pair_blocks);
  out << "inline constexpr std::size_t kPairCount = " << firsts.size() << ";\n";
  // A filter of the pairs, that spares most looks at the words after a
  // first word that makes no pair with them: two bits a pair in one word,
  // set by the hash MayPair() of commonness.cpp works out alike.
  std::vector<std::uint64_t> filter(kFilterWords, 0);
  for (std::size_t p = 0; p < firsts.size(); ++p) {
    const std::uint32_t h = static_cast<std::uint32_t>(firsts[p]) * 0x9e3779b1u ^
                            static_cast<std::uint32_t>(seconds[p]) * 0x85ebca77u;
    const std::uint32_t g = h * 0xc2b2ae3du;
    const std::uint64_t bits = std::uint64_t{1} << (h >> 13 & 63) | std::uint64_t{1} << (g >> 26);
    filter[(h >> 19) % kFilterWords] |= bits;
  }
  out << "inline constexpr std::size_t kPairFilterWords = " << kFilterWords << ";\n";
  std::vector<std::string> filter_text;
  for (const std::uint64_t word : filter) filter_text.push_back(std::to_string(word) + "u");
  list("std::uint64_t", "kPairFilter", filter_text);
  list("std::uint16_t", "kPairFirsts", firsts);
  list("std::uint16_t", "kPairSeconds", seconds);
  list("std::uint8_t", "kPairGains", scaled(pair_gains, 8));
  // The words said twice, sorted, and their gains in eights.
  std::vector<int> repeat_words, repeat_gains;
  for (const auto& [word, gain] : repeats) {
    repeat_words.push_back(word);
    repeat_gains.push_back(gain);
  }
  list("std::uint16_t", "kRepeatWords", repeat_words);
  list("std::uint8_t", "kRepeatGains", scaled(repeat_gains, 8));
  // The letters' costs in initialisms (a flat cost each without a folder).
  const std::vector<std::string> initialisms =
      argc == 4 ? ListInitialisms(argv[3]) : std::vector<std::string>();
  const std::vector<int> letters =
      argc == 4 ? InitialismLetterCosts(initialisms) : std::vector<int>(26, 326);
  list("std::uint16_t", "kInitialismLetterCosts", letters);
  // The letters said one by one, in tens: 26 letters alone, then 26 x 26
  // (the letter after each), then 26 x 26 x 26 (after each two).
  const std::vector<int> chain = scaled(letter_chain, 10);
  list("std::uint8_t", "kLetterChainCosts", chain);
  // The middle chain cost of the lists' initialisms of each length (0 to
  // 5 letters; 0 where the lists hold none), what an initialism's own is
  // measured from.
  std::vector<std::vector<int>> chains(6);
  for (const std::string& initialism : std::set<std::string>(initialisms.begin(), initialisms.end())) {
    int cost = 0;
    for (std::size_t i = 0; i < initialism.size(); ++i) {
      const std::size_t c = static_cast<std::size_t>(initialism[i] - 'A');
      const std::size_t b = i >= 1 ? static_cast<std::size_t>(initialism[i - 1] - 'A') : 0;
      const std::size_t a = i >= 2 ? static_cast<std::size_t>(initialism[i - 2] - 'A') : 0;
      cost += 10 * chain[i == 0 ? c : i == 1 ? 26 + 26 * b + c : 702 + 676 * a + 26 * b + c];
    }
    chains[initialism.size()].push_back(cost);
  }
  std::vector<int> middles;
  for (auto& costs_of_length : chains) {
    std::sort(costs_of_length.begin(), costs_of_length.end());
    middles.push_back(costs_of_length.empty() ? 0 : costs_of_length[costs_of_length.size() / 2]);
  }
  list("std::uint16_t", "kInitialismChainMiddles", middles);
  // A stamp of the tables, for what keeps costs made with them (the index
  // cache's key): FNV-1a of the text above.
  std::uint64_t stamp = 14695981039346656037ull;
  for (const char c : out.str()) stamp = (stamp ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  out << "inline constexpr std::uint64_t kWordCostsStamp = " << stamp << "ull;\n";
  std::ofstream file(argv[2]);
  file << out.str();
  file.close();
  if (!file) {
    std::cerr << "word_costs: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cerr << "word_costs: " << costs.size() << " words, " << seconds.size() << " pairs, "
            << repeat_words.size() << " repeats\n";
  return 0;
}
