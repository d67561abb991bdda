// Text in the game's own font, outlined so it reads on any background.
#pragma once

#include <string>

#include "common.hpp"
#include "svg.hpp"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace tg {

struct TextStyle {
  double size;
  Rgb colour;
  char align;  // 'l', 'c' or 'r' about the given x
};

class Font {
public:
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // One line whose visual middle sits at y.
  void line(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style);
  // Words wrapped into box, centred, at style.size or smaller until they fit.
  // A "/" on its own forces a line break.
  void paragraph(cairo_t* cr, const std::string& text, Box box, const TextStyle& style);

private:
  void use(cairo_t* cr, double size);
  double width(cairo_t* cr, const std::string& text);
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  cairo_font_face_t* cairoFace_ = nullptr;
};

}  // namespace tg
