#include "text_io/main_dictionary.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "model/model_format.h"
#include "text_io/text_input.h"
#include "tools/model_compiler/model_builder.h"

namespace cipin {
namespace {

// A fingerprint of bytes: two 64-bit lanes, each 16 bytes folded in by a 128-bit product. Not a
// defence against a forger (model::verify is that), but 128 bits leave an accidental match out of
// reach.
struct fingerprint {
  std::uint64_t a = 0x243F6A8885A308D3u, b = 0x13198A2E03707344u;

  static std::uint64_t mum(std::uint64_t x, std::uint64_t y) {
    const unsigned __int128 r = static_cast<unsigned __int128>(x) * y;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
  }
  static std::uint64_t load(const unsigned char* p, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
  }
  void add(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    for (; n >= 16; p += 16, n -= 16) mix(load(p, 8), load(p + 8, 8));
    mix(load(p, std::min<std::size_t>(n, 8)),
        load(p + std::min<std::size_t>(n, 8), n > 8 ? n - 8 : 0));
    mix(bytes.size(), 0x9E3779B97F4A7C15u);  // the length, so that a prefix differs
  }
  void mix(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t m1 = mum(x ^ a ^ 0xA0761D6478BD642Fu, y ^ b ^ 0xE7037ED1A0B428DBu);
    const std::uint64_t m2 = mum(x ^ b ^ 0x8EBC6AF09C88C6E3u, y ^ a ^ 0x589965CC75374CC3u);
    a = m1;
    b = m2 ^ (a << 29 | a >> 35);
  }
};

constexpr char kCacheMagic[8] = {'c', 'i', 'p', 'i', 'n', 'd', 'c', '2'};

struct cache_header {
  char magic[8];
  std::uint64_t key_a, key_b;  // of the compiler, the built-in model and the dictionary
  std::uint64_t dictionary_size;
  std::uint64_t model_size;
  std::uint64_t model_a, model_b;  // of the model's bytes
  std::uint64_t unused;
};
static_assert(sizeof(cache_header) == 64);

// A file's bytes: mapped when it is a regular file, else read.
class file_bytes {
 public:
  ~file_bytes() {
    if (mapped_) ::munmap(mapped_, size_);
  }
  // Returns "" or the reason the file could not be read.
  std::string open(const std::string& path) {
    const int fd = path == "-" ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                       MAP_PRIVATE | MAP_POPULATE, fd, 0);
      ::close(fd);
      if (p != MAP_FAILED) {
        mapped_ = p;
        size_ = static_cast<std::size_t>(st.st_size);
        return {};
      }
    } else if (fd >= 0) {
      ::close(fd);
    }
    file_source file(path);
    if (!file.error().empty()) return file.error();
    for (;;) {
      const std::size_t before = read_.size();
      if (std::string fault = file.read(read_, std::size_t{16} << 20); !fault.empty()) return fault;
      if (read_.size() == before) return {};
    }
  }
  std::string_view view() const {
    return mapped_ ? std::string_view(static_cast<const char*>(mapped_), size_) : read_;
  }

 private:
  void* mapped_ = nullptr;
  std::size_t size_ = 0;
  std::string read_;
};

std::string hex(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 15];
  return out;
}

