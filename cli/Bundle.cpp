// SPDX-License-Identifier: MIT
#include "cli/Bundle.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "cli/Options.h"
#include "formats/CArray.h"
#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/ReplacingFile.h"

namespace cli {
namespace {

// An outcome counts only if it has no error, has an array name and went to a file: standard output
// leaves no header to include. One written but not known to be on the disk carries an error, so it
// stays out too.
bool Bundled(const Outcome& o) { return o.error.empty() && !o.arrayName.empty() && o.output != kStandardStream; }

// The header's path as an #include from the bundle's folder.
std::string IncludePath(const std::string& header, const std::string& bundle) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::absolute(fs::path(bundle)).parent_path();
  // Worked out on the names alone, without following symbolic links: header out/img/a.h with
  // bundle out/all.h gives img/a.h.
  const fs::path relative =
      fs::absolute(fs::path(header)).lexically_normal().lexically_relative(folder.lexically_normal());
  // The relative path is empty when the two share no root; the header's path is then used as
  // given.
  return (relative.empty() ? fs::path(header) : relative).generic_string();
}

// `path` as an #include's "..." name, which has no escapes: a name with a
// quote, a backslash or a control character cannot be one.
std::string Quoted(const std::string& path) {
  // The cast matters where char is signed: bytes of a UTF-8 name from 0x80 up would be negative
  // and pass for control characters.
  for (const char c : path)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw rtl::Error("The header " + path +
                       " cannot be included by that name: it holds a quote, a backslash or a "
                       "control character");
  return "\"" + path + "\"";
}

void Append(std::string& text, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) text += part;
}

}  // namespace

std::string BundleNameFor(const std::string& path) {
  return formats::ArrayNameFor(rtl::ReplaceExtension(rtl::FileNamePart(path), ""));
}

std::string BundleText(const std::string& path, const std::vector<Outcome>& outcomes) {
  const std::string name = BundleNameFor(path), macro = formats::MacroNameOf(name);
  std::string includes, rows;
  std::size_t count = 0;
  for (const Outcome& o : outcomes) {
    if (!Bundled(o)) continue;
    const std::string m = formats::MacroNameOf(o.arrayName);
    includes += "#include ";
    includes += Quoted(IncludePath(o.output, path));
    includes += '\n';
    // The values are positional, so their order must match the struct's fields written below.
    Append(rows, {"    {\"", o.arrayName, "\", ", m, "_WIDTH, ", m, "_HEIGHT, ", m, "_FORMAT, ", o.arrayName,
                  ", sizeof ", o.arrayName, "},\n"});
    ++count;
  }
  // (An empty table is no valid C: a batch of none has one entry of
  // nothing, and a count of 0.)
  if (count == 0) rows = "    {0, 0, 0, 0, 0, 0},\n";
  // The count is written out as a number because the table's own size would give 1 for an empty
  // batch.
  return "/* The pictures of one batch, each in its header. Made by pixolet-convert. */\n#ifndef " + macro +
         "_H\n#define " + macro + "_H\n\n#include <stdint.h>\n\n" + includes + "\ntypedef struct {\n" +
         "    const char* name;\n    int32_t width, height;\n    const char* format;\n    const void* data;\n" +
         "    uint32_t size; /* bytes */\n} " + name + "_picture;\n\n#define " + macro + "_COUNT " +
         std::to_string(count) + "\n\nstatic const " + name + "_picture " + name + "[] = {\n" + rows + "};\n\n#endif\n";
}

void WriteBundle(const std::string& path, const std::vector<Outcome>& outcomes) {
  const std::string name = BundleNameFor(path);
  // The table and its struct type share one C scope with the included arrays, so neither name may
  // be taken by a picture.
  for (const Outcome& o : outcomes)
    if (Bundled(o) && (o.arrayName == name || o.arrayName == name + "_picture"))
      throw rtl::Error("The picture " + o.input + " has the bundle's own name, " + o.arrayName +
                       ": name the bundle otherwise");
  // The text is built before the file is opened, so a header name that Quoted refuses raises its
  // error with nothing begun at the path.
  const std::string text = BundleText(path, outcomes);
  rtl::ReplacingFile file(path);
  file.Out().BlockWrite(text.data(), text.size());
  file.Commit();
}

}  // namespace cli
