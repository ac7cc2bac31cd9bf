// SPDX-License-Identifier: MIT
#pragma once
// The save steps of one conversion, for the window's save command and the
// command-line converter alike: the name proposed, and the picture written
// in the target type through the replacing save.

#include <cstdint>
#include <optional>
#include <string>

#include "conversion/PictureTypes.h"
#include "conversion/Road.h"
#include "conversion/RowSinks.h"
#include "conversion/RowSources.h"
#include "formats/PictureSize.h"
#include "formats/Surface.h"
#include "rtl/ReplacingFile.h"

namespace conversion {

// The name a saved picture of `input` gets: its name part with the
// extension replaced by the target type's, in upper case ("logo.BMP").
std::string ProposedName(const std::string& input, PictureType target);

// Writes the picture on `surface`, of `size`, as a `target` file to `out`,
// at its current position, by the road every conversion takes. A C header
// holds the RAW bytes whatever the target.
template <formats::ReadSurface S>
void WritePictureTo(PictureType target, formats::PictureSize size, const S& surface, rtl::ByteSink& out,
                    const RAWEncoding& raw = {}) {
  SurfaceRows<S> source(size, surface);
  const std::unique_ptr<RowSink> sink = SinkFor(target, raw, out);
  Convert(source, *sink, {});
}

// Writes the picture on `surface`, of `size`, as a `target` file at
// `path`: the file appears or is replaced only whole.
template <formats::ReadSurface S>
void WritePicture(PictureType target, formats::PictureSize size, const S& surface, const std::string& path) {
  rtl::ReplacingFile out(path, rtl::InPlaceWrites::kAtOnce);
  WritePictureTo(target, size, surface, out.Out());
  out.Commit();
}

}  // namespace conversion
