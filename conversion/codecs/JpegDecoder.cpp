// SPDX-License-Identifier: MIT
// JPEG through libjpeg-turbo (its SIMD decoder, fuzzed continuously), with
// the EXIF orientation read by libexif. libjpeg reports errors by a jump:
// the two functions that set the jump point hold no object with a
// destructor, and everything they use lives in their caller.

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs: the message codes and their macros.
#include <jerror.h>
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <array>
#include <string>
#include <vector>

#include "conversion/codecs/Decoders.h"
#include "conversion/codecs/JpegScans.h"
#include "conversion/codecs/Turn.h"
#include "rtl/HeapBlock.h"

namespace conversion::codecs {
namespace {

// Progressive files with more scans than any encoder writes make the
// decoder loop for minutes over a small file. Each scan is a pass over the
// blocks of the components it holds: a file is refused once its scans have
// passed over as many blocks as the whole picture holds that many times
// (an encoder's progression makes about 6 such passes; 442 legal scans of
// one coefficient bit each make a 12000 x 12000 grey file of 370 KiB take
// 10 s).
constexpr int kMaxScans = 500;
constexpr std::uint64_t kMaxPassesOverEveryBlock = 48;

struct ErrorState {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The compressed file, read a piece at a time into `buffer`.
struct Source {
  jpeg_source_mgr mgr{};
  PictureSource* in = nullptr;
  std::uint64_t at = 0;
  std::array<JOCTET, 16384> buffer{};
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// At the end of the file, as libjpeg's own memory source does: a warning
// (which refuses the picture), then an end marker.
boolean FillInputBuffer(j_decompress_ptr info) {
  auto* s = reinterpret_cast<Source*>(info->src);
  std::size_t n = s->in->Read(s->at, s->buffer.data(), s->buffer.size());
  s->at += n;
  if (n == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    s->buffer[0] = 0xFF;
    s->buffer[1] = JPEG_EOI;
    n = 2;
  }
  s->mgr.next_input_byte = s->buffer.data();
  s->mgr.bytes_in_buffer = n;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  auto* s = reinterpret_cast<Source*>(info->src);
  if (count <= 0) return;
  const auto skip = static_cast<std::size_t>(count);
  if (skip <= s->mgr.bytes_in_buffer) {
    s->mgr.next_input_byte += skip;
    s->mgr.bytes_in_buffer -= skip;
    return;
  }
  s->at += skip - s->mgr.bytes_in_buffer;
  s->mgr.bytes_in_buffer = 0;
}

struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorState error{};
  // libjpeg calls it at least once in every scan, as the scan's data is read.
  struct Progress {
    jpeg_progress_mgr mgr{};
    int scanCounted = 0;
    std::uint64_t blocksScanned = 0;
  } progress;
  Source source{};
  // A progressive picture's coefficients, each component's array given
  // back a row of blocks at a time once the output pass is past it.
  struct Done {
    jvirt_barray_ptr array = nullptr;
    JDIMENSION rows = 0;  // the rows below it given back
  };
  std::array<Done, MAX_COMPONENTS> done{};
  JBLOCKARRAY (*access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* state = reinterpret_cast<ErrorState*>(info->err);
  (*info->err->format_message)(info, state->message);
  std::longjmp(state->jump, 1);
}

// Warnings that say nothing of the pixels: stray bytes between segments
// (skipped before the next marker), a JFIF version this library does not
// know, a damaged colour profile (not used).
bool IsHarmless(int code) { return code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC; }

// Every other warning is about damaged data (a premature end, a bad
// Huffman code, a scan missing from a progression), which libjpeg would
// fill in with grey: the picture is refused instead.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && !IsHarmless(info->err->msg_code)) ErrorExit(info);
}

std::uint64_t BlocksOf(const jpeg_component_info& c) { return std::uint64_t{c.width_in_blocks} * c.height_in_blocks; }

void CountScans(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  auto* progress = reinterpret_cast<Decompressor::Progress*>(d->progress);
  char* message = reinterpret_cast<ErrorState*>(info->err)->message;
  if (d->input_scan_number > kMaxScans) {
    std::snprintf(message, JMSG_LENGTH_MAX, "more than %d scans", kMaxScans);
    std::longjmp(reinterpret_cast<ErrorState*>(info->err)->jump, 1);
  }
  if (d->input_scan_number == progress->scanCounted || d->comps_in_scan <= 0) return;
  progress->scanCounted = d->input_scan_number;
  std::uint64_t every = 0;
  for (int c = 0; c < d->num_components; ++c) every += BlocksOf(d->comp_info[c]);
  for (int c = 0; c < d->comps_in_scan && c < MAX_COMPS_IN_SCAN; ++c)
    if (d->cur_comp_info[c] != nullptr) progress->blocksScanned += BlocksOf(*d->cur_comp_info[c]);
  if (progress->blocksScanned > every * kMaxPassesOverEveryBlock) {
    std::snprintf(message, JMSG_LENGTH_MAX, "its scans pass over its blocks more than %d times",
                  static_cast<int>(kMaxPassesOverEveryBlock));
    std::longjmp(reinterpret_cast<ErrorState*>(info->err)->jump, 1);
  }
}

// libjpeg's access to a progressive picture's coefficients. Its output pass
// (after the whole file is read) asks for the rows of each component's
// array in order, from two rows of blocks above the row it makes (for
// smoothing) on; those below it are never read again, and their pages are
// given back as it goes: the picture's coefficients (3 bytes a pixel of a
// colour photograph) then shrink as its rows are made, instead of being
// held beside them to the end. With no backing store every row of the array
// is in memory, its table of rows before the one asked for.
JBLOCKARRAY AccessBlocks(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION rows,
                         boolean writable) {
  auto* d = reinterpret_cast<Decompressor*>(info);
  JBLOCKARRAY got = d->access(info, array, start, rows, writable);
  if (writable != FALSE || jpeg_input_complete(&d->info) == FALSE) return got;
  Decompressor::Done* done = nullptr;
  for (Decompressor::Done& slot : d->done) {
    if (slot.array == array || slot.array == nullptr) {
      slot.array = array;
      done = &slot;
      break;
    }
  }
  if (done == nullptr || start <= done->rows + 1) return got;
  // Rows from done->rows to start, given back by runs that lie one after
  // another in memory (the array is made in chunks).
  const auto row = [got, start](JDIMENSION r) { return got[static_cast<std::ptrdiff_t>(r) - start]; };
  const std::ptrdiff_t blocks = row(done->rows + 1) - row(done->rows);
  JDIMENSION run = done->rows;
  for (JDIMENSION r = done->rows + 1; r <= start; ++r) {
    if (r < start && row(r) == row(r - 1) + blocks) continue;
    rtl::ForgetPagesWithin(reinterpret_cast<std::uint8_t*>(row(run)),
                           static_cast<std::size_t>(r - run) * static_cast<std::size_t>(blocks) * sizeof(JBLOCK));
    run = r;
  }
  done->rows = start;
  return got;
}

// Reads the header; false with the message set on failure.
bool ReadHeader(Decompressor& d, PictureSource& in) {
  if (setjmp(d.error.jump) != 0) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  d.access = d.info.mem->access_virt_barray;
  d.info.mem->access_virt_barray = AccessBlocks;
  d.info.mem->max_memory_to_use = static_cast<long>(LibraryMemoryLimit());
  d.progress.mgr.progress_monitor = CountScans;
  d.info.progress = &d.progress.mgr;
  if (in.Size() == 0) ERREXIT(&d.info, JERR_INPUT_EMPTY);
  d.source.in = &in;
  d.source.mgr.init_source = InitSource;
  d.source.mgr.fill_input_buffer = FillInputBuffer;
  d.source.mgr.skip_input_data = SkipInputData;
  d.source.mgr.resync_to_restart = jpeg_resync_to_restart;
  d.source.mgr.term_source = TermSource;
  d.info.src = &d.source.mgr;
  jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&d.info, TRUE);
  return true;
}

// Decodes every row into `canvas`, turned; `row` holds one decoded row.
bool ReadPixels(Decompressor& d, RgbaCanvas& canvas, std::uint8_t* row, const Turn& turn) {
  if (setjmp(d.error.jump) != 0) return false;
  jpeg_start_decompress(&d.info);
  while (d.info.output_scanline < d.info.output_height) {
    const auto y = static_cast<std::int32_t>(d.info.output_scanline);
    JSAMPROW target = turn.orientation == 1 ? canvas.Row(y) : row;
    jpeg_read_scanlines(&d.info, &target, 1);
    if (turn.orientation == 1) continue;
    for (std::int32_t x = 0; x < turn.w; ++x) {
      std::int32_t ox = 0, oy = 0;
      turn.Place(x, y, ox, oy);
      const std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
      if (canvas.TakesWords())
        canvas.WordRow(oy)[ox] = canvas.Word(px);
      else
        std::memcpy(canvas.Row(oy) + static_cast<std::size_t>(ox) * 4, px, 4);
    }
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

int Orientation(const jpeg_decompress_struct& info) {
  static const char kExif[] = "Exif\0\0";
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, kExif, 6) != 0) continue;
    ExifData* exif = exif_data_new_from_data(m->data, m->data_length);
    if (exif == nullptr) return 1;
    int orientation = 1;
    if (ExifEntry* e = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        e != nullptr && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->size >= 2)
      orientation = exif_get_short(e->data, exif_data_get_byte_order(exif));
    exif_data_unref(exif);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
  }
  return 1;
}

}  // namespace

