#include "gui/png_part.h"

#include <png.h>

#include <QIODevice>
#include <cstring>
#include <vector>

namespace cipin::gui {
namespace {

// libpng reports failures by longjmp. Each function below that calls setjmp owns no object
// with a destructor, so nothing is skipped when libpng jumps back into it.

void read_from_device(png_structp png, png_bytep into, size_t length) {
  auto* source = static_cast<QIODevice*>(png_get_io_ptr(png));
  if (source->read(reinterpret_cast<char*>(into), static_cast<qint64>(length)) !=
      static_cast<qint64>(length)) {
    png_error(png, "truncated");
  }
}

[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

// Reads the header and asks for 8-bit BGRA rows (QImage::Format_ARGB32 in memory).
bool read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height,
                 int* passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  *passes = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7 ? 7 : 1;
  return png_get_rowbytes(png, info) == std::size_t{*width} * 4;
}

// Reads every row of every pass into `row` and copies the pixels inside `part` to `image`.
// Without libpng's interlace handling, an interlaced picture arrives as seven reduced pictures;
// each pixel is put where its pass places it.
bool read_rows(png_structp png, png_uint_32 width, png_uint_32 height, int passes, QRect part,
               png_bytep row, QImage* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    const bool interlaced = passes > 1;
    const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
    const png_uint_32 columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
    if (rows == 0 || columns == 0) continue;  // libpng skips empty passes
    for (png_uint_32 r = 0; r < rows; ++r) {
      png_read_row(png, row, nullptr);
      const int y = static_cast<int>(interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r);
      if (y < part.top() || y > part.bottom()) continue;
      auto* out = reinterpret_cast<png_uint_32*>(image->scanLine(y - part.top()));
      const auto* in = reinterpret_cast<const png_uint_32*>(row);
      if (!interlaced) {
        std::memcpy(out, in + part.left(), std::size_t(part.width()) * 4);
        continue;
      }
      for (png_uint_32 c = 0; c < columns; ++c) {
        const int x = static_cast<int>(PNG_COL_FROM_PASS_COL(c, pass));
        if (x >= part.left() && x <= part.right()) out[x - part.left()] = in[c];
      }
    }
  }
  return true;
}

class read_struct {
 public:
  read_struct()
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore_warning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~read_struct() { png_destroy_read_struct(&png_, &info_, nullptr); }
  read_struct(const read_struct&) = delete;
  read_struct& operator=(const read_struct&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

}  // namespace

QImage read_png_part(QIODevice& source, QRect part, int max_width) {
  read_struct reader;
  if (!reader.info() || part.isEmpty() || part.left() < 0 || part.top() < 0) return {};
  png_set_read_fn(reader.png(), &source, read_from_device);
  png_set_user_limits(reader.png(), static_cast<png_uint_32>(max_width), PNG_USER_HEIGHT_MAX);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int passes = 1;
  if (!read_header(reader.png(), reader.info(), &width, &height, &passes)) return {};
  if (static_cast<png_uint_32>(part.right()) >= width ||
      static_cast<png_uint_32>(part.bottom()) >= height) {
    return {};
  }
  QImage image(part.size(), QImage::Format_ARGB32);
  if (image.isNull()) return {};
  std::vector<png_byte> row(std::size_t{width} * 4);
  if (!read_rows(reader.png(), width, height, passes, part, row.data(), &image)) return {};
  return image;
}

}  // namespace cipin::gui
