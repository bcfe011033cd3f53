// The word cloud and the bar chart drawn in-process on Qt's offscreen platform: where words go,
// the mask, the fonts, and the files written.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "picture_files_reading.h"
#include "pictures/bar_chart.h"
#include "pictures/picture_module.h"
#include "pictures/pictures.h"
#include "pictures/whole_file.h"
#include "pictures/word_cloud.h"
#include "run_process.h"

namespace cipin::testing {
namespace {

// Chinese words of several lengths and some Latin ones, weighted as word counts fall off.
std::vector<picture_word> sample_words(std::size_t n) {
  static const char* const kWords[] = {
      "中国", "发展",  "经济", "我们", "人民",     "社会主义", "建设", "国家", "问题",     "工作",
      "the",  "Linux", "文化", "历史", "改革开放", "世界",     "科学", "技术", "教育",     "城市",
      "农村", "生活",  "市场", "政府", "system",   "企业",     "北京", "上海", "人工智能", "环境"};
  std::vector<picture_word> words;
  for (std::size_t i = 0; i < n; ++i) {
    std::string word = kWords[i % std::size(kWords)];
    if (i >= std::size(kWords)) word += std::to_string(i / std::size(kWords));
    const double weight = 1000.0 / double(i + 1);
    words.push_back({word, weight, std::to_string(int(weight))});
  }
  return words;
}

QFont chinese_font() { return QFont(QStringLiteral("Noto Sans CJK SC")); }

// Each word drawn alone on a canvas of the layout's size.
QImage ink_of(const cloud_layout& layout, const placed_word& word) {
  QImage alone(layout.size, QImage::Format_Alpha8);
  alone.fill(0);
  QPainter painter(&alone);
  paint_word(painter, word);
  return alone;
}

struct cloud_case {
  const char* name;
  QSize size;
  std::size_t words;
  std::uint64_t seed;
};

class cloud_layouts : public ::testing::TestWithParam<cloud_case> {};

// Every pixel is inked by at most one word, inside the canvas and inside the box the layout
// gives it; the first word is the largest and no word is larger than the one before it.
TEST_P(cloud_layouts, WordsNeverOverlapAndShrinkDownTheRanking) {
  const cloud_case c = GetParam();
  const cloud_layout layout =
      lay_out_cloud(sample_words(c.words), chinese_font(), c.size, {}, c.seed, c.words);
  ASSERT_GT(layout.words.size(), c.words / 2);
  EXPECT_EQ(layout.words.front().text, QStringLiteral("中国"));
  std::vector<int> owner(std::size_t(c.size.width()) * c.size.height(), -1);
  bool vertical = false;
  for (std::size_t i = 0; i < layout.words.size(); ++i) {
    const placed_word& w = layout.words[i];
    vertical = vertical || w.vertical;
    if (i > 0) {
      EXPECT_LE(w.pixel_size, layout.words[i - 1].pixel_size) << i;
    }
    const QImage ink = ink_of(layout, w);
    int inked = 0;
    for (int y = 0; y < ink.height(); ++y) {
      const uchar* row = ink.constScanLine(y);
      for (int x = 0; x < ink.width(); ++x) {
        if (!row[x]) continue;
        ++inked;
        ASSERT_TRUE(w.ink.contains(x, y)) << w.text.toStdString() << " at " << x << "," << y;
        int& o = owner[std::size_t(y) * c.size.width() + x];
        ASSERT_EQ(o, -1) << w.text.toStdString() << " overlaps "
                         << layout.words[o].text.toStdString() << " at " << x << "," << y;
        o = int(i);
      }
    }
    EXPECT_GT(inked, 0) << w.text.toStdString();
  }
  if (c.words >= 100) {
    EXPECT_TRUE(vertical) << "a share of the words stands upright";
  }
}

INSTANTIATE_TEST_SUITE_P(pictures, cloud_layouts,
                         ::testing::Values(cloud_case{"default_canvas", {1200, 800}, 200, 1},
                                           cloud_case{"another_seed", {1200, 800}, 200, 77},
                                           cloud_case{"small_and_crowded", {300, 200}, 150, 5},
                                           cloud_case{"tall", {400, 900}, 120, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mask: black on the left half, white on the right, a transparent band at the bottom. The whole
// cloud drawn leaves every white or transparent pixel of the mask white.
TEST(pictures, NoInkWhereTheMaskIsWhiteOrTransparent) {
  QImage mask(600, 400, QImage::Format_ARGB32);
  mask.fill(Qt::white);
  {
    QPainter painter(&mask);
    painter.fillRect(QRect(0, 0, 300, 400), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 300, 600, 100), Qt::transparent);
  }
  const QImage free = free_pixels(mask, mask.size());
  const cloud_layout layout =
      lay_out_cloud(sample_words(80), chinese_font(), mask.size(), free, 3, 80);
  ASSERT_GT(layout.words.size(), 10u);
  QImage cloud(mask.size(), QImage::Format_RGB32);
  {
    QPainter painter(&cloud);
    paint_cloud(painter, layout, false);
  }
  int inked_inside = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 600; ++x) {
      const bool may_ink = x < 300 && y < 300;
      const bool inked = cloud.pixel(x, y) != qRgb(255, 255, 255);
      if (!may_ink) {
        ASSERT_FALSE(inked) << x << "," << y;
      }
      inked_inside += inked;
    }
  }
  EXPECT_GT(inked_inside, 5000);
  // Scaled to another canvas, the mask still holds.
  const QImage doubled = free_pixels(mask, QSize(1200, 800));
  EXPECT_EQ(doubled.pixelColor(599, 100).value(), 255);
  EXPECT_EQ(doubled.pixelColor(601, 100).value(), 0);
  EXPECT_EQ(doubled.pixelColor(100, 601).value(), 0);
}

// Characters the chosen family lacks come from another installed font; a word no installed font
// draws is left out and named, never drawn as boxes.
TEST(pictures, EveryGlyphComesFromAFontThatHasIt) {
  const QFont latin(QStringLiteral("Noto Sans"));
  const QString chinese = QStringLiteral("词频统计");
  ASSERT_TRUE(can_draw(latin, chinese));
  QTextLayout text(chinese, latin);
  text.beginLayout();
  text.createLine();
  text.endLayout();
  bool from_another = false;
  for (const QGlyphRun& run : text.glyphRuns()) {
    for (const quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u);
    if (run.rawFont().supportsCharacter(QChar(0x8BCD))) from_another = true;
  }
  EXPECT_TRUE(from_another);

  const std::string nowhere = "\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBC";  // U+10FFFD U+10FFFC
  EXPECT_FALSE(can_draw(latin, QString::fromStdString(nowhere)));
  std::vector<picture_word> words = sample_words(20);
  words.insert(words.begin() + 1, picture_word{nowhere, 900, "900"});
  const cloud_layout layout = lay_out_cloud(words, latin, QSize(800, 600), {}, 1, 21);
  EXPECT_EQ(layout.left_out.undrawable, std::vector<std::string>{nowhere});
  EXPECT_EQ(layout.words.size(), 20u);
  for (const placed_word& w : layout.words) EXPECT_TRUE(can_draw(latin, w.text));
}

// The same words, options and seed give the same bytes, in either format; another seed moves the
// words.
TEST(pictures, SameSeedSameBytes) {
  temp_dir dir;
  const std::vector<picture_word> words = sample_words(120);
  for (const char* ending : {".png", ".svg"}) {
    cloud_options options;
    options.width = 500;
    options.height = 400;
    const std::string a = dir.file(std::string("a") + ending);
    const std::string b = dir.file(std::string("b") + ending);
    const std::string c = dir.file(std::string("c") + ending);
    left_out_words left_out;
    ASSERT_EQ(save_cloud(words, options, a, left_out), "");
    ASSERT_EQ(save_cloud(words, options, b, left_out), "");
    options.seed = 2;
    ASSERT_EQ(save_cloud(words, options, c, left_out), "");
    EXPECT_FALSE(read_all(a).empty());
    EXPECT_EQ(read_all(a), read_all(b)) << ending;
    EXPECT_NE(read_all(a), read_all(c)) << ending;
  }
}

// The SVG pictures are well formed and hold their words as text: the cloud every word it placed,
// the chart each bar's word and value.
TEST(pictures, SvgHoldsTheWordsAsText) {
  temp_dir dir;
  const std::vector<picture_word> words = sample_words(40);
  cloud_options cloud;
  left_out_words left_out;
  ASSERT_EQ(save_cloud(words, cloud, dir.file("cloud.svg"), left_out), "");
  std::vector<std::string> texts = svg_texts(dir.file("cloud.svg"));
  EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()), [&] {
    std::multiset<std::string> all;
    for (const picture_word& w : words) all.insert(w.word);
    return all;
  }());
  chart_options chart;
  chart.bars = 5;
  ASSERT_EQ(save_chart(words, chart, dir.file("chart.svg"), left_out), "");
  texts = svg_texts(dir.file("chart.svg"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), words[i].word), texts.end()) << i;
    EXPECT_NE(std::find(texts.begin(), texts.end(), words[i].value), texts.end()) << i;
  }
  EXPECT_EQ(std::find(texts.begin(), texts.end(), words[5].word), texts.end());
}