Decoded DecodeJPEG(PictureSource& in, const DecodeFor& wanted) {
  Decompressor d;
  d.info.err = jpeg_std_error(&d.error.mgr);
  d.error.mgr.error_exit = ErrorExit;
  d.error.mgr.emit_message = EmitMessage;
  if (!ReadHeader(d, in)) RefuseDecoding("JPEG", d.error.message);
  // A Huffman decoder warns when its data ends early; an arithmetic one
  // makes the rest up, from a scan whose data is gone as well.
  if (d.info.arith_code && !EveryScanHasCodedData(in)) RefuseDecoding("JPEG", "a scan holds no coded data");
  if (d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK)
    RefuseDecoding("JPEG", "CMYK pictures are not supported");
  const Turn turn{Orientation(d.info), static_cast<std::int32_t>(d.info.image_width),
                  static_cast<std::int32_t>(d.info.image_height)};
  CheckDecodedSize(d.info.image_width, d.info.image_height);
  d.info.out_color_space = JCS_EXT_RGBA;
  const bool sideways = turn.orientation >= 5;
  // A picture turned as it is decoded places its pixels out of row order.
  Decoded out{turn.orientation == 1 ? RgbaCanvas::InRowOrder(turn.w, turn.h, Alpha::kOpaque, wanted)
                                    : RgbaCanvas::AnyOrder(sideways ? turn.h : turn.w, sideways ? turn.w : turn.h,
                                                           Alpha::kOpaque, wanted),
              Alpha::kOpaque};
  std::vector<std::uint8_t> row(turn.orientation == 1 ? 0 : static_cast<std::size_t>(turn.w) * 4);
  if (!ReadPixels(d, out.canvas, row.data(), turn)) RefuseDecoding("JPEG", d.error.message);
  return out;
}

}  // namespace conversion::codecs
