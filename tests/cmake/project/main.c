/* SPDX-License-Identifier: MIT */
/* Writes each converted picture's array to NAME.out, and its macros to macros.txt. */
#include <stdio.h>

#include "a.h"
#include "b.h"
#include "c.h"

static int put(const char* name, const unsigned char* bytes, size_t count) {
  FILE* f = fopen(name, "wb");
  if (f == NULL) return 1;
  fwrite(bytes, 1, count, f);
  return fclose(f) != 0;
}

int main(void) {
  FILE* macros = fopen("macros.txt", "w");
  if (macros == NULL) return 1;
  fprintf(macros, "%d %d %s %d %d %s\n", A_WIDTH, A_HEIGHT, A_FORMAT, C_WIDTH, C_HEIGHT, C_FORMAT);
  fclose(macros);
  return put("a.out", a, sizeof a) | put("b.out", b, sizeof b) | put("c.out", c, sizeof c);
}