// A chart's bars: as many as asked, in rank order, as long as their weights; words no font
// draws give their place to the next.
TEST(pictures, ChartBars) {
  temp_dir dir;
  std::vector<picture_word> words = {
      {"第一", 100, "100"}, {"\xF4\x8F\xBF\xBD", 90, "90"}, {"第二", 50, "50"}, {"第三", 25, "25"}};
  chart_options chart;
  chart.bars = 2;
  chart.width = 600;
  chart.height = 200;
  left_out_words left_out;
  ASSERT_EQ(save_chart(words, chart, dir.file("chart.png"), left_out), "");
  EXPECT_EQ(left_out.undrawable, std::vector<std::string>{"\xF4\x8F\xBF\xBD"});
  const QImage image(QString::fromStdString(dir.file("chart.png")));
  ASSERT_EQ(image.size(), QSize(600, 200));
  // The bars' colour along two rows through the middle of each bar: the second half as long.
  const auto bar_length = [&](int y) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(0x4c, 0x78, 0xa8);
    return n;
  };
  const int pitch = (200 - 24 - 44) / 2;
  const int first = bar_length(24 + pitch / 2), second = bar_length(24 + pitch + pitch / 2);
  EXPECT_GT(first, 100);
  EXPECT_NEAR(double(second) / first, 0.5, 0.02);
  EXPECT_DOUBLE_EQ(nice_step(20191), 5000);
  EXPECT_DOUBLE_EQ(nice_step(0.37), 0.1);
  EXPECT_DOUBLE_EQ(nice_step(7), 2);
}

