/*
 * Builds message text from a printf-style format and trims or completes texts and paths. Format
 * copies literal runs as they are, reads each "%" into a Conversion and takes arguments in the
 * order the format names them. Numbers pass through Integer, which settles digits, sign and
 * prefix; characters and strings go directly to Pad, which appends the finished field to the
 * output.
 */
#include "platform/base/format.h"

#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// One conversion's flags, width and precision, as printf reads them.
struct Conversion {
  bool left = false, plus = false, blank = false, alternate = false, zeros = false;
  int width = 0;
  int precision = -1;  // none
};

// Appends the field's padding and its text: sign and prefix, then zeros up
// to the width when asked, then the digits.
void Pad(std::string& out, const Conversion& conv, const char* prefix, const char* body,
         size_t body_len, size_t min_digits) {
  const size_t prefix_len = strlen(prefix);
  const size_t digits = body_len < min_digits ? min_digits : body_len;
  const size_t len = prefix_len + digits;
  // The comparison keeps the unsigned subtraction from wrapping when the text is wider than the
  // field. "%+06d" with 42 has one prefix character and two digits, so fill is 3 and the result
  // "+00042".
  const size_t fill =
      conv.width > 0 && static_cast<size_t>(conv.width) > len ? conv.width - len : 0;
  if (!conv.left && !conv.zeros) out.append(fill, ' ');
  out.append(prefix, prefix_len);
  if (!conv.left && conv.zeros) out.append(fill, '0');
  out.append(digits - body_len, '0');
  out.append(body, body_len);
  if (conv.left) out.append(fill, ' ');
}

void Integer(std::string& out, Conversion conv, unsigned long long magnitude, bool negative,
             int base, bool upper) {
  const char* const digit = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // A 64-bit value takes at most 22 digits, in octal. They come lowest first, so they are laid
  // down from the end backwards.
  char text[24];
  size_t n = 0;
  char* const end = text + sizeof text;
  for (unsigned long long v = magnitude; v != 0; v /= static_cast<unsigned>(base))
    end[-1 - static_cast<int>(n++)] = digit[v % static_cast<unsigned>(base)];
  // Zero leaves the loop without digits; this minimum makes Pad write one "0", while an explicit
  // precision of 0 writes none.
  size_t min_digits = 1;
  if (conv.precision >= 0) {
    min_digits = static_cast<size_t>(conv.precision);
    // A precision turns zero padding off: "%08.3d" with 5 gives five blanks and "005".
    conv.zeros = false;
  }
  // For "%#o" the mark is a leading zero counted as a digit, not a prefix: 8 has n = 2, so
  // min_digits becomes 3 and gives "010". A precision that already adds a zero is enough.
  const char* prefix = "";
  if (negative)
    prefix = "-";
  else if (base == 10 && conv.plus)
    prefix = "+";
  else if (base == 10 && conv.blank)
    prefix = " ";
  else if (conv.alternate && base == 16 && magnitude != 0)
    prefix = upper ? "0X" : "0x";
  else if (conv.alternate && base == 8 && n >= min_digits)
    min_digits = n + 1;
  Pad(out, conv, prefix, end - n, n, min_digits);
}

}  // namespace

// The conversions the messages use (d i u o x X c s %, with flags, width,
// precision and the size letters hh h l ll j z t), written here rather than
// by the C library: the engine's library then carries no formatter of the
// runtime's, and every build formats alike. Any other conversion is copied
// as it stands.
std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      const char* const next = strchr(p, '%');
      const size_t n = next ? static_cast<size_t>(next - p) : strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    const char* const start = p++;
    Conversion conv;
    for (;; ++p) {
      if (*p == '-')
        conv.left = true;
      else if (*p == '+')
        conv.plus = true;
      else if (*p == ' ')
        conv.blank = true;
      else if (*p == '#')
        conv.alternate = true;
      else if (*p == '0')
        conv.zeros = true;
      else
        break;
    }
    if (*p == '*') {
      conv.width = va_arg(args, int);
      if (conv.width < 0) {
        conv.left = true;
        conv.width = -conv.width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') conv.width = conv.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      conv.precision = 0;
      if (*p == '*') {
        conv.precision = va_arg(args, int);
        if (conv.precision < 0) conv.precision = -1;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') conv.precision = conv.precision * 10 + (*p++ - '0');
      }
    }
    if (conv.left) conv.zeros = false;
    int size = 0;  // -2 hh, -1 h, 0 int, 1 long, 2 long long, 3 size_t/intmax_t/ptrdiff_t
    if (p[0] == 'h' && p[1] == 'h')
      size = -2, p += 2;
    else if (*p == 'h')
      size = -1, ++p;
    else if (p[0] == 'l' && p[1] == 'l')
      size = 2, p += 2;
    else if (*p == 'l')
      size = 1, ++p;
    else if (*p == 'j')
      size = 2, ++p;
    else if (*p == 'z' || *p == 't')
      size = 3, ++p;
    // At the end of the format p stays on the terminator, so the outer loop stops there; a lone
    // final "%" is then copied by the default case.
    const char conversion = *p ? *p++ : '\0';
    switch (conversion) {
      case 'd':
      case 'i': {
        // va_arg must name the type the caller passed; short and char arrive promoted to int, so
        // they share its branch.
        long long v;
        if (size == 2)
          v = va_arg(args, long long);
        else if (size == 1)
          v = va_arg(args, long);
        else if (size == 3)
          v = va_arg(args, ptrdiff_t);
        else
          v = va_arg(args, int);
        // Cuts the promoted int back to the size asked for: 200 with "%hhd" prints -56.
        if (size == -1) v = static_cast<short>(v);
        if (size == -2) v = static_cast<signed char>(v);
        // Negating in unsigned arithmetic also works for the lowest long long, whose magnitude no
        // long long can hold.
        const unsigned long long magnitude =
            v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        Integer(out, conv, magnitude, v < 0, 10, false);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        unsigned long long v;
        if (size == 2)
          v = va_arg(args, unsigned long long);
        else if (size == 1)
          v = va_arg(args, unsigned long);
        else if (size == 3)
          v = va_arg(args, size_t);
        else
          v = va_arg(args, unsigned);
        if (size == -1) v = static_cast<unsigned short>(v);
        if (size == -2) v = static_cast<unsigned char>(v);
        const int base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
        Integer(out, conv, v, false, base, conversion == 'X');
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        conv.zeros = false;
        Pad(out, conv, "", &c, 1, 0);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        // A precision caps the bytes taken, from "(null)" too: "%.3s" of "abcdef" gives "abc".
        size_t n = 0;
        while (text[n] && (conv.precision < 0 || n < static_cast<size_t>(conv.precision))) ++n;
        conv.zeros = false;
        Pad(out, conv, "", text, n, 0);
        break;
      }
      case '%':
        out += '%';
        break;
      default:
        out.append(start, static_cast<size_t>(p - start));
        break;
    }
  }
  va_end(args);
  return out;
}

std::string WithClosingPeriod(std::string text) {
  // Without the cast, where char is signed, a last byte of 0x80 or more (UTF-8 text) would compare
  // as negative and get no period.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E) text += '.';
  return text;
}

// A path that ends in a separator gives "".
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Unlike in FileNamePart, "/" does not count: "a/b.txt" gives "", "C:x.txt" gives "C:".
std::string FolderPart(const std::string& path) {
  const size_t at = path.find_last_of("\\:");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

}  // namespace platform
