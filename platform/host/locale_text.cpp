/*
 * Converts single characters, given in UTF-8 or code page 437, into the character set of the
 * user's locale for output. learn_locale runs once, lazily, from each public function. It reads
 * the codeset under the environment's LC_CTYPE, opens a transliterating iconv converter when that
 * codeset is not UTF-8, and sets LC_CTYPE back to C. In a UTF-8 locale the bytes are copied
 * through and ASCII passes unchanged; anything iconv cannot convert becomes '?'.
 */
#include "locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>

#include "../common/cp437.h"
#include "../common/utf8.h"

namespace {

struct LocaleText {
  bool known;
  bool utf8;
  iconv_t to_locale;
};

LocaleText text = {false, true, reinterpret_cast<iconv_t>(-1)};

// Reads the locale's character set once; the program itself keeps the C locale.
void learn_locale() {
  if (text.known) return;
  text.known = true;
  // Known is already set, so a locale that cannot be set is not tried again: text stays UTF-8 and
  // no converter is opened.
  if (setlocale(LC_CTYPE, "") == nullptr) return;
  char codeset[64];
  strncpy(codeset, nl_langinfo(CODESET), sizeof codeset - 1);
  codeset[sizeof codeset - 1] = 0;
  text.utf8 = strcmp(codeset, "UTF-8") == 0;
  if (!text.utf8) {
    char target[96];
    strcpy(target, codeset);
    strcat(target, "//TRANSLIT");
    text.to_locale = iconv_open(target, "UTF-8");
  }
  setlocale(LC_CTYPE, "C");
}

}  // namespace

bool host_locale_is_utf8() {
  learn_locale();
  return text.utf8;
}

unsigned host_locale_character(const char* utf8, char* out) {
  learn_locale();
  const unsigned length = static_cast<unsigned>(strlen(utf8));
  if (text.utf8) {
    memcpy(out, utf8, length);
    return length;
  }
  if (length == 1 && static_cast<unsigned char>(utf8[0]) < 0x80) {
    out[0] = utf8[0];
    return 1;
  }
  if (text.to_locale != reinterpret_cast<iconv_t>(-1)) {
    char* in = const_cast<char*>(utf8);
    size_t in_left = length;
    char* written = out;
    size_t out_left = 8;
    // Resets the converter's shift state, so that one character's conversion does not carry into
    // the next.
    iconv(text.to_locale, nullptr, nullptr, nullptr, nullptr);
    if (iconv(text.to_locale, &in, &in_left, &written, &out_left) != static_cast<size_t>(-1)) {
      return static_cast<unsigned>(written - out);
    }
  }
  out[0] = '?';
  return 1;
}

unsigned host_locale_cp437_character(unsigned char byte, char* out) {
  char utf8[5];
  utf8[encode_utf8(cp437_to_unicode[byte], utf8)] = 0;
  return host_locale_character(utf8, out);
}