// What stops a drawing: no words, a family not installed, a mask that is no picture, a folder
// that is not there; the file is then not written, and one already there stays as it was.
TEST(pictures, FaultsWriteNothing) {
  temp_dir dir;
  const std::string kept = dir.file("kept.png");
  {
    QFile file(QString::fromStdString(kept));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("before");
  }
  left_out_words left_out;
  EXPECT_EQ(save_cloud({}, cloud_options{}, kept, left_out), "there are no words to draw");
  EXPECT_EQ(save_chart({}, chart_options{}, kept, left_out), "there are no words to draw");
  cloud_options cloud;
  cloud.style.font_family = "No Such Family 42";
  EXPECT_EQ(save_cloud(sample_words(5), cloud, kept, left_out),
            "no font family called \"No Such Family 42\" is installed");
  EXPECT_EQ(check_picture_options(cloud, chart_options{}),
            "no font family called \"No Such Family 42\" is installed");
  cloud.style.font_family = "noto sans cjk sc";  // families match in any case
  EXPECT_EQ(check_picture_options(cloud, chart_options{}), "");
  cloud.mask_path = dir.file("kept.png");
  EXPECT_NE(check_picture_options(cloud, chart_options{}).find("cannot read the mask"),
            std::string::npos);
  EXPECT_EQ(read_all(kept), "before");
  EXPECT_NE(save_chart(sample_words(3), chart_options{}, dir.file("no/such/folder.png"), left_out),
            "");
}

