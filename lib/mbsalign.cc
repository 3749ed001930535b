#include "mbsalign.h"

#include <errno.h>
#include <langinfo.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include "internal/interface/errno-saver.h"
#include "internal/text/locale-cache.h"
#include "internal/interface/saturating.h"

namespace {

namespace cache = portkit::locale_cache;

constexpr wchar_t kReplacement = 0xFFFD;

// Wide characters on the stack for a text shorter than this many bytes.
constexpr size_t kStackChars = 1024;

// What the alignment learns of the locale in force, kept under its data's
// address as the case-insensitive comparisons keep theirs:
// - whether every printable ASCII byte is a character of its own that
//   comes back as that byte, is printable and takes one column, its wide
//   value being the byte's (true in every locale the C library ships): a
//   text of such bytes is then its own display form, one column a byte;
// - for each character below U+0800 (the one- and two-byte forms of
//   UTF-8), the columns it takes, or -1 when it cannot be displayed (not
//   printable, or without a width), and the columns of U+FFFD, its
//   replacement: what the character would be asked about otherwise.
constexpr wint_t kLearnt = 0x800;

struct locale_facts {
  bool plain_ascii = false;
  int8_t replacement_width = -1;
  int8_t shown[kLearnt] = {};
};

PORTKIT_HOT_THREAD_VARIABLE cache::cache<locale_facts> known;

inline const void *ctype_key() { return nl_langinfo(_NL_CTYPE_TOLOWER); }

void learn(locale_facts &f) {
  bool plain = true;
  for (int b = 0x20; b < 0x7F; ++b) {
    const wint_t wc = btowc(b);
    plain &= wc == static_cast<wint_t>(b) && wctob(wc) == b && iswprint(wc) &&
             wcwidth(static_cast<wchar_t>(wc)) == 1;
  }
  f.plain_ascii = plain;
  for (wint_t c = 0; c < kLearnt; ++c) {
    const int w = iswprint(c) ? wcwidth(static_cast<wchar_t>(c)) : -1;
    f.shown[c] = static_cast<int8_t>(w < 0 ? -1 : w);
  }
  const int r = wcwidth(0xFFFD);
  f.replacement_width = static_cast<int8_t>(r < 0 ? -1 : r);
}

// The facts of the locale in force, or null (every character is then asked
// about) when they cannot be kept.
[[gnu::noinline]] const locale_facts *learn_facts(const void *key) {
  const locale_facts *f = known.learn_global(ctype_key, learn);
  return f != nullptr && known.has(key) ? f : nullptr;
}

inline const locale_facts *facts() {
  const void *key = ctype_key();
  if (!known.has(key)) [[unlikely]]
    return learn_facts(key);
  return &known.facts();
}

// Whether the N bytes from S are all printable ASCII: blocks of 16 without
// a branch each (the compiler makes them vector compares), so that other
// text is told apart at its first block.
bool all_printable_ascii(const char *s, size_t n) {
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  const auto bad = [](unsigned char c) {
    return static_cast<unsigned>(c - 0x20u >= 0x7Fu - 0x20u);
  };
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    unsigned block = 0;
    for (size_t k = 0; k < 16; ++k) block |= bad(p[i + k]);
    if (block != 0) return false;
  }
  unsigned rest = 0;
  for (; i < n; ++i) rest |= bad(p[i]);
  return rest == 0;
}

// Owns a malloc'd block for the length of one call, so every way out of
// mbsalign frees the wide and the narrow copy.
template <class T> class heap_ptr {
public:
  heap_ptr() = default;
  heap_ptr(const heap_ptr &) = delete;
  heap_ptr &operator=(const heap_ptr &) = delete;
  ~heap_ptr() { free(p_); }
  // Allocates COUNT elements; null (errno ENOMEM) when the size overflows
  // or malloc fails.
  T *allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) {
      errno = ENOMEM;
      return nullptr;
    }
    p_ = static_cast<T *>(malloc(count * sizeof(T)));
    return p_;
  }
  T *get() const { return p_; }

