// SPDX-License-Identifier: MIT
#pragma once
// Text from outside (file names above all) as it may be printed on a
// terminal: a name with a newline or an escape sequence must not forge
// lines or move the cursor.

#include <string>
#include <string_view>

namespace cli {

// `text` with every control character written as an escape (\n, \t, \r,
// and \xNN for each byte of the others: C0, DEL, the C1 controls, as UTF-8
// encodes them and as lone bytes 0x80 to 0x9F, and the bidirectional
// embeddings, overrides and isolates) and a backslash doubled (except on
// Windows, where it separates names). Everything else, UTF-8 included, is
// kept.
std::string Printable(std::string_view text);

}  // namespace cli
