// tavrosrc: the 518QX camera as a live GStreamer source. The camera is opened when the element
// starts (and set up from its properties), its frame rate measured, and live video runs in the
// colour mode that caps negotiation chose; stopping the element releases the camera.
//
// Threads: properties are set and read on application threads, the camera is driven on the
// streaming thread (start, caps, create, stop); the object lock guards the settings and the
// statistics; flushing is an atomic that unlock() sets while create() waits.
#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstring>

#include "camera_feed.h"

namespace {

GST_DEBUG_CATEGORY_STATIC(tavrosrc_debug);
#define GST_CAT_DEFAULT tavrosrc_debug

// How often create() looks whether it is asked to stop while it waits for a frame.
constexpr int kFramePollMs = 50;
// A frame that comes this much later than one frame time after the previous counts as late.
constexpr double kLateFactor = 1.5;
constexpr int kRateDenominator = 100;

// The colour modes that GStreamer has a format for (the 48-bit mode has none), in the order
// negotiation prefers them. The 16-bit modes carry 10 significant bits, which the element moves
// to the top of each word, as a 16-bit format means.
struct ColourMode {
  int32_t bitsPerPixel;
  GstVideoFormat format;
};
constexpr ColourMode kModes[] = {
    {24, GST_VIDEO_FORMAT_BGR},       {32, GST_VIDEO_FORMAT_BGRx},      {8, GST_VIDEO_FORMAT_GRAY8},
    {16, GST_VIDEO_FORMAT_GRAY16_LE}, {64, GST_VIDEO_FORMAT_BGRA64_LE},
};

// Filter values as properties: name, library identifier, accepted range and initial value.
struct FilterProperty {
  const char* name;
  int32_t id;
  int32_t min, max, initial;
};
// The position in this table fixes the property id, while the camera is addressed by the id field,
// which has gaps. The initial value is what the property reads as until it is set; it is not sent
// to the camera.
constexpr FilterProperty kFilters[] = {
    {"brightness", 1, -255, 255, 0},
    {"contrast", 2, -127, 127, 0},
    {"hue", 3, -360, 360, 0},
    {"saturation", 4, -255, 255, 0},
    {"sharpness", 5, 0, 30, 0},
    {"bayer-gain-red", 7, 0, 400, 100},
    {"bayer-gain-green", 8, 0, 400, 100},
    {"bayer-gain-blue", 9, 0, 400, 100},
    {"bayer-gain-auto", 10, 0, 1, 0},
    {"gamma", 11, 0, 200, 100},
    {"bayer-mode", 12, 0, 3, 3},
    {"gray-mode", 19, 0, 2, 0},
    {"gray-gain-r", 20, 0, 255, 128},
    {"gray-gain-g1", 21, 0, 255, 128},
    {"gray-gain-g2", 22, 0, 255, 128},
    {"gray-gain-b", 23, 0, 255, 128},
    {"gray-offset-r", 24, -255, 255, 0},
    {"gray-offset-g1", 25, -255, 255, 0},
    {"gray-offset-g2", 26, -255, 255, 0},
    {"gray-offset-b", 27, -255, 255, 0},
    {"gray-gain-auto", 28, 0, 1, 0},
};
constexpr int kFilterCount = sizeof kFilters / sizeof kFilters[0];

}  // namespace

// GObject allocates this as plain zeroed memory and runs no C++ constructors. That is why
// gst_tavro_src_init builds settings in place and why feed and flushing are pointers. The parent
// must stay the first member, since the casts between the types rely on a shared address.
struct GstTavroSrc {
  GstPushSrc parent;
  // Under the object lock.
  FeedSettings settings;
  int32_t colourMode;  // 0: negotiated
  int32_t filterValues[kFilterCount];
  // Tells a value the application set from an untouched one, even when both equal the initial
  // value.
  bool filterSet[kFilterCount];
  guint64 delivered, lost, late;
  // The streaming thread's own.
  CameraFeed* feed;
  GstVideoInfo info;
  // Measured by Start(), which fails unless it is above zero; Query() and Create() divide by it.
  double rate;
  // NONE until the first frame after a start, which therefore cannot count as late.
  GstClockTime lastArrival;
  std::atomic<bool>* flushing;
};

struct GstTavroSrcClass {
  GstPushSrcClass parent_class;
};

