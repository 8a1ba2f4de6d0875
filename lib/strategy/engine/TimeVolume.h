#pragma once
// One slot of a symbol's volume profile: the average bar volume at one time of day over the
// previous trade days, placed on the current trade date. The slots of a symbol, keyed and
// ordered by their time, make its VolumeProfile.
#include <cstdint>
#include <map>
#include <string>

namespace ryn {

struct TimeVolume {
    int64_t timeStop = 0;     // slot time in ms: the bar's time of day on the current trade date
    double volume = 0;        // average bar volume: totalVolume / count
    double totalVolume = 0;   // sum of the bar volumes of the slot over the days read
    int32_t count = 0;        // number of bars summed

    // Counts one more bar of the slot into the average.
    void addBar(double barVolume) {
        ++count;
        totalVolume += barVolume;
        volume = totalVolume / count;
    }
};

// Slot time in ms -> slot, earliest first.
using VolumeProfile = std::map<int64_t, TimeVolume>;
// Symbol -> its profile.
using VolumeProfiles = std::map<std::string, VolumeProfile>;

}  // namespace ryn