bool write_all(int fd, const void* from, std::size_t n) {
  const auto* p = static_cast<const char*>(from);
  while (n > 0) {
    const ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// make_folders: `path` and the folders above it, made for this user alone where missing.
bool make_folders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> fingerprint_of(std::string_view bytes) {
  fingerprint f;
  f.add(bytes);
  return {f.a, f.b};
}

main_dictionary::~main_dictionary() {
  if (mapped_) ::munmap(mapped_, mapped_size_);
}

struct main_dictionary_loader {
  static std::shared_ptr<main_dictionary> compiled(model_bytes bytes) {
    auto out = std::make_shared<main_dictionary>();
    out->bytes_ = std::move(bytes);
    out->model_ = model::view(out->bytes_);
    return out;
  }

  // The kept model at `path` when its header says it is the one keyed as `want` and the model's
  // bytes are those it was written with.
  static std::shared_ptr<main_dictionary> read_kept(const std::string& path,
                                                    const cache_header& want) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* p = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) > sizeof(cache_header)) {
      p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                 MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    ::close(fd);
    if (p == MAP_FAILED) return nullptr;
    auto out = std::make_shared<main_dictionary>();
    out->mapped_ = p;
    out->mapped_size_ = static_cast<std::size_t>(st.st_size);
    cache_header h{};
    std::memcpy(&h, p, sizeof h);
    if (std::memcmp(h.magic, want.magic, sizeof h.magic) != 0 || h.key_a != want.key_a ||
        h.key_b != want.key_b || h.dictionary_size != want.dictionary_size ||
        h.model_size != out->mapped_size_ - sizeof h) {
      return nullptr;
    }
    const std::string_view bytes(static_cast<const char*>(p) + sizeof h, h.model_size);
    if (fingerprint_of(bytes) != std::pair(h.model_a, h.model_b)) return nullptr;
    out->model_ = model::view(std::as_bytes(std::span(bytes.data(), bytes.size())));
    // A file that passes for the one written here is still checked as any outside bytes are.
    if (!out->model_ || out->model_->bytes().size() != bytes.size() ||
        !out->model_->verify(&model::builtin()).empty()) {
      return nullptr;
    }
    return out;
  }

  // Keeps `bytes` at `path`, written beside it and renamed into place; quietly nothing when the
  // folder cannot be written.
  static void keep(const dictionary_cache& cache, const std::string& path, cache_header h,
                   std::span<const std::byte> bytes) {
    if (!make_folders(cache.folder)) return;
    std::string part = cache.folder + "/.dictionary-XXXXXX";
    const int fd = ::mkostemp(part.data(), O_CLOEXEC);
    if (fd < 0) return;
    h.model_size = bytes.size();
    std::tie(h.model_a, h.model_b) =
        fingerprint_of(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const bool written = write_all(fd, &h, sizeof h) && write_all(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 || !written || ::rename(part.c_str(), path.c_str()) != 0) {
      ::unlink(part.c_str());
    }
  }
};

dictionary_cache default_dictionary_cache() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return {std::string(xdg) + "/cipin", ""};
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return {std::string(home) + "/.cache/cipin", ""};
  return {};
}

main_dictionary_load load_main_dictionary(const std::string& path, const std::string& name,
                                          const dictionary_cache& cache) {
  main_dictionary_load out;
  file_bytes file;
  if (std::string fault = file.open(path); !fault.empty()) {
    out.error = name + ": " + fault;
    return out;
  }
  const std::string_view text = file.view();
  const model& base = model::builtin();
  fingerprint key;
  key.add(kDictionaryCompilerVersion);
  key.add(std::string_view(reinterpret_cast<const char*>(&model_format::kVersion),
                           sizeof model_format::kVersion));
  key.add(base.source());
  key.add(text);
  cache_header h{};
  std::memcpy(h.magic, kCacheMagic, sizeof h.magic);
  h.key_a = key.a;
  h.key_b = key.b;
  h.dictionary_size = text.size();
  const std::string kept =
      cache.folder.empty()
          ? std::string()
          : cache.folder + "/" +
                (cache.file.empty() ? "dictionary-" + hex(key.a) + hex(key.b) + ".model"
                                    : cache.file);
  if (!kept.empty()) {
    if (auto got = main_dictionary_loader::read_kept(kept, h)) {
      out.dictionary = std::move(got);
      return out;
    }
  }
  // Named by no path: the kept file serves the same bytes under any name.
  compiled_model compiled = compile_dictionary(base, {name, text}, "a main dictionary");
  if (!compiled.error.empty()) {
    out.error = std::move(compiled.error);
    return out;
  }
  out.dictionary = main_dictionary_loader::compiled(std::move(compiled.bytes));
  if (!kept.empty()) main_dictionary_loader::keep(cache, kept, h, out.dictionary->words().bytes());
  return out;
}

}  // namespace cipin