// Also defines gst_tavro_src_parent_class, through which the overrides below reach the base class,
// and expects the functions gst_tavro_src_class_init and gst_tavro_src_init.
G_DEFINE_TYPE(GstTavroSrc, gst_tavro_src, GST_TYPE_PUSH_SRC)

namespace {

GstTavroSrc* Self(gpointer object) { return reinterpret_cast<GstTavroSrc*>(object); }

// The element's own integer properties: name, description, range, initial value and the setting
// they hold. Property ids: these from 1, then the statistics, then the filter values.
struct SettingProperty {
  const char* name;
  const char* blurb;
  int32_t min, max, initial;
  // Gives the address of the field, so that reading and writing share one table. Callers hold the
  // object lock while they use the pointer.
  int32_t* (*setting)(GstTavroSrc*);
};
const SettingProperty kSettings[] = {
    {"device", "Device number of the camera", 0, 31, 0,
     [](GstTavroSrc* s) { return &s->settings.device; }},
    {"color-mode", "Bits per pixel (8, 16, 24, 32 or 64); 0: the one caps negotiation picks", 0, 64,
     0, [](GstTavroSrc* s) { return &s->colourMode; }},
    {"window-x", "Left edge of the capture window on the sensor", 0, 1599, 0,
     [](GstTavroSrc* s) { return &s->settings.windowX; }},
    {"window-y", "Top edge of the capture window on the sensor", 0, 1199, 0,
     [](GstTavroSrc* s) { return &s->settings.windowY; }},
    {"window-width", "Width of the capture window; 0: the camera's stored window", 0, 1600, 0,
     [](GstTavroSrc* s) { return &s->settings.windowWidth; }},
    {"window-height", "Height of the capture window", 0, 1200, 0,
     [](GstTavroSrc* s) { return &s->settings.windowHeight; }},
    {"exposure-us", "Exposure time in microseconds; 0: the camera's stored exposure", 0, 66719, 0,
     [](GstTavroSrc* s) { return &s->settings.exposureUs; }},
    {"gain", "Sensor global gain; -1: the camera's stored gain", -1, 1023, -1,
     [](GstTavroSrc* s) { return &s->settings.gain; }},
};
constexpr guint kSettingCount = sizeof kSettings / sizeof kSettings[0];
// With 8 settings and 21 filter values the ids are 1 to 8 for the settings, 9 for the statistics
// and 10 to 30 for the filters. GObject reserves id 0.
constexpr guint kPropStats = kSettingCount + 1;
constexpr guint kPropFirstFilter = kPropStats + 1;

bool IsFilter(guint id) { return id >= kPropFirstFilter && id < kPropFirstFilter + kFilterCount; }

// Raw video caps with a list of formats: the whole table for 0, otherwise the one matching entry.
// A mode outside the table, such as 48, leaves the list empty. The caller owns the result.
GstCaps* FormatCaps(int32_t onlyMode) {
  GValue formats = G_VALUE_INIT;
  g_value_init(&formats, GST_TYPE_LIST);
  for (const ColourMode& mode : kModes) {
    if (onlyMode != 0 && mode.bitsPerPixel != onlyMode) continue;
    GValue format = G_VALUE_INIT;
    g_value_init(&format, G_TYPE_STRING);
    g_value_set_string(&format, gst_video_format_to_string(mode.format));
    // The list takes over the value, so format must not be unset here.
    gst_value_list_append_and_take_value(&formats, &format);
  }
  GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
  gst_caps_set_value(caps, "format", &formats);
  // The caps hold their own copy of the list, so the local one is released.
  g_value_unset(&formats);
  return caps;
}

// The widest range the element can offer, used for the pad template and by GetCaps() while no
// camera is open.
GstCaps* TemplateCaps() {
  GstCaps* caps = FormatCaps(0);
  gst_caps_set_simple(caps, "width", GST_TYPE_INT_RANGE, 1, 1600, "height", GST_TYPE_INT_RANGE, 1,
                      1200, "framerate", GST_TYPE_FRACTION_RANGE, 0, 1, G_MAXINT, 1, nullptr);
  return caps;
}

int32_t BitsOfFormat(GstVideoFormat format) {
  for (const ColourMode& mode : kModes) {
    if (mode.format == format) return mode.bitsPerPixel;
  }
  // No colour mode matches; SetCaps() refuses such a format.
  return 0;
}

// The 16-bit modes' 10 significant bits to the top of each word; the 64-bit mode's fourth word
// made opaque alpha.
void WidenSamples(const GstVideoInfo& info, uint8_t* data) {
  // The other formats have 8-bit samples and pass unchanged.
  const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
  if (format != GST_VIDEO_FORMAT_GRAY16_LE && format != GST_VIDEO_FORMAT_BGRA64_LE) return;
  // 16-bit words in a row: one a pixel for grey, four for blue, green, red and alpha. Padding at
  // the row's end is left out and stepped over by the stride.
  const int words = GST_VIDEO_INFO_WIDTH(&info) * (format == GST_VIDEO_FORMAT_GRAY16_LE ? 1 : 4);
  for (int y = 0; y < GST_VIDEO_INFO_HEIGHT(&info); ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(data + y * GST_VIDEO_INFO_PLANE_STRIDE(&info, 0));
    // The full 10-bit value 1023 becomes 65472, and 512 becomes 32768.
    for (int i = 0; i < words; ++i) row[i] = uint16_t(row[i] << 6);
    if (format == GST_VIDEO_FORMAT_BGRA64_LE) {
      for (int i = 3; i < words; i += 4) row[i] = 0xFFFF;
    }
  }
}

gboolean Start(GstBaseSrc* base) {
  GstTavroSrc* self = Self(base);
  GST_OBJECT_LOCK(self);
  // Works on a copy, so that the lock is not held while the camera opens and its rate is measured,
  // which can take seconds. Only filter values that were set go into the copy; the map in the
  // element itself stays empty.
  FeedSettings settings = self->settings;
  for (int i = 0; i < kFilterCount; ++i) {
    if (self->filterSet[i]) settings.filters[kFilters[i].id] = self->filterValues[i];
  }
  self->delivered = self->lost = self->late = 0;
  GST_OBJECT_UNLOCK(self);
  self->lastArrival = GST_CLOCK_TIME_NONE;
  if (!self->feed->Open(settings)) {
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Cannot open the camera"),
                      ("%s", self->feed->Failure().c_str()));
    return FALSE;
  }
  self->rate = self->feed->MeasureRate();
  // A zero rate must not get past this point, since later code divides by it. The camera is
  // released again because the element does not start.
  if (self->rate <= 0) {
    GST_ELEMENT_ERROR(self, RESOURCE, READ, ("The camera delivers no frames"),
                      ("%s", self->feed->Failure().c_str()));
    self->feed->Close();
    return FALSE;
  }
  GST_INFO_OBJECT(self, "camera open, %d x %d at %.2f frames/s", self->feed->Width(),
                  self->feed->Height(), self->rate);
  return TRUE;
}

