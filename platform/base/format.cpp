#include "platform/base/format.h"

#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// One conversion's flags, width and precision, as printf reads them.
struct Spec {
  bool left = false, plus = false, blank = false, alternate = false, zeros = false;
  int width = 0;
  int precision = -1;  // none
};

// Appends the field's padding and its text: sign and prefix, then zeros up
// to the width when asked, then the digits.
void Pad(std::string& out, const Spec& spec, const char* prefix, const char* body, size_t body_len,
         size_t min_digits) {
  const size_t prefix_len = strlen(prefix);
  const size_t digits = body_len < min_digits ? min_digits : body_len;
  const size_t len = prefix_len + digits;
  const size_t fill =
      spec.width > 0 && static_cast<size_t>(spec.width) > len ? spec.width - len : 0;
  if (!spec.left && !spec.zeros) out.append(fill, ' ');
  out.append(prefix, prefix_len);
  if (!spec.left && spec.zeros) out.append(fill, '0');
  out.append(digits - body_len, '0');
  out.append(body, body_len);
  if (spec.left) out.append(fill, ' ');
}

void Integer(std::string& out, Spec spec, unsigned long long magnitude, bool negative, int base,
             bool upper) {
  const char* const digit = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[24];
  size_t n = 0;
  char* const end = text + sizeof text;
  for (unsigned long long v = magnitude; v != 0; v /= static_cast<unsigned>(base))
    end[-1 - static_cast<int>(n++)] = digit[v % static_cast<unsigned>(base)];
  size_t min_digits = 1;
  if (spec.precision >= 0) {
    min_digits = static_cast<size_t>(spec.precision);
    spec.zeros = false;
  }
  const char* prefix = "";
  if (negative)
    prefix = "-";
  else if (base == 10 && spec.plus)
    prefix = "+";
  else if (base == 10 && spec.blank)
    prefix = " ";
  else if (spec.alternate && base == 16 && magnitude != 0)
    prefix = upper ? "0X" : "0x";
  else if (spec.alternate && base == 8 && n >= min_digits)
    min_digits = n + 1;
  Pad(out, spec, prefix, end - n, n, min_digits);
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
    Spec spec;
    for (;; ++p) {
      if (*p == '-')
        spec.left = true;
      else if (*p == '+')
        spec.plus = true;
      else if (*p == ' ')
        spec.blank = true;
      else if (*p == '#')
        spec.alternate = true;
      else if (*p == '0')
        spec.zeros = true;
      else
        break;
    }
    if (*p == '*') {
      spec.width = va_arg(args, int);
      if (spec.width < 0) {
        spec.left = true;
        spec.width = -spec.width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      spec.precision = 0;
      if (*p == '*') {
        spec.precision = va_arg(args, int);
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
      }
    }
    if (spec.left) spec.zeros = false;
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
    const char conversion = *p ? *p++ : '\0';
    switch (conversion) {
      case 'd':
      case 'i': {
        long long v;
        if (size == 2)
          v = va_arg(args, long long);
        else if (size == 1)
          v = va_arg(args, long);
        else if (size == 3)
          v = va_arg(args, ptrdiff_t);
        else
          v = va_arg(args, int);
        if (size == -1) v = static_cast<short>(v);
        if (size == -2) v = static_cast<signed char>(v);
        const unsigned long long magnitude =
            v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        Integer(out, spec, magnitude, v < 0, 10, false);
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
        Integer(out, spec, v, false, base, conversion == 'X');
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        spec.zeros = false;
        Pad(out, spec, "", &c, 1, 0);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        size_t n = 0;
        while (text[n] && (spec.precision < 0 || n < static_cast<size_t>(spec.precision))) ++n;
        spec.zeros = false;
        Pad(out, spec, "", text, n, 0);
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
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E) text += '.';
  return text;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t at = path.find_last_of("\\:");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

}  // namespace platform