private:
  T *p_ = nullptr;
};

// Replaces every character that cannot be displayed by U+FFFD and counts
// the columns of the result, as wcswidth would: SIZE_MAX when a character
// has no width (U+FFFD in a locale without it), so that the text is cut
// rather than passed through uncounted. A character without a width counts
// as one that cannot be displayed: replaced here, it is in the narrow
// copy's size. *REPLACED tells whether a character was replaced. FACTS,
// when not null, answer for the characters they hold.
size_t replace_and_count(wchar_t *wc, const locale_facts *facts, bool *replaced) {
  size_t total = 0;
  bool widthless = false, any = false;
  for (; *wc != L'\0'; ++wc) {
    const auto c = static_cast<wint_t>(*wc);
    int w;
    if (facts != nullptr && c < kLearnt) {
      w = facts->shown[c];
      if (w < 0) {
        *wc = kReplacement;
        any = true;
        w = facts->replacement_width;
      }
    } else if (!iswprint(c) || (w = wcwidth(*wc)) < 0) {
      *wc = kReplacement;
      any = true;
      w = wcwidth(kReplacement);
    }
    if (w < 0)
      widthless = true;
    else
      total += static_cast<size_t>(w);
  }
  *replaced = any;
  return widthless ? SIZE_MAX : total;
}

// Ends WC before the first character that would take it past WIDTH
// columns (or that has no width); returns the columns kept.
size_t truncate_to(wchar_t *wc, size_t width) {
  size_t total = 0;
  for (; *wc != L'\0'; ++wc) {
    const int w = wcwidth(*wc);
    if (w < 0 || static_cast<size_t>(w) > width - total) break;
    total += static_cast<size_t>(w);
  }
  *wc = L'\0';
  return total;
}

// Writes spaces from *DEST up to END (exclusive), COUNT at most.
void pad(char **dest, const char *end, size_t count) {
  for (; count > 0 && *dest < end; --count) *(*dest)++ = ' ';
}

// The text mbsalign lays out: the source or a narrow copy of its display
// form, its length in bytes and the columns it takes.
struct text_form {
  const char *text;
  size_t bytes;
  size_t columns;
};

// The display form of FORM's text (the source, FORM its bytes) in a
// multibyte locale: undisplayable characters replaced by U+FFFD and, when
// wider than WIDTH columns, cut at a character boundary, in NARROW when
// it differs from the source. False (errno set) when the source is not
// valid text or memory ran out and FLAGS allow no fallback; with
// ALIGN_BYTE_FALLBACK, FORM is left as far as it got and is laid out as
// bytes.
bool display_form(text_form &form, size_t width, int flags, heap_ptr<char> &narrow) {
  const bool fallback = (flags & ALIGN_BYTE_FALLBACK) != 0;
  const char *src = form.text;
  const locale_facts *const f = facts();
  // Its own display form, one column a byte: cut, it is cut at a byte,
  // which is where the characters end.
  if (f != nullptr && f->plain_ascii && all_printable_ascii(src, form.bytes)) return true;

  // A text with fewer bytes than the buffer on the stack has fewer
  // characters: one conversion, and no allocation.
  wchar_t on_stack[kStackChars];
  heap_ptr<wchar_t> on_heap;
  wchar_t *wide = on_stack;
  size_t n_chars;
  if (form.bytes < kStackChars) {
    n_chars = mbstowcs(on_stack, src, kStackChars);
    if (n_chars == static_cast<size_t>(-1)) return fallback;
  } else {
    n_chars = mbstowcs(nullptr, src, 0);
    if (n_chars == static_cast<size_t>(-1)) return fallback;
    wide = on_heap.allocate(n_chars + 1);
    if (wide == nullptr) return fallback;
    mbstowcs(wide, src, n_chars + 1);
  }
  if (n_chars == 0) return true;
  wide[n_chars] = L'\0';

  bool replaced;
  form.columns = replace_and_count(wide, f, &replaced);
  if (!replaced && form.columns <= width) return true;

  size_t copy_size = form.bytes + 1;
  if (replaced) {
    // U+FFFD may have no form in this locale's encoding.
    copy_size = wcstombs(nullptr, wide, 0);
    if (copy_size == static_cast<size_t>(-1)) {
      errno = EILSEQ;
      form.columns = form.bytes;
      return fallback;
    }
    ++copy_size;
  }
  if (narrow.allocate(copy_size) == nullptr) return fallback;
  form.columns = truncate_to(wide, width);
  // Bounded by what was allocated, whatever the conversion gives.
  form.bytes = wcstombs(narrow.get(), wide, copy_size);
  if (form.bytes == static_cast<size_t>(-1)) {
    // Only U+FFFD can be new here, and it converted above.
    form.bytes = 0;
  }
  form.text = narrow.get();
  return true;
}