gboolean Stop(GstBaseSrc* base) {
  Self(base)->feed->Close();
  return TRUE;
}

GstCaps* GetCaps(GstBaseSrc* base, GstCaps* filter) {
  GstTavroSrc* self = Self(base);
  GstCaps* caps;
  // Before the camera is open its size and rate are unknown, so the template's ranges are
  // answered. Afterwards size and rate are fixed and just the format is left to negotiate, unless
  // color-mode fixes that too.
  if (!self->feed->IsOpen()) {
    caps = TemplateCaps();
  } else {
    GST_OBJECT_LOCK(self);
    caps = FormatCaps(self->colourMode);
    GST_OBJECT_UNLOCK(self);
    // The measured rate to a hundredth of a frame per second.
    int numerator = int(self->rate * kRateDenominator + 0.5), denominator = kRateDenominator;
    // Reduces the fraction: 12.5 frames per second is 1250/100, the common divisor is 50, and 25/2
    // is announced.
    const int common = gst_util_greatest_common_divisor(numerator, denominator);
    numerator /= common;
    denominator /= common;
    gst_caps_set_simple(caps, "width", G_TYPE_INT, self->feed->Width(), "height", G_TYPE_INT,
                        self->feed->Height(), "framerate", GST_TYPE_FRACTION, numerator,
                        denominator, nullptr);
  }
  if (filter) {
    // The filter comes first so that its order of preference is kept. The intersection is a new
    // object, so the element's own caps are released; the filter remains the caller's.
    GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(caps);
    caps = both;
  }
  return caps;
}

