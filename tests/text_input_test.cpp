// The input library alone: a text read by chunks of any size is handed on as exactly its
// whole decoding, in pieces whose tokens are the whole text's; faults are reported at their
// first byte wherever a chunk ends; hints and warnings name an encoding only when it fits.
#include "text_io/text_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "count/word_counts.h"
#include "encoded_text.h"
#include "segment/segmenter.h"
#include "segment/text_cut.h"
#include "text_io/encoding_hints.h"
#include "text_io/watched_file.h"
#include "whole_decode.h"

namespace cipin::testing {
namespace {

struct read_result {
  std::vector<std::string> pieces;
  text_input::status end = text_input::status::end;
  std::string fault;
  std::string warning;
};

read_result read_all(std::string_view bytes, const char* encoding, std::size_t chunk) {
  memory_source source(bytes);
  text_input input(source, encoding, chunk);
  read_result r;
  std::string piece;
  while ((r.end = input.next(piece)) == text_input::status::piece) r.pieces.push_back(piece);
  r.fault = input.fault();
  r.warning = input.warning();
  return r;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

std::vector<std::string> tokens_of(const std::vector<std::string>& pieces) {
  segmenter seg;
  std::vector<std::string> tokens;
  for (const std::string& p : pieces) {
    seg.segment(p, [&](std::string_view t) { tokens.emplace_back(t); });
  }
  return tokens;
}

// Chinese with blocks of letters and digits, full-width punctuation, a text with no ASCII at
// all, and characters above the BMP (four bytes in UTF-8, a surrogate pair in UTF-16).
const std::string kMixed =
    "北京是中国的首都，C++和Python都是编程语言。速度提高了3.5%！\n"
    "𠀀𠀁是扩展区的字，😀是表情。上海浦东新区的摩天大楼鳞次栉比。\r\n"
    "　全角空格之后：「引号」与《书名》——还有破折号……\n"
    "abcdefghijklmnopqrstuvwxyz0123456789 北京北京上海上海";

TEST(text_input, ChunksOfAnySizeGiveTheWholeTextsTokensAndCounts) {
  segmenter seg;
  const std::vector<std::string_view> whole_tokens = seg.segment(kMixed);
  word_counts whole;
  whole.add_words(kMixed);
  for (std::size_t chunk : {1, 2, 3, 4, 5, 6, 7, 256 << 10}) {
    SCOPED_TRACE(chunk);
    const read_result r = read_all(kMixed, "UTF-8", chunk);
    EXPECT_EQ(r.end, text_input::status::end);
    EXPECT_EQ(joined(r.pieces), kMixed);
    EXPECT_EQ(tokens_of(r.pieces),
              std::vector<std::string>(whole_tokens.begin(), whole_tokens.end()));
    word_counts counts;
    for (const std::string& p : r.pieces) counts.add_words(p);
    EXPECT_EQ(counts.rank(0), whole.rank(0));
    if (chunk < 8) {
      EXPECT_GT(r.pieces.size(), 8u) << "the text is handed on in pieces";
    }
  }
}

// Every encoding, read by chunks of 1 to 7 bytes and of 256 KiB, gives ICU's decoding of the
// whole, but for the byte-order mark, which is never text: left out however the encoding was
// chosen, by the mark itself or by name (ICU keeps it for UTF-16LE and the like).
TEST(text_input, EveryEncodingDecodesByChunksAsWhole) {
  const std::string simplified = "北京和上海都是中国的大城市。\n今天天气很好，我们去公园散步吧。";
  const std::string traditional = "臺北是臺灣最大的城市，有很多歷史建築。";
  struct row {
    const char* asked;    // the --encoding
    const char* written;  // what ICU writes the text in
    std::string text;
    std::string mark;  // bytes put before the text
  };
  const std::string astral = simplified + "𠀀😀";
  // Characters near one another above the BMP: SCSU and BOCU-1 write most of them in one byte,
  // which decodes to two UTF-16 units.
  std::string astral_run;
  for (char32_t c = 0x20000; c < 0x20000 + 200; ++c) {
    astral_run +=
        {static_cast<char>(0xF0), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
         static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  const row rows[] = {
      {"UTF-8", "UTF-8", astral, ""},
      {"UTF-8", "UTF-8", astral, "\xEF\xBB\xBF"},
      {"UTF-16LE", "UTF-16LE", astral, ""},
      {"UTF-16BE", "UTF-16BE", astral, ""},
      {"UTF-8", "UTF-16LE", astral, "\xFF\xFE"},
      {"UTF-8", "UTF-16BE", astral, "\xFE\xFF"},
      {"UTF-16", "UTF-16LE", astral, "\xFF\xFE"},
      {"UTF-16LE", "UTF-16LE", astral, "\xFF\xFE"},
      {"GB18030", "GB18030", astral, "\x84\x31\x95\x33"},
      {"UTF-8", "UTF-32LE", astral, std::string("\xFF\xFE\0\0", 4)},
      {"UTF-8", "UTF-32BE", astral, std::string("\0\0\xFE\xFF", 4)},
      {"UTF-32", "UTF-32BE", astral, ""},
      {"GB18030", "GB18030", astral, ""},
      {"Big5", "Big5", traditional, ""},
      {"SCSU", "SCSU", astral, ""},
      {"SCSU", "SCSU", astral_run, ""},
      {"BOCU-1", "BOCU-1", astral, ""},
      {"BOCU-1", "BOCU-1", astral_run, ""},
      {"UTF-7", "UTF-7", astral, ""},
      {"HZ", "HZ", simplified, ""},
      {"ISO-2022-CN", "ISO-2022-CN", simplified, ""},
  };
  for (const row& r : rows) {
    const std::string bytes = r.mark + encoded(r.text, r.written);
    const char* reference = std::string_view(r.asked) == "UTF-8" && !r.mark.empty() &&
                                    std::string_view(r.written) != "UTF-8"
                                ? r.written
                                : r.asked;
    const whole_decoded whole = whole_decode(bytes, reference);
    ASSERT_EQ(whole.bad_byte, std::string::npos) << r.asked << " " << r.written;
    for (std::size_t chunk : {1, 2, 3, 4, 5, 6, 7, 256 << 10}) {
      SCOPED_TRACE(std::string(r.asked) + " as " + r.written +
                   (r.mark.empty() ? "" : " with a mark") + ", chunks of " + std::to_string(chunk));
      const read_result got = read_all(bytes, r.asked, chunk);
      EXPECT_EQ(got.end, text_input::status::end) << got.fault;
      EXPECT_EQ(joined(got.pieces), without_byte_order_mark(whole.utf8));
    }
  }
}

// SCSU quotes one character from a window above the BMP (SQ2 after SDX set window 2 there): the
// quote ends with that character, wherever the UTF-16 it is written into fills up. The quoted
// character is put after 0 to 80 characters of the window, one byte and two units each, so that
// it falls on every place of the decoder's buffer.
TEST(text_input, AQuotedCharacterAboveTheBmpEndsItsQuoteWhereverItFalls) {
  const std::string window = "\x0B\x57\x4A";  // SDX: window 2 at U+CA500, and into it
  const std::string quoted = "\x03\x8F";      // SQ2: U+CA50F, once
  for (std::size_t before = 0; before <= 80; ++before) {
    const std::string bytes = window + std::string(before, '\xA0') + quoted + "g";
    const whole_decoded whole = whole_decode(bytes, "SCSU");
    ASSERT_EQ(whole.bad_byte, std::string::npos);
    ASSERT_TRUE(whole.utf8.ends_with("\xF3\x8A\x94\x8Fg"));
    for (std::size_t chunk : {1, 2, 3, 16, 256 << 10}) {
      SCOPED_TRACE(std::to_string(before) + " before, chunks of " + std::to_string(chunk));
      const read_result got = read_all(bytes, "SCSU", chunk);
      EXPECT_EQ(got.end, text_input::status::end) << got.fault;
      EXPECT_EQ(joined(got.pieces), whole.utf8);
    }
  }
}
// A bad sequence that starts 1 to 3 bytes before a chunk ends is reported at its first byte,
// as it is within a chunk and in the whole text.
TEST(text_input, AFaultIsReportedAtItsFirstByteAcrossAChunksEnd) {
  struct row {
    const char* encoding;
    std::string good;  // text before the fault, in the encoding
    std::string bad;   // a sequence that does not decode
    // How many bytes before the fault it may be reported: ICU gives SCSU's UTF-16 units the
    // offset of the unit before, so half a pair alone there is told from its offset.
    std::size_t early = 0;
  };
  const std::string good = "北京和上海";
  const row rows[] = {
      {"UTF-8", good, "\xE4\xB8 "},
      {"UTF-8", good, "\xF0\x9F\x98 "},
      {"Big5", encoded("臺北和高雄", "Big5"), "\xA4\x20"},
      {"Big5", encoded("臺北和高雄", "Big5"), "\xA4\n"},
      {"GB18030", encoded(good, "GB18030"), "\x81\x20"},
      {"GB18030", encoded(good, "GB18030"), "\x81\x30\x81\x20"},
      {"UTF-16LE", encoded(good, "UTF-16LE"), std::string("\x00\xDC", 2)},  // a lone low half
      {"UTF-16LE", encoded(good, "UTF-16LE"),
       std::string("\x00\xD8\x41\x00", 4)},  // high, then 'A'
      {"UTF-16BE", encoded(good, "UTF-16BE"), std::string("\xD8\x00\x00\x41", 4)},
      // SCSU in its Unicode mode (0x0F) writes UTF-16 as it is: half a surrogate pair alone.
      {"SCSU", "\x0F" + encoded(good, "UTF-16BE"), std::string("\xD8\x6C\x6D\x00", 4), 2},
  };
  for (const row& r : rows) {
    const std::string bytes = r.good + r.bad + r.good;
    const std::size_t whole = whole_decode(bytes, r.encoding).bad_byte;
    ASSERT_TRUE(whole <= r.good.size() && whole + r.early >= r.good.size())
        << r.encoding << " " << whole;
    for (std::size_t past = 0; past <= 3; ++past) {
      const std::size_t chunk = r.good.size() + past;
      SCOPED_TRACE(std::string(r.encoding) + ", a chunk ends " + std::to_string(past) +
                   " bytes into the fault");
      const read_result got = read_all(bytes, r.encoding, chunk);
      EXPECT_EQ(got.end, text_input::status::fault);
      const std::string prefix = "invalid " + std::string(r.encoding) + " at byte ";
      ASSERT_EQ(got.fault.rfind(prefix, 0), 0u) << got.fault;
      const std::size_t at = std::stoull(got.fault.substr(prefix.size()));
      EXPECT_TRUE(at <= r.good.size() && at + r.early >= r.good.size()) << got.fault;
    }
  }
}

TEST(text_input, AReadFailureIsTheFault) {
  struct failing : byte_source {
    std::string read(std::string& out, std::size_t) override {
      if (calls++ == 0) {
        out += "北京 ";
        return {};
      }
      return "Input/output error";
    }
    int calls = 0;
  } source;
  text_input input(source, "UTF-8", 7);
  std::string piece;
  EXPECT_EQ(input.next(piece), text_input::status::piece);
  EXPECT_EQ(piece, "北京 ");
  EXPECT_EQ(input.next(piece), text_input::status::fault);
  EXPECT_EQ(input.fault(), "Input/output error");
  EXPECT_EQ(input.next(piece), text_input::status::fault);
}

// Whether a text read as UTF-8 gets a hint (an error naming the encoding it is in), a warning
// (counted, but likely meant otherwise) or neither.
TEST(text_input, HintsAndWarningsNameAnEncodingOnlyWhenItFits) {
  const std::string simplified =
      "北京是中国的首都，也是全国的政治中心和文化中心。\n"
      "上海是中国最大的城市之一，有很多高楼和公园。\n"
      "每年都有很多人到这两个城市工作和学习，北京和上海都很热闹。\n";
  const std::string traditional =
      "臺北是臺灣最大的城市，有很多歷史建築和美麗的公園。\n"
      "每年都有許多人來這裡工作、學習和旅遊，臺北的夜市也很熱鬧。\n";
  // ASCII mixed in, as in most files: ICU's detector tells UTF-16 and UTF-32 by it.
  const std::string mixed = "Chapter 1: the cities\n" + simplified + "See also: chapter 2\n";
  struct row {
    const char* what;
    std::string bytes;
    std::string hint;     // the encoding the error names, or ""
    std::string warning;  // the encoding the warning names, or ""
  };
  const row rows[] = {
      {"GB18030", encoded(simplified, "GB18030"), "GB18030", ""},
      {"Big5", encoded(traditional, "Big5"), "Big5", ""},
      {"EUC-TW is no GB18030", encoded(traditional, "EUC-TW"), "", ""},
      {"UTF-16LE without a mark", encoded(mixed, "UTF-16LE"), "UTF-16LE", ""},
      {"UTF-16BE without a mark", encoded(mixed, "UTF-16BE"), "UTF-16BE", ""},
      {"UTF-32LE without a mark", encoded(mixed, "UTF-32LE"), "UTF-32LE", ""},
      {"UTF-32BE without a mark", encoded(mixed, "UTF-32BE"), "UTF-32BE", ""},
      {"UTF-16LE with a mark", "\xFF\xFE" + encoded(mixed, "UTF-16LE"), "", ""},
      {"a few GB18030 characters", encoded("北京和上海", "GB18030"), "", ""},
      {"HZ", encoded(simplified, "HZ"), "", "HZ"},
      {"ISO-2022-CN", encoded(simplified, "ISO-2022-CN"), "", "ISO-2022-CN"},
      {"UTF-7", encoded(simplified, "UTF-7"), "", "UTF-7"},
      {"English with ~{ and +", "Use a+b and ~{x~} in C++; see ~{ too.\n", "", ""},
      {"UTF-8", simplified, "", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const read_result got = read_all(r.bytes, "UTF-8", 256 << 10);
    EXPECT_EQ(got.warning, r.warning.empty()
                               ? ""
                               : "it is ASCII but reads as " + r.warning +
                                     ": counted as ASCII; try --encoding " + r.warning);
    if (!r.hint.empty()) {
      EXPECT_EQ(got.end, text_input::status::fault);
      EXPECT_TRUE(
          got.fault.ends_with(" (it reads as " + r.hint + ": try --encoding " + r.hint + ")"))
          << got.fault;
    } else {
      EXPECT_EQ(got.fault.find("it reads as"), std::string::npos) << got.fault;
    }
  }
}

}  // namespace
}  // namespace cipin::testing

namespace cipin::testing {
namespace {

std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("cipin_") + name)).string();
}

// A file cut short by another program while it is read ends with a fault, never as a shorter
// text (every door reads files through file_source); one that grows is read on.
TEST(file_source, AFileCutShortWhileReadIsAFault) {
  const std::string path = temp_path("shrinking.txt");
  const std::string text(300000, 'a');
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  {
    file_source file(path);
    ASSERT_EQ(file.error(), "");
    EXPECT_TRUE(file.regular());
    EXPECT_EQ(file.size(), text.size());
    std::string got;
    EXPECT_EQ(file.read(got, 1000), "");
    std::filesystem::resize_file(path, 200000);
    EXPECT_EQ(file.read(got, 1 << 20),
              "the file shrank while it was read (200000 of 300000 bytes)");
  }
  {
    file_source file(path);  // 200,000 bytes now
    {
      std::ofstream grow(path, std::ios::binary | std::ios::app);
      grow << "bbb";
    }
    std::string got;
    EXPECT_EQ(file.read(got, 1 << 20), "");
    EXPECT_EQ(got.size(), 200003u);
  }
  // Through the reader of every door: the fault, after the text before it.
  {
    std::ofstream lines(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 20000; ++i) lines << "中文 abc\n";
  }
  {
    file_source file(path);
    text_input input(file, "UTF-8", 4096);
    std::string piece;
    ASSERT_EQ(input.next(piece), text_input::status::piece);
    std::filesystem::resize_file(path, 10000);
    text_input::status status;
    while ((status = input.next(piece)) == text_input::status::piece) {
    }
    EXPECT_EQ(status, text_input::status::fault);
    EXPECT_EQ(input.fault(), "the file shrank while it was read (10000 of 220000 bytes)");
  }
  std::filesystem::remove(path);
}

// A watched file tells how far it was read and stops when asked; it takes regular files only.
TEST(watched_file, ProgressAndAStop) {
  const std::string path = temp_path("watched.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(300000, 'a');
  }
  {
    watched_file file(path);
    ASSERT_EQ(file.error(), "");
    EXPECT_EQ(file.size(), 300000u);
    std::string got;
    EXPECT_EQ(file.read(got, 1000), "");
    EXPECT_EQ(file.bytes_read(), 1000u);
    file.stop();
    EXPECT_EQ(file.read(got, 1), watched_file::kStopped);
    EXPECT_EQ(file.bytes_read(), 1000u);
  }
  std::filesystem::remove(path);
  EXPECT_EQ(watched_file(path).error(), "No such file or directory");
  EXPECT_EQ(watched_file("/dev/null").error(), "not a regular file");
  EXPECT_EQ(watched_file(std::filesystem::temp_directory_path().string()).error(),
            "Is a directory");
}

}  // namespace
}  // namespace cipin::testing
