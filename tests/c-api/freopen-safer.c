/*
 * Reopens standard input on /dev/null, keeping the same stream and descriptor 0.
 */
#include <portkit/freopen-safer.h>
#include <stdio.h>

int main(void) {
  FILE *fp = freopen_safer("/dev/null", "r", stdin);
  return fp == stdin && fileno(fp) == 0 && getchar() == EOF ? 0 : 1;
}
