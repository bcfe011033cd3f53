// png_writer: writes PNG files row by row with libpng, in the colour types, bit depths and
// interlacing that Qt's writer does not choose, and at sizes too large to hold as one image.
#pragma once

#include <png.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cipin::testing {

struct png_layout {
  int color_type = PNG_COLOR_TYPE_RGB;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;                    // 1, 2, 4 (grey, palette), 8 or 16
  bool interlaced = false;              // Adam7
};

// Fills `samples` with the samples of row `y`, pixel by pixel, each in 0..2^bit_depth-1, as many
// a pixel as the colour type has (one palette index for PNG_COLOR_TYPE_PALETTE).
using row_samples = std::function<void(int y, std::vector<int>& samples)>;

inline int channels_of(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

// write_png: writes a width × height picture to `path`; palette pictures get `palette` (RGB
// triples) and `alpha` as their tRNS chunk, grey and RGB pictures with a `key` get it as their
// transparent colour. Returns false when libpng fails.
inline bool write_png(const std::string& path, int width, int height, png_layout layout,
                      const row_samples& samples, const std::vector<png_color>& palette = {},
                      const std::vector<png_byte>& alpha = {}, const png_color_16* key = nullptr) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const int channels = channels_of(layout.color_type);
  const int bytes = layout.bit_depth == 16 ? 2 : 1;
  std::vector<int> values(std::size_t(width) * channels);
  std::vector<png_byte> row(values.size() * bytes);
  bool ok = false;
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, layout.bit_depth, layout.color_type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    if (key) png_set_tRNS(png, info, nullptr, 0, key);
    png_write_info(png, info);
    if (layout.bit_depth < 8) png_set_packing(png);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < height; ++y) {
        samples(y, values);
        png_byte* out = row.data();
        for (int sample : values) {
          if (bytes == 2) *out++ = png_byte(sample >> 8);
          *out++ = png_byte(sample);
        }
        png_write_row(png, row.data());
      }
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace cipin::testing