// Lays FORM out in *WIDTH columns by ALIGN and FLAGS into DEST (DEST_SIZE
// bytes, terminated unless 0); a text still too wide is cut to *WIDTH
// bytes. Stores the text's columns in *WIDTH and returns the size of the
// complete result, or SIZE_MAX (ENOMEM) when that does not fit size_t.
size_t lay_out(text_form form, char *dest, size_t dest_size, size_t *width, int align, int flags) {
  if (form.columns > *width) {
    form.columns = *width;
    form.bytes = *width;
  }

  const size_t spaces = *width > form.columns ? *width - form.columns : 0;
  size_t lead, trail;
  switch (align) {
  case ALIGN_TO_LEFT:
    lead = 0;
    trail = spaces;
    break;
  case ALIGN_TO_RIGHT:
    lead = spaces;
    trail = 0;
    break;
  default:
    lead = spaces / 2 + spaces % 2;
    trail = spaces / 2;
    break;
  }
  if (flags & ALIGN_NO_LEADING_SPACES) lead = 0;
  if (flags & ALIGN_NO_TRAILING_SPACES) trail = 0;

  // The complete size must stay below SIZE_MAX, the failure value.
  const size_t total = portkit::add_sat(portkit::add_sat(form.bytes, lead), trail);
  if (total == SIZE_MAX) {
    errno = ENOMEM;
    return SIZE_MAX;
  }
  *width = form.columns;

  if (dest_size != 0) {
    const char *end = dest + dest_size - 1;
    pad(&dest, end, lead);
    const size_t room = static_cast<size_t>(end - dest);
    const size_t copied = form.bytes < room ? form.bytes : room;
    memcpy(dest, form.text, copied);
    dest += copied;
    pad(&dest, end, trail);
    *dest = '\0';
  }
  return total;
}

} // namespace

size_t mbsalign(const char *src, char *dest, size_t dest_size, size_t *width, int align,
                int flags) {
  const size_t src_size = strlen(src);
  text_form form{src, src_size, src_size};
  heap_ptr<char> narrow; // the display form's text, when it is not the source
  if ((flags & ALIGN_BYTES_ONLY) == 0 && MB_CUR_MAX > 1 &&
      !display_form(form, *width, flags, narrow))
    return SIZE_MAX;
  return lay_out(form, dest, dest_size, width, align, flags);
}

char *ambsalign(const char *src, size_t *width, int align, int flags) {
  const size_t requested = *width;
  if (requested == SIZE_MAX) {
    errno = ENOMEM;
    return nullptr;
  }
  size_t size = requested + 1;
  char *buf = nullptr;
  for (;;) {
    char *grown = static_cast<char *>(realloc(buf, size));
    if (grown == nullptr) {
      free(buf);
      return nullptr;
    }
    buf = grown;
    *width = requested;
    const size_t needed = mbsalign(src, buf, size, width, align, flags);
    if (needed == SIZE_MAX) {
      const portkit::errno_saver keep;
      free(buf);
      return nullptr;
    }
    if (needed < size) return buf;
    size = needed + 1;
  }
}