// Of the formats downstream accepts, the first in the element's order (colour first), however
// downstream ordered them.
GstCaps* Fixate(GstBaseSrc* base, GstCaps* caps) {
  // If downstream lists GRAY8 before BGR, BGR still wins because it comes first in the table. This
  // function owns the caps it receives: they are released once a narrower set replaces them, and
  // pass on unchanged if no format matches.
  for (const ColourMode& mode : kModes) {
    GstCaps* format = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                                          gst_video_format_to_string(mode.format), nullptr);
    GstCaps* chosen = gst_caps_intersect_full(caps, format, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(format);
    if (!gst_caps_is_empty(chosen)) {
      gst_caps_unref(caps);
      caps = chosen;
      break;
    }
    gst_caps_unref(chosen);
  }
  // The base class settles whatever is still open and takes over the caps.
  return GST_BASE_SRC_CLASS(gst_tavro_src_parent_class)->fixate(base, caps);
}

gboolean SetCaps(GstBaseSrc* base, GstCaps* caps) {
  GstTavroSrc* self = Self(base);
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, caps)) return FALSE;
  const int32_t bits = BitsOfFormat(GST_VIDEO_INFO_FORMAT(&info));
  if (bits == 0) return FALSE;
  // The feed stops running video before it starts again, so caps may also change while the element
  // plays.
  if (!self->feed->Start(bits)) {
    GST_ELEMENT_ERROR(self, RESOURCE, SETTINGS, ("Cannot start the camera"),
                      ("%s", self->feed->Failure().c_str()));
    return FALSE;
  }
  // Stored only after the camera runs in the matching mode, because Create() sizes its buffers and
  // widens samples by it.
  self->info = info;
  GST_INFO_OBJECT(self, "live video in %s", gst_video_format_to_string(info.finfo->format));
  return TRUE;
}

gboolean Query(GstBaseSrc* base, GstQuery* query) {
  GstTavroSrc* self = Self(base);
  if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY && self->feed->IsOpen() && self->rate > 0) {
    // A frame is pushed once it is complete: one frame time after its exposure began.
    const GstClockTime frame = GstClockTime(GST_SECOND / self->rate);
    // The shortest and the longest latency are the same, 40 ms at 25 frames per second. Other
    // queries, and this one while no camera is open, go to the base class.
    gst_query_set_latency(query, TRUE, frame, frame);
    return TRUE;
  }
  return GST_BASE_SRC_CLASS(gst_tavro_src_parent_class)->query(base, query);
}

// Called from another thread to get Create() out of its wait. The flag is looked at between waits
// of at most kFramePollMs, so the reaction takes about 50 ms.
gboolean Unlock(GstBaseSrc* base) {
  *Self(base)->flushing = true;
  return TRUE;
}

// Without this reset the next Create() would skip its wait and report flushing at once.
gboolean UnlockStop(GstBaseSrc* base) {
  *Self(base)->flushing = false;
  return TRUE;
}

// The running time of the pipeline now, or NONE without a clock.
GstClockTime RunningTimeNow(GstTavroSrc* self) {
  // The clock comes with a reference of its own, which is dropped after the reading.
  GstClock* clock = gst_element_get_clock(GST_ELEMENT(self));
  if (!clock) return GST_CLOCK_TIME_NONE;
  const GstClockTime now = gst_clock_get_time(clock);
  gst_object_unref(clock);
  const GstClockTime base = gst_element_get_base_time(GST_ELEMENT(self));
  // The times are unsigned, so a clock still before the base time gives 0 instead of wrapping
  // round to a huge value.
  return now > base ? now - base : 0;
}