// A mask gives the canvas its size unless a size is given.
TEST(pictures, MaskGivesTheCanvasItsSize) {
  temp_dir dir;
  QImage mask(321, 234, QImage::Format_RGB32);
  mask.fill(Qt::black);
  ASSERT_TRUE(mask.save(QString::fromStdString(dir.file("mask.png"))));
  cloud_options cloud;
  cloud.mask_path = dir.file("mask.png");
  left_out_words left_out;
  ASSERT_EQ(save_cloud(sample_words(10), cloud, dir.file("a.png"), left_out), "");
  EXPECT_EQ(QImage(QString::fromStdString(dir.file("a.png"))).size(), QSize(321, 234));
  cloud.size_given = true;
  ASSERT_EQ(save_cloud(sample_words(10), cloud, dir.file("b.png"), left_out), "");
  EXPECT_EQ(QImage(QString::fromStdString(dir.file("b.png"))).size(), QSize(1200, 800));
  // A mask with no room at all: said so, and nothing written.
  mask.fill(Qt::white);
  ASSERT_TRUE(mask.save(QString::fromStdString(dir.file("white.png"))));
  cloud.mask_path = dir.file("white.png");
  EXPECT_EQ(save_cloud(sample_words(10), cloud, dir.file("c.png"), left_out),
            "no word finds room: the canvas is too small, or the mask leaves no room");
  EXPECT_EQ(left_out.no_room, 10u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("c.png"))));
}

// Bars that cannot be drawn legibly are refused with the reason, never drawn as a white picture:
// too many for the height, or a canvas too narrow for a bar beside its label.
TEST(pictures, ChartsWithNoRoomSaySo) {
  temp_dir dir;
  struct row {
    int width, height;
    std::size_t bars;
    std::string reason;
  };
  for (const row& r : {
           row{10000, 16, 3,
               "no room for 3 bars on 10000x16 pixels: each needs 16 pixels of height; ask for "
               "fewer (--top) or a taller --size"},
           row{1200, 68, 1,
               "no room for 1 bars on 1200x68 pixels: each needs 16 pixels of height; ask for "
               "fewer (--top) or a taller --size"},
           row{16, 10000, 3,
               "no room for the bars on 16x10000 pixels beside their labels; a wider --size "
               "fits them"},
           row{0, 0, 5000,
               "no room for 5000 bars on 1200x9968 pixels: each needs 16 pixels of height; ask "
               "for fewer (--top) or a taller --size"},
       }) {
    chart_options chart;
    chart.width = r.width;
    chart.height = r.height;
    chart.bars = r.bars;
    left_out_words left_out;
    const std::string path = dir.file("c" + std::to_string(r.height) + ".png");
    EXPECT_EQ(save_chart(sample_words(r.bars), chart, path, left_out), r.reason);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  }
}

// The scale's numbers stay short and distinct whatever the weights: keyword weights from a
// user's idf table may be 1e-9 or 1e300.
TEST(pictures, ChartScalesOfAnyMagnitude) {
  temp_dir dir;
  for (const double most : {3e-9, 0.00042, 0.37, 7.0, 20191.0, 4e12, 1e300}) {
    SCOPED_TRACE(most);
    const std::vector<picture_word> words = {{"第一", most, "a"}, {"第二", most / 2, "b"}};
    left_out_words left_out;
    const std::string path = dir.file("scale.svg");
    ASSERT_EQ(save_chart(words, chart_options{}, path, left_out), "");
    std::set<std::string> numbers;
    for (const std::string& text : svg_texts(path)) {
      if (text == "第一" || text == "第二" || text == "a" || text == "b") continue;
      EXPECT_LE(text.size(), 9u) << text;
      numbers.insert(text);
    }
    EXPECT_GE(numbers.size(), 3u) << "the scale's numbers differ";
  }
}

