// Makes the one self-contained page: the page's template with its style, its scripts and
// the program's WebAssembly (as base64) put in place.
//   embed_page TEMPLATE STYLE MODULE OUTPUT SCRIPT...

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "base64.h"

namespace {

bool read_file(const char* path, std::string* contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Puts the text in place of the template's one marker; false when it is not there once.
bool fill(std::string* page, const std::string& marker, const std::string& text) {
  const std::size_t at = page->find(marker);
  if (at == std::string::npos || page->find(marker, at + 1) != std::string::npos) return false;
  page->replace(at, marker.size(), text);
  return true;
}

int fail(const std::string& message) {
  std::cerr << "embed_page: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return fail("usage: embed_page TEMPLATE STYLE MODULE OUTPUT SCRIPT...");
  std::string page, style, module;
  if (!read_file(argv[1], &page)) return fail(std::string("cannot read ") + argv[1]);
  if (!read_file(argv[2], &style)) return fail(std::string("cannot read ") + argv[2]);
  if (!read_file(argv[3], &module)) return fail(std::string("cannot read ") + argv[3]);
  std::string scripts;
  for (int i = 5; i < argc; ++i) {
    std::string script;
    if (!read_file(argv[i], &script)) return fail(std::string("cannot read ") + argv[i]);
    scripts += script;
  }
  // The scripts go in last, so that no marker can come from their text.
  if (!fill(&page, "@STYLE@", style) || !fill(&page, "@MODULE@", base64_encode(module)) ||
      !fill(&page, "@SCRIPT@", scripts)) {
    return fail("the template needs each of @STYLE@, @MODULE@ and @SCRIPT@ once");
  }
  std::ofstream out(argv[4], std::ios::binary);
  out << page;
  out.close();
  if (!out) return fail(std::string("cannot write ") + argv[4]);
  return 0;
}
