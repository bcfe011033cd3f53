/*
 * Turns the command line into a cli_options value, or into a text to print and an exit status. One
 * pass over the arguments stores each value, checks its range at once and notes the option's name
 * in a list by the kind of work it belongs to. Which options may stand together is judged only
 * after the pass, from the final mode and those lists, so options can come in any order. Defaults
 * that depend on the mode are filled in last, and only where the user gave no value. The first
 * fault found ends the parse.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "model/conversion_tables.h"
#include "model/model.h"
#include "model/plain_text.h"
#include "text_io/text_decoding.h"

namespace cipin {

// The text that --help prints. The limits and defaults it quotes are not taken from the parser's
// code: a changed bound, such as 2 to 8 for --max-length, or a changed default, such as 50 rows
// for --new-words, has to be edited here as well.
const std::string_view kUsage =
    "usage: cipin-cli [--top N] [--format lines|tsv|csv|json] [--stopwords FILE]\n"
    "                 [--merge FILE] [--dict FILE] [--main-dict FILE] [--keep-whole FILE]\n"
    "                 [--pos TAGS]\n"
    "                 [--min-length N] [--keywords tfidf|textrank] [--idf FILE] [-j N]\n"
    "                 [--encoding NAME] [--script auto|simplified|traditional|tw|hk]\n"
    "                 [--cloud PICTURE [--max-words N] [--seed N] [--mask PICTURE]]\n"
    "                 [--chart PICTURE] [--size WxH] [--font FAMILY] [FILE...]\n"
    "       cipin-cli --tokens [--dict FILE] [--main-dict FILE] [--encoding NAME]\n"
    "                 [--script S] [FILE...]\n"
    "       cipin-cli --tagged [--pos TAGS] [--dict FILE] [--main-dict FILE]\n"
    "                 [--encoding NAME] [--script S] [FILE...]\n"
    "       cipin-cli --kwic WORD [--context N] [--sort position|left|right] [FILE...]\n"
    "       cipin-cli --collocates WORD [--span L,R] [--measure ll|mi|mi3|t|dice]\n"
    "                 [--min-count N] [--top N] [FILE...]\n"
    "       cipin-cli --ngrams N [--min-count N] [--top N] [FILE...]\n"
    "       cipin-cli --keyness REF|builtin [--keyness REF...] [--min-count N] [--top N]\n"
    "                 [counting options] [FILE...]\n"
    "       cipin-cli --by-file [counting options] [FILE...]\n"
    "       cipin-cli --new-words [--min-count N] [--max-length N] [--top N]\n"
    "                 [--stopwords FILE] [--format lines|tsv|csv|json|dict] [FILE...]\n"
    "\n"
    "Counts the words of each FILE as one press of cipin's count button: after each file it\n"
    "prints the most frequent words of all files so far with their counts.\n"
    "\n"
    "  --top N          how many words to print (default 10; 0 prints every word)\n"
    "  --format F       lines: the ranking, its words and its counts on three lines (default);\n"
    "                   tsv: word<TAB>count a line; csv: word,count a line, for spreadsheets;\n"
    "                   json: an array of {\"word\": ..., \"count\": ...}\n"
    "  --stopwords FILE leave out the words of FILE (one a line, # starts a comment)\n"
    "  --dict FILE      add the words of FILE to the dictionary: \"word [frequency] [tag]\"\n"
    "                   a line, as the reference segmenter's user dictionaries\n"
    "  --main-dict FILE cut by the dictionary FILE instead of the built-in one: \"word\n"
    "                   frequency [tag]\" a line, as the reference segmenter's dict.txt;\n"
    "                   compiled once and kept in ~/.cache/cipin (XDG_CACHE_HOME)\n"
    "  --keep-whole FILE keep each phrase of FILE whole, one token whatever it holds\n"
    "                   (C++, COVID-19, iPhone 15 Pro): one a line, a tab and a tag after it\n"
    "                   if you like; found first, longest first, the text between cut as\n"
    "                   usual\n"
    "  --merge FILE     count each group of FILE as its first word: one group a line,\n"
    "                   \"canonical alias alias ...\" (# starts a comment)\n"
    "  -j N             count on N threads (default: one for each core); the counts are the\n"
    "                   same whatever N\n"
    "  --pos TAGS       count only words with these parts of speech, comma-separated; a tag\n"
    "                   ending in * takes every tag it begins (n* for every noun)\n"
    "  --min-length N   count words of at least N characters (default 2; 1 counts single\n"
    "                   characters that are letters or numbers)\n"
    "  --keywords M     rank what the text is about instead of how often: tfidf or\n"
    "                   textrank; each row is a word, its weight and its count (--top\n"
    "                   defaults to 20)\n"
    "  --idf FILE       tfidf's table of inverse document frequencies: \"word idf\" a line\n"
    "  --cloud PICTURE  also draw the last ranking as a word cloud, PICTURE ending in .png or\n"
    "                   .svg\n"
    "  --max-words N    how many words the cloud shows at most (default 200)\n"
    "  --seed N         where the cloud's words go: the same seed draws the same picture\n"
    "                   (default 1)\n"
    "  --mask PICTURE   put the cloud's words only where PICTURE is neither white nor\n"
    "                   transparent (the canvas takes its size unless --size is given)\n"
    "  --chart PICTURE  also draw the last ranking's top words as a bar chart (.png or .svg):\n"
    "                   --top of them when given, else 20\n"
    "  --size WxH       the pictures' size in pixels (cloud: default 1200x800; chart: 1200\n"
    "                   wide and 36 pixels a bar)\n"
    "  --font FAMILY    the pictures' font family (default: a Chinese one installed, Noto Sans\n"
    "                   CJK SC first); characters it lacks come from other fonts\n"
    "  --tokens         print every token of each FILE on its own line, as a JSON string\n"
    "  --tagged         print every token of each FILE with its part of speech, as a JSON\n"
    "                   array [\"word\", \"tag\"] a line\n"
    "  --per-million    also give each word's count per million counted words\n"
    "\n"
    "Corpus analysis (one result for all the files, except --ngrams; each also takes --format,\n"
    "-j, --encoding, --script, --dict, --main-dict and --keep-whole). Its tokens are the cut's "
    "tokens that hold "
    "a letter or\n"
    "a number, of any script; none spans two files.\n"
    "  --kwic WORD      every occurrence of WORD with --context N characters each side (default\n"
    "                   20, line ends shown as a space), in file order or --sort left|right (by\n"
    "                   the first, second, third token before or after it); --format lines\n"
    "                   (default) lines them up\n"
    "  --collocates WORD the tokens within --span L,R tokens of WORD (default 5,5), with how\n"
    "                   often (O), their frequency (f_c) and --measure ll (log-likelihood,\n"
    "                   default), mi, mi3, t or dice; those seen --min-count times (default 2);\n"
    "                   --top 20 by default\n"
    "  --ngrams N       sequences of N tokens (2 to 6) with no punctuation between them,\n"
    "                   ranked as words after each file; --min-count 2 by default\n"
    "  --keyness REF    the words typical of the files against REF (repeat it for more files),\n"
    "                   or against builtin, the dictionary's own frequencies, by log-likelihood\n"
    "                   G2 with the log ratio; counted as words are, --min-count 3 and --top 20\n"
    "                   by default\n"
    "  --by-file        one table of the top words with their count in each file, their total,\n"
    "                   the files holding them and their count per million\n"
    "  --new-words      words the dictionary lacks (with --dict and --main-dict), found in the\n"
    "                   files: strings of whole tokens seen --min-count times (default 5), up\n"
    "                   to --max-length characters (2 to 8, default 6), ranked by how firmly\n"
    "                   their pieces hold together (cohesion) times how freely the characters\n"
    "                   beside them vary (the smaller side's variety); --top 50 by default;\n"
    "                   --stopwords drops those that begin or end with a stop word; --format\n"
    "                   dict writes \"word frequency\" lines that --dict reads, each word then\n"
    "                   cut whole\n"
    "  --encoding NAME  the files' encoding (GB18030, GBK, Big5, UTF-16, ...; default UTF-8)\n"
    "  --script S       how a file's Chinese is cut: auto (default) decides for each file by\n"
    "                   its start; simplified cuts it as it stands; traditional, tw (Taiwan)\n"
    "                   and hk (Hong Kong) cut it as OpenCC converts it to simplified (t2s,\n"
    "                   tw2s, hk2s), each word still spelt as in the file; standard error\n"
    "                   names each file cut so\n"
    "  --help           show this help\n"
    "  --version        show the version and where the dictionary and OpenCC's tables came\n"
    "                   from\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n";

// Ends each usage error, so that a mistyped option costs two lines and not the whole help text.
const std::string_view kTryHelp = "Try 'cipin-cli --help' for more information.\n";

std::string usage_error_text(std::string_view reason) {
  return "cipin-cli: " + std::string(reason) + "\n" + std::string(kTryHelp);
}

// CIPIN_VERSION must be a string literal, since it is joined to its neighbours at compile time.
// The two sources are read from the built-in dictionary and tables, so a --main-dict on the same
// command line does not change this text.
std::string version_text() {
  return "cipin-cli " CIPIN_VERSION "\ndictionary: " + std::string(model::builtin().source()) +
         "\ntraditional Chinese: " + std::string(conversion_tables::builtin().source()) + "\n";
}

namespace {

// Matches the bare name or the name followed by "=". The size test guards the index, and the "="
// test keeps longer words out: for "--top", "--top=5" matches but "--topmost" does not, as its
// sixth character is "m". This is why --dict and other names need no particular order in the chain
// of tests below.
bool is_option(std::string_view arg, std::string_view name) {
  return arg == name ||
         (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

// Succeeds only when the whole text is one number that fits the type: "12" passes, "12x" stops
// before the end, and a number too large is reported as out of range. No blanks or plus sign are
// accepted. On "12x" the value has already been set to 12, so callers must not use it after false.
template <class Number>
bool parse_number(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// check_analysis: "" or why the options cannot go together: an analysis mode with an option it
// does not take, or an analysis option without its mode. `count_only`, `picture_only`: options
// of counting and of the pictures given; `given`: analysis options given.
std::string check_analysis(const cli_options& o, std::string_view mode_option,
                           const std::vector<std::string_view>& count_only,
                           const std::vector<std::string_view>& picture_only,
                           const std::vector<std::string_view>& given) {
  // What each mode takes besides --encoding, --script, --dict, --main-dict, --keep-whole and -j.
  static const std::vector<std::pair<cli_mode, std::vector<std::string_view>>> kTakes = {
      {cli_mode::kwic, {"--context", "--sort", "--format", "-j"}},
      {cli_mode::collocates, {"--span", "--measure", "--min-count", "--top", "--format", "-j"}},
      {cli_mode::ngrams, {"--min-count", "--top", "--format", "-j"}},
      {cli_mode::keyness,
       {"--min-count", "--top", "--format", "-j", "--stopwords", "--merge", "--min-length"}},
      {cli_mode::new_words,
       {"--min-count", "--top", "--format", "-j", "--stopwords", "--max-length"}},
  };
  const auto not_taken = [&](cli_mode mode, std::string_view name) -> std::string {
    // A mode without an entry in the table takes everything as far as this check goes, so a new
    // analysis mode needs its own row to have foreign options refused.
    for (const auto& [m, takes] : kTakes) {
      if (m == mode && std::find(takes.begin(), takes.end(), name) == takes.end()) {
        return std::string(name) + " does not apply to " + std::string(mode_option);
      }
    }
    return {};
  };
  // The joined list decides which fault is named when there are several: counting options first,
  // then the pictures', then the analysis ones. "--kwic W --size 800x600 --top 5" therefore
  // complains about --top, although --size was typed first.
  std::vector<std::string_view> all = count_only;
  all.insert(all.end(), picture_only.begin(), picture_only.end());
  all.insert(all.end(), given.begin(), given.end());
  // Defined by exclusion, so a mode added to the enum counts as an analysis until it is named
  // here.
  const bool analysis =
      o.mode != cli_mode::count && o.mode != cli_mode::tokens && o.mode != cli_mode::tagged;
  if (analysis) {
    // The table would refuse --keywords too, as no mode lists it; testing it first gives the
    // clearer message. The same holds for the pictures just below.
    if (o.keywords != keyword_method::none) {
      return "--keywords and " + std::string(mode_option) + " cannot go together";
    }
    if (!o.cloud_path.empty() || !o.chart_path.empty()) {
      return std::string(o.cloud_path.empty() ? "--chart" : "--cloud") + " does not apply to " +
             std::string(mode_option);
    }
    // --pos is in none of the lists, so its use is seen from the tags it left in the rule. Keyness
    // is let through because it counts words as plain counting does.
    if (o.mode != cli_mode::keyness && !o.rule.tags.empty()) {
      return "--pos does not apply to " + std::string(mode_option);
    }
    for (const std::string_view name : all) {
      if (std::string fault = not_taken(o.mode, name); !fault.empty()) return fault;
    }
    return {};
  }
  // Counting, words or tokens: the analysis options are not for them.
  for (const std::string_view name : given) {
    // These two shape the output of plain counting, so unlike the other names in the list they are
    // allowed here, provided that nothing else given contradicts them.
    if (name == "--by-file" || name == "--per-million") {
      if (o.mode != cli_mode::count) {
        return std::string(o.mode == cli_mode::tokens ? "--tokens" : "--tagged") +
               " writes every token: " + std::string(name) + " does not apply to it";
      }
      if (o.keywords != keyword_method::none) {
        return std::string(name) + " does not apply to --keywords";
      }
      // Tested on the flags and not on the names, so the order in which the two were typed does
      // not matter.
      if (o.by_file && o.per_million) {
        return std::string(
            "--by-file writes each word's count per million already: "
            "--per-million does not apply to it");
      }
      if (o.by_file && (!o.cloud_path.empty() || !o.chart_path.empty())) {
        return std::string(o.cloud_path.empty() ? "--chart" : "--cloud") +
               " does not apply to --by-file";
      }
      // The option is acceptable; the names after it still have to be looked at.
      continue;
    }
    // Names the mode the option was meant for. What falls through to the last branch is --span and
    // --measure, which belong to --collocates alone.
    const std::string_view mode = name == "--context" || name == "--sort" ? "--kwic"
                                  : name == "--min-count"
                                      ? "--collocates, --ngrams, --keyness or --new-words"
                                  : name == "--max-length" ? "--new-words"
                                                           : "--collocates";
    return std::string(name) + " is for " + std::string(mode);
  }
  return {};
}

}  // namespace

// Walks the arguments once, then checks the combinations and fills in the defaults. A fault
// returns at once, so only the first is reported and arguments after it are never looked at. The
// caller must look at run before using the options, because after an error they hold whatever had
// been stored up to that point.
parsed_command_line parse_command_line(const std::vector<std::string_view>& args,
                                       unsigned default_threads) {
  parsed_command_line result;
  cli_options& o = result.options;
  // Set before the loop so that a -j among the arguments replaces it.
  o.threads = default_threads;
  // Fills in the shared result and returns a copy, which lets each check below leave with a single
  // return statement. Status 2 sets a wrong command line apart from the 1 of a run that failed on
  // its files.
  const auto usage_error = [&result](std::string message) {
    result.run = false;
    result.status = 2;
    result.err = usage_error_text(message);
    return result;
  };
  // These lists hold views of string literals and not of the arguments, so the names in them are
  // the plain ones: "--top=5" is recorded as "--top", which is what the table of modes is searched
  // for.
  std::vector<std::string_view> count_only;    // options --tokens would ignore
  std::vector<std::string_view> picture_only;  // options for --cloud or --chart
  std::vector<std::string_view> cloud_only;    // options for --cloud
  // Remembered apart from the value, because a typed --top that happens to equal the default must
  // still keep the mode's own default from replacing it.
  bool top_given = false;
  bool options_done = false;
  // Corpus analysis: the option that chose the mode, and the other options given, in order.
  std::string_view mode_option;
  std::vector<std::string_view> given;
  bool min_count_given = false;
  // Sets the mode, or returns why it clashes with the one chosen before. Repeating the same option
  // is allowed, which --keyness needs to name several files; for --kwic or --ngrams the later
  // value simply replaces the earlier one.
  const auto choose = [&](std::string_view name, cli_mode mode) -> std::string {
    if (!mode_option.empty() && mode_option != name) {
      return std::string(mode_option) + " and " + std::string(name) + " cannot go together";
    }
    mode_option = name;
    o.mode = mode;
    return {};
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The value of option `name` at args[i]: "--name VALUE" (i moves on) or "--name=VALUE".
    const auto value_of = [&](std::string_view name) -> std::optional<std::string_view> {
      // The name passed in must be the one that is_option matched, since its length says where the
      // value starts. For "--top=5" the name has 5 characters, so the value starts at index 6.
      // "--top=" gives an empty value, which is not the same as a missing one; callers that cannot
      // use an empty value test for it themselves.
      if (arg.size() > name.size()) return arg.substr(name.size() + 1);
      if (i + 1 == args.size()) return std::nullopt;
      // Takes the next argument whatever it looks like and moves the loop past it, so in "--font
      // --cloud" the family is "--cloud". It must be called once at most for each argument, or a
      // second one would be swallowed.
      return args[++i];
    };
    // A lone "-" is a file name, meaning standard input. After "--" whatever follows is a file
    // too, even "--top", so files whose names begin with a dash can be given.
    if (options_done || arg == "-" || !arg.starts_with("-")) {
      o.files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--tokens") {
      o.mode = cli_mode::tokens;
    } else if (arg == "--tagged") {
      o.mode = cli_mode::tagged;
    } else if (is_option(arg, "--kwic") || is_option(arg, "--collocates")) {
      const bool kwic = is_option(arg, "--kwic");
      const std::string_view name = kwic ? "--kwic" : "--collocates";
      const std::optional<std::string_view> value = value_of(name);
      if (!value || value->empty()) return usage_error(std::string(name) + " needs a WORD");
      // The value is read before the mode is chosen, so a missing WORD is reported ahead of a
      // clash between modes.
      if (const std::string fault = choose(name, kwic ? cli_mode::kwic : cli_mode::collocates);
          !fault.empty()) {
        return usage_error(fault);
      }
      o.node = *value;
    } else if (is_option(arg, "--ngrams")) {
      const std::optional<std::string_view> value = value_of("--ngrams");
      // The tests run from left to right: the value must be there before it is parsed, and the
      // range is looked at only after a successful parse. Most numeric options below follow this
      // pattern.
      if (!value || !parse_number(*value, o.gram) || o.gram < 2 || o.gram > 6) {
        return usage_error("--ngrams needs a number from 2 to 6");
      }
      if (const std::string fault = choose("--ngrams", cli_mode::ngrams); !fault.empty()) {
        return usage_error(fault);
      }
    } else if (is_option(arg, "--keyness")) {
      const std::optional<std::string_view> value = value_of("--keyness");
      if (!value || value->empty()) return usage_error("--keyness needs a FILE or builtin");
      if (const std::string fault = choose("--keyness", cli_mode::keyness); !fault.empty()) {
        return usage_error(fault);
      }
      // Only the exact word selects the dictionary's frequencies; a file of that name can still be
      // given as "./builtin".
      if (*value == "builtin") {
        o.builtin_reference = true;
      } else {
        o.reference_files.emplace_back(*value);
      }
      // Checked after each --keyness, when either kind may have come first, so both orders are
      // caught.
      if (o.builtin_reference && !o.reference_files.empty()) {
        return usage_error("--keyness takes reference files or builtin, not both");
      }
    } else if (arg == "--new-words") {
      if (const std::string fault = choose("--new-words", cli_mode::new_words); !fault.empty()) {
        return usage_error(fault);
      }
    } else if (is_option(arg, "--max-length")) {
      given.push_back("--max-length");
      const std::optional<std::string_view> value = value_of("--max-length");
      if (!value || !parse_number(*value, o.max_length) || o.max_length < 2 || o.max_length > 8) {
        return usage_error("--max-length needs a number from 2 to 8");
      }
    } else if (arg == "--by-file") {
      given.push_back("--by-file");
      o.by_file = true;
    } else if (arg == "--per-million") {
      given.push_back("--per-million");
      o.per_million = true;
    } else if (is_option(arg, "--context")) {
      given.push_back("--context");
      const std::optional<std::string_view> value = value_of("--context");
      if (!value || !parse_number(*value, o.context) || o.context > 1000) {
        return usage_error("--context needs a number from 0 to 1000");
      }
    } else if (is_option(arg, "--sort")) {
      given.push_back("--sort");
      const std::optional<std::string_view> value = value_of("--sort");
      // An optional without a value compares unequal to each of the names, so a missing value and
      // an unknown one end in the same message without a test of their own. --keywords relies on
      // this as well.
      if (value == "position") {
        o.sort = kwic_sort::position;
      } else if (value == "left") {
        o.sort = kwic_sort::left;
      } else if (value == "right") {
        o.sort = kwic_sort::right;
      } else {
        return usage_error("--sort needs position, left or right");
      }
    } else if (is_option(arg, "--span")) {
      given.push_back("--span");
      const std::optional<std::string_view> value = value_of("--span");
      // A missing value is treated as one without a comma, which keeps the tests below from
      // reading through an empty optional.
      const std::size_t comma = value ? value->find(',') : std::string_view::npos;
      // "3,0" is accepted and looks only before the word; "0,0" would look nowhere and is refused.
      // "5" has no comma, and "5,5,5" fails because its second part, "5,5", is not a number. The
      // sum is reached only when both sides are at most 100, so it cannot overflow.
      if (comma == std::string_view::npos || !parse_number(value->substr(0, comma), o.span_left) ||
          !parse_number(value->substr(comma + 1), o.span_right) || o.span_left > 100 ||
          o.span_right > 100 || o.span_left + o.span_right == 0) {
        return usage_error(
            "--span needs L,R: tokens before and after, each from 0 to 100, not both 0");
      }
    } else if (is_option(arg, "--measure")) {
      given.push_back("--measure");
      const std::optional<std::string_view> value = value_of("--measure");
      const std::optional<association> parsed = value ? association_named(*value) : std::nullopt;
      if (!parsed) return usage_error("--measure needs ll, mi, mi3, t or dice");
      o.measure = *parsed;
    } else if (is_option(arg, "--min-count")) {
      given.push_back("--min-count");
      const std::optional<std::string_view> value = value_of("--min-count");
      // Zero is refused here, so the smallest threshold a user can ask for is 1.
      if (!value || !parse_number(*value, o.min_count) || o.min_count == 0) {
        return usage_error("--min-count needs a number from 1");
      }
      min_count_given = true;
    } else if (is_option(arg, "--script")) {
      // Not recorded in a list, as it applies in every mode; --encoding and the three dictionary
      // options are treated the same way.
      const std::optional<std::string_view> value = value_of("--script");
      const std::optional<script> parsed = value ? script_named(*value) : std::nullopt;
      if (!parsed) return usage_error("--script needs auto, simplified, traditional, tw or hk");
      o.text_script = *parsed;
    } else if (is_option(arg, "--encoding")) {
      const std::optional<std::string_view> value = value_of("--encoding");
      if (!value) return usage_error("--encoding needs a NAME");
      o.encoding = *value;
      // Checked while parsing, so an unknown name stops the run before any file is opened.
      if (!is_known_encoding(o.encoding)) return usage_error("unknown encoding " + o.encoding);
    } else if (is_option(arg, "--top")) {
      count_only.push_back("--top");
      const std::optional<std::string_view> value = value_of("--top");
      if (!value) return usage_error("--top needs a number");
      if (!parse_number(*value, o.top)) {
        return usage_error("--top needs a number, not " + std::string(*value));
      }
      // Noted even for "--top 0", which asks for all the words and must not be taken for an option
      // left out.
      top_given = true;
    } else if (is_option(arg, "--min-length")) {
      count_only.push_back("--min-length");
      const std::optional<std::string_view> value = value_of("--min-length");
      if (!value || !parse_number(*value, o.rule.min_length) || o.rule.min_length == 0 ||
          o.rule.min_length > 255) {
        return usage_error("--min-length needs a number from 1 to 255");
      }
    } else if (is_option(arg, "--pos")) {
      const std::optional<std::string_view> value = value_of("--pos");
      if (!value) return usage_error("--pos needs tags");
      // Cuts the value at its commas, one pattern a turn. For "n*,v" the comma is at 2, so "n*" is
      // taken, three characters are removed and "v" is left; it has no comma, and the loop ends
      // after it. A second --pos adds to the tags of the first.
      for (std::string_view rest = *value;;) {
        const std::size_t comma = rest.find(',');
        const std::optional<tag_pattern> p = tag_pattern_of(rest.substr(0, comma));
        if (!p) {
          return usage_error("--pos needs tags of lower-case letters (n, nr, v, n*), not " +
                             std::string(*value));
        }
        o.rule.tags.push_back(*p);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    } else if (is_option(arg, "--keywords")) {
      count_only.push_back("--keywords");
      const std::optional<std::string_view> value = value_of("--keywords");
      if (value == "tfidf") {
        o.keywords = keyword_method::tfidf;
      } else if (value == "textrank") {
        o.keywords = keyword_method::textrank;
      } else {
        return usage_error("--keywords needs tfidf or textrank");
      }
    } else if (is_option(arg, "--idf")) {
      count_only.push_back("--idf");
      const std::optional<std::string_view> value = value_of("--idf");
      if (!value) return usage_error("--idf needs a FILE");
      o.idf_file = *value;
    } else if (arg.starts_with("-j")) {
      count_only.push_back("-j");
      std::string_view value = arg.substr(2);
      if (value.empty()) {
        if (i + 1 == args.size()) return usage_error("-j needs a number of threads");
        value = args[++i];
      }
      if (!parse_number(value, o.threads) || o.threads == 0 || o.threads > 1024) {
        return usage_error("-j needs a number of threads from 1 to 1024, not " +
                           std::string(value));
      }
    } else if (is_option(arg, "--stopwords")) {
      count_only.push_back("--stopwords");
      const std::optional<std::string_view> value = value_of("--stopwords");
      if (!value) return usage_error("--stopwords needs a FILE");
      o.stop_word_files.emplace_back(*value);
    } else if (is_option(arg, "--main-dict")) {
      const std::optional<std::string_view> value = value_of("--main-dict");
      if (!value) return usage_error("--main-dict needs a FILE");
      // An empty name stands for "not given", both here and in what reads the options, which is
      // why "--main-dict=" is refused two lines further on. Unlike --dict, which gathers files,
      // there can be only one main dictionary.
      if (!o.main_dictionary_file.empty()) return usage_error("--main-dict is given twice");
      o.main_dictionary_file = *value;
      if (o.main_dictionary_file.empty()) return usage_error("--main-dict needs a FILE");
    } else if (is_option(arg, "--keep-whole")) {
      const std::optional<std::string_view> value = value_of("--keep-whole");
      if (!value) return usage_error("--keep-whole needs a FILE");
      o.keep_whole_files.emplace_back(*value);
    } else if (is_option(arg, "--dict")) {
      const std::optional<std::string_view> value = value_of("--dict");
      if (!value) return usage_error("--dict needs a FILE");
      o.dictionary_files.emplace_back(*value);
    } else if (is_option(arg, "--merge")) {
      count_only.push_back("--merge");
      const std::optional<std::string_view> value = value_of("--merge");
      if (!value) return usage_error("--merge needs a FILE");
      o.merge_files.emplace_back(*value);
    } else if (is_option(arg, "--format")) {
      count_only.push_back("--format");
      const std::optional<std::string_view> value = value_of("--format");
      // Worked out anew for each --format, so the last one counts: "--format dict --format csv"
      // ends with the flag off and csv chosen. That dict belongs to --new-words is checked after
      // the loop, as the mode may come later on the line.
      o.dictionary_format = value == "dict";
      // Dictionary lines are no ranking format; lines is put there only so that the optional holds
      // something and the test below passes.
      const std::optional<ranking_format> parsed = o.dictionary_format ? ranking_format::lines
                                                   : value ? parse_ranking_format(*value)
                                                           : std::nullopt;
      if (!parsed) return usage_error("--format needs lines, tsv, csv or json");
      o.format = *parsed;
    } else if (is_option(arg, "--cloud") || is_option(arg, "--chart")) {
      const bool cloud = is_option(arg, "--cloud");
      const std::string_view name = cloud ? "--cloud" : "--chart";
      // Listed with the counting options, so that --tokens refuses a picture by its name.
      count_only.push_back(name);
      const std::optional<std::string_view> value = value_of(name);
      if (!value || !is_picture_path(*value)) {
        return usage_error(std::string(name) + " needs a PICTURE ending in .png or .svg");
      }
      (cloud ? o.cloud_path : o.chart_path) = *value;
    } else if (is_option(arg, "--size")) {
      picture_only.push_back("--size");
      const std::optional<std::string_view> value = value_of("--size");
      // The same guard as for --span: no value is handled as no "x", before anything is read
      // through the optional.
      const std::size_t x = value ? value->find('x') : std::string_view::npos;
      int width = 0, height = 0;
      // "1200x800" splits at index 4 into 1200 and 800. Both are parsed into locals and reach the
      // options only once both sides are within the limits.
      if (x == std::string_view::npos || !parse_number(value->substr(0, x), width) ||
          !parse_number(value->substr(x + 1), height) || width < kSmallestSide ||
          height < kSmallestSide || width > kLargestSide || height > kLargestSide) {
        return usage_error("--size needs WIDTHxHEIGHT, each from " + std::to_string(kSmallestSide) +
                           " to " + std::to_string(kLargestSide) + " pixels");
      }
      // One --size serves both pictures, whichever of them is asked for and wherever it stands on
      // the line.
      o.cloud.width = o.chart.width = width;
      o.cloud.height = o.chart.height = height;
      // Lets a size the user typed be told from the default one, which matters with --mask: the
      // canvas takes the mask's size unless a size was given.
      o.cloud.size_given = true;
    } else if (is_option(arg, "--max-words")) {
      cloud_only.push_back("--max-words");
      const std::optional<std::string_view> value = value_of("--max-words");
      if (!value || !parse_number(*value, o.cloud.max_words) || o.cloud.max_words == 0) {
        return usage_error("--max-words needs a number from 1");
      }
    } else if (is_option(arg, "--seed")) {
      cloud_only.push_back("--seed");
      const std::optional<std::string_view> value = value_of("--seed");
      // Zero is a seed like any other. A number above the largest one in the message does not fit
      // and fails in parse_number.
      if (!value || !parse_number(*value, o.cloud.seed)) {
        return usage_error("--seed needs a number from 0 to 18446744073709551615");
      }
    } else if (is_option(arg, "--mask")) {
      cloud_only.push_back("--mask");
      const std::optional<std::string_view> value = value_of("--mask");
      if (!value || value->empty()) return usage_error("--mask needs a PICTURE");
      o.cloud.mask_path = *value;
    } else if (is_option(arg, "--font")) {
      picture_only.push_back("--font");
      const std::optional<std::string_view> value = value_of("--font");
      if (!value || value->empty()) return usage_error("--font needs a FAMILY");
      o.cloud.style.font_family = o.chart.style.font_family = *value;
    } else if (arg == "--help" || arg == "--version") {
      // Answers at once, before the checks on combinations. Arguments ahead of it have been
      // checked already, so "--bogus --help" is an error while "--help --bogus" prints the help.
      result.run = false;
      result.out = arg == "--help" ? std::string(kUsage) : version_text();
      return result;
    } else {
      return usage_error("unknown option " + std::string(arg));
    }
  }
  // Runs before the checks below, so when several apply, a clash with the mode is the one
  // reported. The list of cloud options is not passed in: an analysis mode has no cloud, so
  // something like --seed is caught further down as being for --cloud.
  if (const std::string fault = check_analysis(o, mode_option, count_only, picture_only, given);
      !fault.empty()) {
    return usage_error(fault);
  }
  // What --tokens and --tagged would ignore: the counting options, then the pictures'.
  std::vector<std::string_view> ignored = count_only;
  // The order of joining decides which name is reported, since only the first is used. With
  // "--tokens --seed 3 --cloud a.png" that is --cloud, which sits in the counting list, and not
  // --seed.
  ignored.insert(ignored.end(), picture_only.begin(), picture_only.end());
  ignored.insert(ignored.end(), cloud_only.begin(), cloud_only.end());
  if ((o.mode == cli_mode::tokens || o.mode == cli_mode::tagged) && !ignored.empty()) {
    return usage_error(std::string(o.mode == cli_mode::tokens ? "--tokens" : "--tagged") +
                       " writes every token: " + std::string(ignored.front()) +
                       " does not apply to it");
  }
  // A separate test, as --pos is in no list: --tagged takes it to choose which tokens are written,
  // while --tokens writes no tags at all.
  if (o.mode == cli_mode::tokens && !o.rule.tags.empty()) {
    return usage_error("--tokens writes every token: --pos does not apply to it");
  }
  // Made after the loop because --idf may be typed before --keywords. TextRank is refused along
  // with plain counting, as it uses no table of document frequencies.
  if (!o.idf_file.empty() && o.keywords != keyword_method::tfidf) {
    return usage_error("--idf is for --keywords tfidf");
  }
  if (o.keywords != keyword_method::none && !o.merge_files.empty()) {
    return usage_error("--merge does not apply to --keywords");
  }
  if (o.cloud_path.empty() && !cloud_only.empty()) {
    return usage_error(std::string(cloud_only.front()) + " is for --cloud");
  }
  // Either picture will do for --size and --font, so both paths must be empty for this to be a
  // fault.
  if (o.cloud_path.empty() && o.chart_path.empty() && !picture_only.empty()) {
    return usage_error(std::string(picture_only.front()) + " is for --cloud or --chart");
  }
  if (o.dictionary_format && o.mode != cli_mode::new_words) {
    return usage_error("--format dict is for --new-words");
  }
  // The default threshold follows the final mode, which is known only now; a number typed by the
  // user is left alone. Modes not named here get 1, which filters nothing out.
  if (!min_count_given) {
    o.min_count = o.mode == cli_mode::new_words                                  ? 5
                  : o.mode == cli_mode::keyness                                  ? 3
                  : o.mode == cli_mode::collocates || o.mode == cli_mode::ngrams ? 2
                                                                                 : 1;
  }
  // Each of these changes top only when the user gave none, so an explicit "--top 0" still prints
  // everything. Modes and methods not named here or below keep the default that the options
  // started with.
  if (!top_given && (o.mode == cli_mode::collocates || o.mode == cli_mode::keyness)) o.top = 20;
  if (!top_given && o.mode == cli_mode::new_words) o.top = 50;
  // The chart follows a typed --top, but 0 means all the words, which is no number of bars, so the
  // chart then keeps its own default.
  if (top_given && o.top > 0) o.chart.bars = o.top;
  if (o.keywords != keyword_method::none && !top_given) o.top = 20;
  // TF-IDF weighs the tokens the reference's own keyword ranking weighs.
  o.rule.reference_cut = o.keywords == keyword_method::tfidf;
  // With no file named, standard input becomes the one entry, so the code that runs over the files
  // needs no special case for an empty list.
  if (o.files.empty()) o.files.emplace_back("-");
  return result;
}

// Returns the size of one ranking that is long enough for both pictures, so that the words need
// ranking only once more. With "--cloud a.png --max-words 50 --chart b.png --top 80" it is the
// larger of 50 and 80, so 80; with neither picture it is 0.
std::size_t picture_ranking_size(const cli_options& options) {
  std::size_t words = 0;
  if (!options.cloud_path.empty()) words = options.cloud.max_words;
  if (!options.chart_path.empty()) words = std::max(words, options.chart.bars);
  return words;
}

}  // namespace cipin
