// What a page asks of the paper when it prints. The web view lays a printed
// page out on the print dialog's page setup, not on the page's CSS @page
// rule, so the page's script reads its @page rule and hands it over with its
// title; the desktop shell then proposes that paper to the print operation.
// Pure functions, no window system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::desktop {

// Margins in millimetres, as CSS gives them: top, right, bottom, left.
struct PageMargins {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
};

// The A4 sheet a page asked for.
struct PageRequest {
  bool landscape = false;
  std::optional<PageMargins> margins;
};

struct PrintRequest {
  std::string title;
  std::optional<PageRequest> page;  // none when the page asked for no A4 size
};

// A CSS length in millimetres ("6mm", "1.2cm", "0.5in", "12pt", "20px", "0").
std::optional<double> css_length_mm(std::string_view text);

// A4 from the @page size descriptor: false for portrait, true for landscape;
// none for any other size ("letter", "auto", lengths that are not A4).
std::optional<bool> a4_landscape(std::string_view size);

// Reads the page's message: a JSON object {title, size, margin: [top, right,
// bottom, left]}, or, from a page that sends only its title, that title.
PrintRequest print_request(std::string_view message);

}  // namespace kestrune::desktop