// A word with no room leaves its place empty: only the first max_words of the ranking may enter,
// so a cloud never shows a word that a chart of as many words would not.
TEST(pictures, CloudHoldsOnlyTheFirstMaxWords) {
  std::vector<picture_word> words = sample_words(12);
  // Too long for the canvas at any size it may take.
  words[1].word = std::string(120, 'W');
  const cloud_layout layout = lay_out_cloud(words, chinese_font(), {300, 200}, {}, 1, 4);
  EXPECT_EQ(layout.left_out.no_room, 1u);
  ASSERT_EQ(layout.words.size(), 3u);
  for (const placed_word& w : layout.words) {
    EXPECT_TRUE(w.text == "中国" || w.text == "经济" || w.text == "我们") << w.text.toStdString();
  }
}

// A mask's size is checked from its header, before its pixels are read: at most 10000 pixels
// each way, and at least 16 when the canvas takes its size. Each fault is one line with its
// reason.
TEST(pictures, MasksAreCheckedBeforeTheyAreRead) {
  temp_dir dir;
  const auto save_white = [&](const std::string& name, QSize size) {
    QImage mask(size, QImage::Format_Mono);
    mask.fill(1);
    EXPECT_TRUE(mask.save(QString::fromStdString(dir.file(name))));
    return dir.file(name);
  };
  struct row {
    std::string path;
    bool size_given;
    std::string reason;  // after "cannot read the mask PATH: "
  };
  const std::string tiny = save_white("tiny.png", {8, 300});
  const std::string huge = save_white("huge.png", {10001, 20});
  write_file(dir.file("broken.png"), "\x89PNG\r\n\x1a\nbroken");
  for (const row& r : {
           row{tiny, false,
               "it is 8x300 pixels; a mask may be at most 10000 each way, and at least 16 when it "
               "gives the canvas its size (no --size)"},
           row{huge, true, "it is 10001x20 pixels; a mask may be at most 10000 each way"},
           row{dir.path(), false, "Is a directory"},
           row{dir.file("none.png"), false, "No such file or directory"},
           row{dir.file("broken.png"), false, "not a picture (PNG, JPEG, ...) or a damaged one"},
       }) {
    cloud_options cloud;
    cloud.mask_path = r.path;
    cloud.size_given = r.size_given;
    const std::string expected = "cannot read the mask " + r.path + ": " + r.reason;
    EXPECT_EQ(check_picture_options(cloud, chart_options{}), expected);
    left_out_words left_out;
    EXPECT_EQ(save_cloud(sample_words(5), cloud, dir.file("c.png"), left_out), expected);
  }
  // A mask of 9000x9000 colour pixels is within bounds, though past Qt's own limit on reading.
  const std::string large = dir.file("large.png");
  {
    QImage colour(9000, 9000, QImage::Format_RGB888);
    colour.fill(Qt::white);
    ASSERT_TRUE(colour.save(QString::fromStdString(large)));
  }
  cloud_options large_mask;
  large_mask.mask_path = large;
  EXPECT_EQ(check_picture_options(large_mask, chart_options{}), "");
  // Small masks are scaled to a size given.
  cloud_options cloud;
  cloud.mask_path = tiny;
  cloud.size_given = true;
  EXPECT_EQ(check_picture_options(cloud, chart_options{}), "");
}

