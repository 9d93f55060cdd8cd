#include "platform/gdi/pixel_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv {
namespace {

// One axis of a stretch. Destination element k (0 .. destCount - 1, in traversal order) lies at
// Dest(k) and samples the source element at Source(k), the nearest to its centre.
struct Axis {
  int64_t destFirst, destStep, destCount;
  int64_t sourceFirst, sourceStep, sourceCount;

  int64_t Dest(int64_t k) const { return destFirst + destStep * k; }
  int64_t Sample(int64_t k) const { return (2 * k + 1) * sourceCount / (2 * destCount); }
  int64_t Source(int64_t k) const { return sourceFirst + sourceStep * Sample(k); }
};

Axis MakeAxis(int destOrigin, int destExtent, int sourceOrigin, int sourceExtent) {
  // A negative extent covers origin - 1 down to origin + extent.
  const auto first = [](int origin, int extent) { return int64_t{origin} - (extent < 0 ? 1 : 0); };
  return Axis{first(destOrigin, destExtent), destExtent < 0 ? -1 : 1,
              std::abs(int64_t{destExtent}), first(sourceOrigin, sourceExtent),
              sourceExtent < 0 ? -1 : 1,     std::abs(int64_t{sourceExtent})};
}

// First k in [lo, hi) whose sample is at least value (Sample never decreases), else hi.
int64_t FirstSampleAtLeast(const Axis& axis, int64_t lo, int64_t hi, int64_t value) {
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (axis.Sample(mid) >= value) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The elements [*begin, *end) that land inside the destination and sample inside the source.
// Both conditions hold on one contiguous run because both positions move monotonically.
void ClipAxis(const Axis& axis, int destSize, int sourceSize, int64_t* begin, int64_t* end) {
  int64_t lo = 0, hi = axis.destCount;
  if (axis.destStep > 0) {
    lo = std::max(lo, -axis.destFirst);
    hi = std::min(hi, destSize - axis.destFirst);
  } else {
    lo = std::max(lo, axis.destFirst - destSize + 1);
    hi = std::min(hi, axis.destFirst + 1);
  }
  // The source position must lie in [0, sourceSize): a range of samples.
  const int64_t sampleLo =
      axis.sourceStep > 0 ? -axis.sourceFirst : axis.sourceFirst - sourceSize + 1;
  const int64_t sampleHi =
      axis.sourceStep > 0 ? sourceSize - 1 - axis.sourceFirst : axis.sourceFirst;
  if (lo >= hi || sampleLo > sampleHi) {
    *begin = *end = 0;
    return;
  }
  *begin = FirstSampleAtLeast(axis, lo, hi, sampleLo);
  *end = FirstSampleAtLeast(axis, *begin, hi, sampleHi + 1);
}

struct CopyIndex {
  void operator()(uint8_t* d, const uint8_t* s) const { d[0] = s[0]; }
};
struct CopyBgr {
  void operator()(uint8_t* d, const uint8_t* s) const {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
};
struct LookUpBgr {
  const RgbQuad* table;
  void operator()(uint8_t* d, const uint8_t* s) const {
    const RgbQuad& q = table[s[0]];
    d[0] = q.rgbBlue;
    d[1] = q.rgbGreen;
    d[2] = q.rgbRed;
  }
};

// The clipped copy of one blit: which rows and columns, and where the columns come from.
struct CopyPlan {
  const PixelPlane& dest;
  const PixelPlane& source;
  Axis columns, rows;
  int64_t colBegin, colEnd, rowBegin, rowEnd;
  const int32_t* sourceOffsets;  // byte offset in a source row of each copied column

  int DestBytes() const { return dest.bitCount / 8; }
  int SourceBytes() const { return source.bitCount / 8; }
  // Straight rows of equal pixels: each row is one block copy.
  bool RowsAreBlocks() const {
    return columns.destStep > 0 && columns.sourceStep > 0 &&
           columns.destCount == columns.sourceCount && dest.bitCount == source.bitCount;
  }
};

template <typename PutPixel>
void CopyRows(const CopyPlan& plan, PutPixel put) {
  const int destBytes = plan.DestBytes();
  const int64_t count = plan.colEnd - plan.colBegin;
  const intptr_t destFirst = plan.columns.Dest(plan.colBegin) * destBytes;
  const intptr_t destStep = plan.columns.destStep * destBytes;
  for (int64_t k = plan.rowBegin; k < plan.rowEnd; ++k) {
    uint8_t* d = plan.dest.Row(static_cast<int>(plan.rows.Dest(k))) + destFirst;
    const uint8_t* s = plan.source.Row(static_cast<int>(plan.rows.Source(k)));
    for (int64_t i = 0; i < count; ++i, d += destStep) put(d, s + plan.sourceOffsets[i]);
  }
}

void CopyBlocks(const CopyPlan& plan) {
  const int bytes = plan.DestBytes();
  const size_t length = static_cast<size_t>(plan.colEnd - plan.colBegin) * bytes;
  const intptr_t destFirst = plan.columns.Dest(plan.colBegin) * bytes;
  const intptr_t sourceFirst = plan.columns.Source(plan.colBegin) * bytes;
  for (int64_t k = plan.rowBegin; k < plan.rowEnd; ++k) {
    std::memcpy(plan.dest.Row(static_cast<int>(plan.rows.Dest(k))) + destFirst,
                plan.source.Row(static_cast<int>(plan.rows.Source(k))) + sourceFirst, length);
  }
}

}  // namespace

bool CanCopyPixels(const PixelPlane& dest, const PixelPlane& source) {
  const bool sourceOk = source.bitCount == 8 || source.bitCount == 24 || source.bitCount == 32;
  const bool destOk = dest.bitCount == 24 || (dest.bitCount == 8 && source.bitCount == 8);
  return sourceOk && destOk && (source.bitCount != 8 || source.colors);
}

void StretchPixels(const PixelPlane& dest, const BlitArea& destArea, const PixelPlane& source,
                   const BlitArea& sourceArea) {
  if (destArea.width == 0 || destArea.height == 0 || sourceArea.width == 0 ||
      sourceArea.height == 0) {
    return;
  }
  const Axis columns = MakeAxis(destArea.x, destArea.width, sourceArea.x, sourceArea.width);
  const Axis rows = MakeAxis(destArea.y, destArea.height, sourceArea.y, sourceArea.height);
  int64_t colBegin, colEnd, rowBegin, rowEnd;
  ClipAxis(columns, dest.width, source.width, &colBegin, &colEnd);
  ClipAxis(rows, dest.height, source.height, &rowBegin, &rowEnd);
  if (colBegin >= colEnd || rowBegin >= rowEnd) return;

  // Kept per thread so that drawing a frame allocates nothing once the widest row was seen.
  thread_local std::vector<int32_t> sourceOffsets;
  sourceOffsets.resize(static_cast<size_t>(colEnd - colBegin));
  const int sourceBytes = source.bitCount / 8;
  for (int64_t k = colBegin; k < colEnd; ++k) {
    sourceOffsets[k - colBegin] = static_cast<int32_t>(columns.Source(k) * sourceBytes);
  }
  const CopyPlan plan{
      dest, source, columns, rows, colBegin, colEnd, rowBegin, rowEnd, sourceOffsets.data()};

  if (plan.RowsAreBlocks()) {
    CopyBlocks(plan);
  } else if (dest.bitCount == 8) {
    CopyRows(plan, CopyIndex{});
  } else if (source.bitCount == 8) {
    CopyRows(plan, LookUpBgr{source.colors});
  } else {
    CopyRows(plan, CopyBgr{});
  }
}

}  // namespace tv
