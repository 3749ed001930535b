// Internal: the C library's stream object, as laid out by glibc on Linux.
//
// This is the one place that knows the fields of FILE. Every module that
// inspects or adjusts a stream's buffers goes through these accessors, so a
// port to another C library changes this file and nothing else.
#ifndef PORTKIT_INTERNAL_STREAM_FIELDS_H
#define PORTKIT_INTERNAL_STREAM_FIELDS_H

#include <stdio.h>
#include <sys/types.h>

// glibc lays the object out, names its fields and numbers its flag bits the
// same way on every architecture it supports; only the C library matters.
#if !defined(__GLIBC__)
#error "internal/stream-fields.h knows only the glibc stream object"
#endif

namespace portkit::stream {

// Bits of the flags word. The two indicators are the C library's own public
// names; the push-back bit has none outside its sources.
inline constexpr int kEofSeen = _IO_EOF_SEEN; // end-of-file indicator
inline constexpr int kErrSeen = _IO_ERR_SEEN; // error indicator
inline constexpr int kInBackup = 0x100;       // reading from the push-back area

// Output state bits of the flags word, which the C library does not name
// outside its sources.
inline constexpr int kUnbuffered = 0x0002;       // setvbuf _IONBF
inline constexpr int kNoWrites = 0x0008;         // opened for reading only
inline constexpr int kLineBuffered = 0x0200;     // setvbuf _IOLBF
inline constexpr int kCurrentlyPutting = 0x0800; // the write pointers are live

inline int flags(const FILE *fp) { return fp->_flags; }
inline void set_flag_bits(FILE *fp, int bits) { fp->_flags |= bits; }
inline void clear_flag_bits(FILE *fp, int bits) { fp->_flags &= ~bits; }

// Input buffer: [read_base, read_end), with read_ptr the next byte to read.
// While kInBackup is set these describe the push-back area instead.
inline char *read_ptr(const FILE *fp) { return fp->_IO_read_ptr; }
inline char *read_end(const FILE *fp) { return fp->_IO_read_end; }
inline void set_read_ptr(FILE *fp, char *p) { fp->_IO_read_ptr = p; }

// Output buffer: [write_base, write_ptr) is written but not yet flushed.
inline char *write_base(const FILE *fp) { return fp->_IO_write_base; }
inline char *write_ptr(const FILE *fp) { return fp->_IO_write_ptr; }
// [write_ptr, write_end) is free for more output while kCurrentlyPutting is
// set; bytes stored there count as written once write_ptr moves past them.
inline char *write_end(const FILE *fp) { return fp->_IO_write_end; }
inline void set_write_ptr(FILE *fp, char *p) { fp->_IO_write_ptr = p; }

// The stream's orientation: negative once byte-oriented, positive once
// wide-oriented, 0 before its first output or input.
inline int orientation(const FILE *fp) { return fp->_mode; }

// Push-back save area: while the stream reads from it (kInBackup), the
// unread rest of the main buffer is parked in [save_base, save_end); save_base
// is null when the stream has never had one.
inline char *save_base(const FILE *fp) { return fp->_IO_save_base; }

// The cached descriptor offset that ftello trusts; -1 when unknown.
inline off_t cached_offset(const FILE *fp) { return fp->_offset; }
inline void set_cached_offset(FILE *fp, off_t off) { fp->_offset = off; }

// Bytes handed out for reading and not yet consumed: the current input area
// (the push-back area while kInBackup is set) ...
inline size_t read_pending(const FILE *fp) {
  return static_cast<size_t>(fp->_IO_read_end - fp->_IO_read_ptr);
}
// ... and, while kInBackup is set, the rest of the main buffer, which the
// switch to the push-back area parks in [save_base, save_end).
inline size_t saved_pending(const FILE *fp) {
  return (fp->_flags & kInBackup) != 0 ? static_cast<size_t>(fp->_IO_save_end - fp->_IO_save_base)
                                       : 0;
}
// Unwritten output sits in the buffer.
inline bool output_pending(const FILE *fp) { return fp->_IO_write_ptr > fp->_IO_write_base; }

// One byte, taken as getc_unlocked takes it: from the read pointer while it
// is below the read end, else through the C library's underflow routine,
// which refills the buffer (or leaves the push-back area). EOF at end of
// file or on a read error; the stream's indicators tell which.
inline int read_byte(FILE *fp) {
  if (fp->_IO_read_ptr < fp->_IO_read_end) return static_cast<unsigned char>(*fp->_IO_read_ptr++);
  return __uflow(fp);
}

} // namespace portkit::stream

#endif
