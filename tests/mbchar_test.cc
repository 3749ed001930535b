#include <portkit/mbchar.h>

#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>

namespace {

TEST(Mbchar, BasicCharacterSet) {
  for (int c = 0; c < 256; ++c) {
    const bool want = c == '\t' || c == '\v' || c == '\f' ||
                      (c >= 32 && c <= 126 && c != '$' && c != '@' && c != '`');
    EXPECT_EQ(is_basic(static_cast<char>(c)), want) << c;
  }
  // The table's layout is part of the interface: bit c % 32 of word c / 32.
  EXPECT_EQ(is_basic_table[0], (1u << 9) | (1u << 11) | (1u << 12));
  EXPECT_EQ(is_basic_table[1], 0xffffffefu); // 32..63 without '$' (36)
  EXPECT_EQ(is_basic_table[2], 0xfffffffeu); // 65..95
  EXPECT_EQ(is_basic_table[3], 0x7ffffffeu); // 97..126
  for (int w = 4; w < 8; ++w) EXPECT_EQ(is_basic_table[w], 0u);
}

TEST(Mbchar, WidthAux) {
  ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(mb_width_aux(L'a'), 1);
  EXPECT_EQ(mb_width_aux(0x65E5), 2);
  EXPECT_EQ(mb_width_aux(0x301), 0);
  EXPECT_EQ(mb_width_aux(L'\t'), 0); // a control character without a width
  EXPECT_EQ(mb_width_aux(0x378), 1); // unassigned, no width, not control
  setlocale(LC_ALL, "C");
}

TEST(Mbchar, CopySharesOrCopiesTheBytes) {
  const char *text = "\xc3\xa9x";
  mbchar_t src{}, dst{};
  src.ptr = text;
  src.bytes = 2;
  src.wc_valid = true;
  src.wc = 0xE9;
  mb_copy(&dst, &src);
  EXPECT_EQ(dst.ptr, text); // pointing into the string: shared
  EXPECT_EQ(dst.bytes, 2u);
  EXPECT_TRUE(dst.wc_valid);
  EXPECT_EQ(dst.wc, 0xE9);

  // Bytes in the record's own buffer are copied into the destination's.
  memcpy(src.buf, "\xe6\x97\xa5", 3);
  src.ptr = src.buf;
  src.bytes = 3;
  src.wc_valid = false;
  src.wc = 0x65E5;
  dst.wc = 42;
  mb_copy(&dst, &src);
  EXPECT_EQ(dst.ptr, dst.buf);
  EXPECT_EQ(memcmp(dst.buf, "\xe6\x97\xa5", 3), 0);
  EXPECT_EQ(dst.bytes, 3u);
  EXPECT_FALSE(dst.wc_valid);
  EXPECT_EQ(dst.wc, 42) << "wc copied for an invalid character";
}

} // namespace
