#include "mbsalign.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include "internal/errno-saver.h"
#include "internal/saturating.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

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

// Replaces every character that cannot be displayed by U+FFFD; returns
// whether one was. A character without a width counts as one that cannot
// be displayed: replaced here, it is in the narrow copy's size.
bool replace_undisplayable(wchar_t *wc) {
  bool replaced = false;
  for (; *wc != L'\0'; ++wc) {
    if (!iswprint(static_cast<wint_t>(*wc)) || wcwidth(*wc) < 0) {
      *wc = kReplacement;
      replaced = true;
    }
  }
  return replaced;
}

// The columns of WC; a text without a width counts as wider than any
// width, so it is cut rather than passed through uncounted.
size_t columns(const wchar_t *wc) {
  const int w = wcswidth(wc, SIZE_MAX);
  return w < 0 ? SIZE_MAX : static_cast<size_t>(w);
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
  const size_t n_chars = mbstowcs(nullptr, src, 0);
  if (n_chars == static_cast<size_t>(-1)) return fallback;
  heap_ptr<wchar_t> wide;
  if (wide.allocate(n_chars + 1) == nullptr) return fallback;
  if (mbstowcs(wide.get(), src, n_chars + 1) == 0) return true;
  wide.get()[n_chars] = L'\0';

  const bool replaced = replace_undisplayable(wide.get());
  form.columns = columns(wide.get());
  if (!replaced && form.columns <= width) return true;

  size_t copy_size = form.bytes + 1;
  if (replaced) {
    // U+FFFD may have no form in this locale's encoding.
    copy_size = wcstombs(nullptr, wide.get(), 0);
    if (copy_size == static_cast<size_t>(-1)) {
      errno = EILSEQ;
      form.columns = form.bytes;
      return fallback;
    }
    ++copy_size;
  }
  if (narrow.allocate(copy_size) == nullptr) return fallback;
  form.columns = truncate_to(wide.get(), width);
  // Bounded by what was allocated, whatever the conversion gives.
  form.bytes = wcstombs(narrow.get(), wide.get(), copy_size);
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