// A picture saved through a link to a device, or into a named pipe, is written into it; the
// device or the pipe is never replaced by a regular file. As root (where replacing /dev/full
// would succeed) the devices are nodes of the test's own.
TEST(pictures, DevicesAndPipesAreWrittenIntoNeverReplaced) {
  temp_dir dir;
  std::string full = "/dev/full", null = "/dev/null";
  if (geteuid() == 0) {
    full = dir.file("full");
    null = dir.file("null");
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  const std::string link = dir.file("full.png");
  ASSERT_EQ(symlink(full.c_str(), link.c_str()), 0);
  left_out_words left_out;
  EXPECT_EQ(save_chart(sample_words(3), chart_options{}, link, left_out),
            "No space left on device");
  struct stat device {};
  ASSERT_EQ(stat(full.c_str(), &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  ASSERT_EQ(symlink(null.c_str(), dir.file("null.png").c_str()), 0);
  EXPECT_EQ(save_cloud(sample_words(5), cloud_options{}, dir.file("null.png"), left_out), "");
  struct stat after {};
  ASSERT_EQ(lstat(dir.file("null.png").c_str(), &after), 0);
  EXPECT_TRUE(S_ISLNK(after.st_mode));
  ASSERT_EQ(stat(null.c_str(), &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  // A pipe: its reader gets the picture's bytes, and the pipe stays a pipe.
  const std::string fifo = dir.file("pipe.svg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] { read = read_file(fifo); });
  const std::string error = save_chart(sample_words(3), chart_options{}, fifo, left_out);
  EXPECT_EQ(error, "");
  if (!error.empty())
    close(open(fifo.c_str(), O_WRONLY));  // so that the reader is not left waiting
  reader.join();
  EXPECT_TRUE(read.starts_with("<?xml")) << read.substr(0, 20);
  ASSERT_EQ(lstat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

// The mask's pixels at a size that memory cannot hold: a null image, never a null scan line read.
TEST(pictures, FreePixelsWithoutMemoryIsNull) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer reserves its shadow in the address space this test limits";
#endif
  QImage mask(64, 64, QImage::Format_ARGB32);
  mask.fill(Qt::black);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Room for the 100 MB of free pixels at 10000x10000, not for the 400 MB of the scaled mask.
    long vm_kb = 0;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
      std::sscanf(line, "VmSize: %ld", &vm_kb);
    if (status) std::fclose(status);
    const rlim_t limit = rlim_t(vm_kb) * 1024 + (rlim_t(200) << 20);
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    _exit(free_pixels(mask, QSize(10000, 10000)).isNull() ? 0 : 3);
  }
  // Forked from a process with threads, the child could in principle block on a lock one of
  // them held: it gets a minute, never the whole run.
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; (ended = waitpid(child, &status, WNOHANG)) == 0 && waited < 1200; ++waited)
    usleep(50'000);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child did not end within a minute";
  }
  ASSERT_EQ(ended, child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The drawing module crosses dlopen with C++ types: it hands itself only to a loader of its own
// build, which it knows by the stamp.
TEST(pictures, TheModuleServesOnlyItsOwnBuild) {
  void* handle = dlopen(CIPIN_PICTURE_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto entry = reinterpret_cast<picture_module_entry>(dlsym(handle, kPictureModuleEntry));
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry(picture_module_stamp().c_str()), nullptr);
  std::string other = picture_module_stamp();
  other.back() = other.back() == '0' ? '1' : '0';
  EXPECT_EQ(entry(other.c_str()), nullptr);
  EXPECT_EQ(entry("cipin 0.0.1"), nullptr);
  EXPECT_EQ(entry(nullptr), nullptr);
  dlclose(handle);
}

}  // namespace
}  // namespace cipin::testing

int main(int argc, char** argv) {
  // Fonts, never a display: the pictures are drawn as cipin-cli draws them.
  int qt_argc = 3;
  char name[] = "pictures_test", option[] = "-platform", platform[] = "offscreen";
  char* qt_argv[] = {name, option, platform, nullptr};
  QGuiApplication app(qt_argc, qt_argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