GstFlowReturn Create(GstPushSrc* push, GstBuffer** out) {
  GstTavroSrc* self = Self(push);
  // Live video runs only once SetCaps() has started it, so the format in info is valid beyond this
  // line.
  if (!self->feed->Running()) return GST_FLOW_NOT_NEGOTIATED;
  // The default layout of these formats rounds rows up to 4 bytes, as the camera does, so a frame
  // can be copied in whole. A BGR row of 101 pixels takes 304 bytes in both.
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&self->info), nullptr);
  GstMapInfo map;
  gst_buffer_map(buffer, &map, GST_MAP_WRITE);
  CameraFeed::Wait wait = CameraFeed::Wait::kTimeout;
  uint64_t missed = 0;
  // A timeout just polls again into the same mapped buffer. The loop ends with a frame, a camera
  // problem or a request to flush.
  while (wait == CameraFeed::Wait::kTimeout && !*self->flushing) {
    wait = self->feed->NextFrame(map.data, int32_t(map.size), kFramePollMs, &missed);
  }
  // The samples are changed in place, so this must happen before the buffer is unmapped.
  if (wait == CameraFeed::Wait::kFrame) WidenSamples(self->info, map.data);
  gst_buffer_unmap(buffer, &map);
  if (wait != CameraFeed::Wait::kFrame) {
    gst_buffer_unref(buffer);
    // A timeout can leave the loop only when flushing was set, so this is an orderly stop and no
    // error is posted.
    if (wait == CameraFeed::Wait::kTimeout) return GST_FLOW_FLUSHING;
    GST_ELEMENT_ERROR(self, RESOURCE, READ, ("The camera stopped"),
                      ("%s", self->feed->Failure().c_str()));
    return GST_FLOW_ERROR;
  }
  const GstClockTime arrival = RunningTimeNow(self);
  // The measured frame time serves as the yardstick for lateness, as the correction of the time
  // stamp and as the buffer's duration.
  const GstClockTime frame = GstClockTime(GST_SECOND / self->rate);
  // Missed frames widen the allowance. At 25 frames per second a frame is late after more than 60
  // ms, or after more than 120 ms when one was missed in between.
  const bool late =
      GST_CLOCK_TIME_IS_VALID(arrival) && GST_CLOCK_TIME_IS_VALID(self->lastArrival) &&
      double(arrival - self->lastArrival) > kLateFactor * double(frame) * (missed + 1);
  self->lastArrival = arrival;
  GST_OBJECT_LOCK(self);
  self->lost += missed;
  self->late += late ? 1 : 0;
  // Numbers the frame among all those announced, with the lost ones counted in. After 10 delivered
  // and 2 lost, including those just missed, this frame gets 12; the first one gets 0 if none was
  // lost. It must be set before delivered goes up.
  GST_BUFFER_OFFSET(buffer) = self->delivered + self->lost;
  ++self->delivered;
  GST_OBJECT_UNLOCK(self);
  // Stamped with the pipeline's running time at which the frame was complete, less the frame
  // time it took to arrive.
  GST_BUFFER_PTS(buffer) =
      GST_CLOCK_TIME_IS_VALID(arrival) ? (arrival > frame ? arrival - frame : 0) : arrival;
  GST_BUFFER_DURATION(buffer) = frame;
  // Tells downstream elements that the stream has a gap before this buffer.
  if (missed) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
  *out = buffer;
  return GST_FLOW_OK;
}

GstStructure* Stats(GstTavroSrc* self) {
  // The three counters are read under one lock, so they belong to the same moment. The caller owns
  // the structure.
  GST_OBJECT_LOCK(self);
  GstStructure* stats = gst_structure_new("application/x-tavrosrc-stats", "delivered",
                                          G_TYPE_UINT64, self->delivered, "lost", G_TYPE_UINT64,
                                          self->lost, "late", G_TYPE_UINT64, self->late, nullptr);
  GST_OBJECT_UNLOCK(self);
  return stats;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  GstTavroSrc* self = Self(object);
  GST_OBJECT_LOCK(self);
  // Values are only stored here. The camera gets them at the next Start(), except the colour mode,
  // which takes effect through the caps that GetCaps() offers.
  if (id >= 1 && id <= kSettingCount) {
    *kSettings[id - 1].setting(self) = g_value_get_int(value);
  } else if (IsFilter(id)) {
    self->filterValues[id - kPropFirstFilter] = g_value_get_int(value);
    // Set even when the value equals the initial one, so that it replaces the camera's stored
    // value.
    self->filterSet[id - kPropFirstFilter] = true;
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
  GST_OBJECT_UNLOCK(self);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  GstTavroSrc* self = Self(object);
  // Handled before the lock is taken, because Stats() takes it itself and the object lock is not
  // recursive. The value takes over the new structure without a copy.
  if (id == kPropStats) {
    g_value_take_boxed(value, Stats(self));
    return;
  }
  GST_OBJECT_LOCK(self);
  if (id >= 1 && id <= kSettingCount)
    g_value_set_int(value, *kSettings[id - 1].setting(self));
  else if (IsFilter(id))
    g_value_set_int(value, self->filterValues[id - kPropFirstFilter]);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  GST_OBJECT_UNLOCK(self);
}

void Finalize(GObject* object) {
  GstTavroSrc* self = Self(object);
  // The feed's destructor stops live video and releases the camera if it is still open.
  delete self->feed;
  delete self->flushing;
  // Built by placement new, so it is destroyed by hand; its memory belongs to GObject. The
  // parent's finalize runs last, after the element's own parts are gone.
  self->settings.~FeedSettings();
  G_OBJECT_CLASS(gst_tavro_src_parent_class)->finalize(object);
}

void InstallInt(GObjectClass* klass, guint id, const char* name, const char* blurb, int min,
                int max, int initial) {
  // GObject keeps the pointers to name and description without copying them, so both must last as
  // long as the program; here they are string literals. The last flag marks the property as
  // changeable up to the READY state, which fits settings that are read when the element starts.
  g_object_class_install_property(
      klass, id,
      g_param_spec_int(
          name, name, blurb, min, max, initial,
          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY)));
}

}  // namespace

