#pragma once

namespace kestor {

// The version of the code that turns a photo into its album images. A run
// that finds images made by another version makes them again, so raise it
// whenever a change makes the written pixels or bytes differ (scaling,
// turning, colour conversion, watermark, encoder settings).

constexpr int kImageCodeVersion = 1;

} // namespace kestor