static void gst_tavro_src_class_init(GstTavroSrcClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  object->finalize = Finalize;
  // The id is the table index plus one, which SetProperty() and GetProperty() undo.
  for (guint i = 0; i < kSettingCount; ++i) {
    const SettingProperty& setting = kSettings[i];
    InstallInt(object, i + 1, setting.name, setting.blurb, setting.min, setting.max,
               setting.initial);
  }
  // Read-only: there is no write flag, and SetProperty() has no branch for this id.
  g_object_class_install_property(
      object, kPropStats,
      g_param_spec_boxed("stats", "Statistics",
                         "Frames delivered, lost (announced but never read) and late (more than "
                         "1.5 frame times after the one before)",
                         GST_TYPE_STRUCTURE,
                         GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  for (int i = 0; i < kFilterCount; ++i) {
    InstallInt(object, kPropFirstFilter + i, kFilters[i].name,
               "Filter value of the camera's image processing; the camera's stored value unless "
               "set",
               kFilters[i].min, kFilters[i].max, kFilters[i].initial);
  }

  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element, "518QX camera source", "Source/Video",
                                        "Live video of a 518QX camera",
                                        "Tavro 518QX camera library");
  GstCaps* caps = TemplateCaps();
  gst_element_class_add_pad_template(
      element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  // The template holds its own reference to the caps.
  gst_caps_unref(caps);

  // The base class calls these in the order start, negotiation through get_caps, fixate and
  // set_caps, then create for each buffer. To end, it calls unlock so that a waiting create
  // returns, and then stop.
  GstBaseSrcClass* base = GST_BASE_SRC_CLASS(klass);
  base->start = Start;
  base->stop = Stop;
  base->get_caps = GetCaps;
  base->set_caps = SetCaps;
  base->fixate = Fixate;
  base->query = Query;
  base->unlock = Unlock;
  base->unlock_stop = UnlockStop;
  GST_PUSH_SRC_CLASS(klass)->create = Create;
}

static void gst_tavro_src_init(GstTavroSrc* self) {
  // Runs the constructor in memory that GObject has already allocated; assigning to the
  // unconstructed map inside would be undefined.
  new (&self->settings) FeedSettings();
  self->colourMode = 0;
  for (int i = 0; i < kFilterCount; ++i) {
    self->filterValues[i] = kFilters[i].initial;
    self->filterSet[i] = false;
  }
  self->delivered = self->lost = self->late = 0;
  self->feed = new CameraFeed();
  // On the heap because the instance struct gets no constructor call; Finalize() deletes it.
  self->flushing = new std::atomic<bool>(false);
  self->rate = 0;
  self->lastArrival = GST_CLOCK_TIME_NONE;
  gst_video_info_init(&self->info);
  // A live source produces no data while paused, and its latency counts in the pipeline.
  gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
  // Segments are in time, matching the running-time stamps that Create() puts on buffers.
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

static gboolean PluginInit(GstPlugin* plugin) {
  GST_DEBUG_CATEGORY_INIT(tavrosrc_debug, "tavrosrc", 0, "518QX camera source");
  // With rank NONE automatic element selection passes it over, so a pipeline has to name it.
  return gst_element_register(plugin, "tavrosrc", GST_RANK_NONE, gst_tavro_src_get_type());
}

// GST_PLUGIN_DEFINE uses this macro as the source package name, so it must be defined before that
// line.
#define PACKAGE "tavro"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tavro, "518QX camera source", PluginInit,
                  TAVRO_VERSION, "LGPL", "tavro", "https://localhost/tavro")
