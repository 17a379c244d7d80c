#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/time/DateTime.h"

// The client's clock: the offset between the server's clock and the device's, the
// server-corrected Unix time, conversions between Unix times and dates (device zone and the
// game's fixed UTC+8) and time texts. The network thread reads NowUtcTimeMS and writes
// PingDelay; everything else runs on the main thread.
class TimeManager {
  public:
    // Created on first use; the creation is guarded, so a socket thread may be the first caller.
    static TimeManager& Instance();
    // Back to a fresh instance: local epoch taken again, offset 0, skill area cleared (tests).
    static void reset();

    // 1970-01-01 00:00:00 without a time zone.
    static engine::DateTime BaseTime() { return engine::DateTime::unixEpoch(); }

    // value: the server's Unix time in seconds.
    void UpdateServerTime(std::uint32_t value);
    std::int64_t NowUtcTime() const;
    // Recomputes the local epoch at each call, so it follows a change of the device's zone.
    std::int64_t NowUtcTimeMS() const;
    engine::DateTime serverDate() const { return m_serverDate; }
    // As the platform reports it (-1 where it has no battery).
    float batteryLevel() const;
    std::int32_t GetCurrentTime() const { return static_cast<std::int32_t>(NowUtcTime()); }
    engine::DateTime GetCurrentDateTime() const { return FromUnixTime(GetCurrentTime()); }
    std::int32_t PassedTimeUntilNow(std::int64_t everTimeStamp) const {
        return static_cast<std::int32_t>(NowUtcTime() - everTimeStamp);
    }
    // Day of week (Sunday 0) of the game's logical day that starts at that hour.
    int getServerFactDayOfWeek(std::uint32_t gameLogicalDailyUpdateHour) const;

    // The date-time taken as the device's local wall clock.
    std::int64_t UNIX_TIMESTAMP(engine::DateTime dateTime) const;
    // Throws std::invalid_argument when timeStr does not match format.
    std::int64_t StrTimeToUnixTimesamp(std::string_view timeStr, std::string_view format) const;
    engine::DateTime FROM_UNIXMSTIME(std::int64_t unixMilliseconds) const;
    // The UTC+8 wall clock of a Unix time, and back.
    static engine::DateTime FromUnixTime(std::int64_t timeStanpt);
    static std::int64_t FromDataTime(engine::DateTime datetime);
    // "HH:mm" of today (or tomorrow) in UTC+8 as a Unix time; text without exactly one colon
    // gives now. Throws std::invalid_argument or std::out_of_range for a bad part.
    std::int32_t FromTimeString(std::string_view time) const;
    std::int32_t FromNextDayTimeString(std::string_view time) const;
    // Seconds until the next occurrence of a stamp's wall-clock moment (device clock, no
    // offset). Throws std::invalid_argument when the stamp does not parse.
    std::int32_t GetTimeDiff(std::string_view timeStamp) const;

    static std::string checkTimeNum(int time);
    static std::string TIMESLOT_To_FormatString(std::int64_t time, bool second, bool minute,
                                                bool hour, std::string_view str);
    static std::string TIME_To_FormatString(engine::DateTime dateTime, bool second, bool minute,
                                            bool hour, std::string_view str, bool day, bool mouth,
                                            bool year, bool millisecond, std::string_view split);
    std::string UNIX_To_FormatString(std::int64_t unix, bool second, bool minute, bool hour,
                                     std::string_view str, bool day, bool mouth, bool year,
                                     bool millisecond) const;
    std::string UNIXMS_To_FormatString(std::int64_t unix, bool second, bool minute, bool hour,
                                       std::string_view str, bool day, bool mouth, bool year,
                                       bool millisecond) const;
    // unix is in seconds, whatever the name says.
    std::string UNIXMS_To_FormatString_split(std::int64_t unix, std::string_view split, bool second,
                                             bool minute, bool hour, std::string_view str, bool day,
                                             bool mouth, bool year, bool millisecond) const;
    std::string NOW_TIMESTRING(bool second, bool minute, bool hour, std::string_view str, bool day,
                               bool mouth, bool year) const;
    static std::string FormatSecondToTime(int seconds);
    static std::string FormatSecondToTime(int seconds, bool showHour, bool showMin);

    // Debug shapes of skill areas as line segments in the horizontal plane at the centre's
    // height; angles in radians from +x toward +z. Each call also adds them to the engine's debug
    // lines of the frame in blue.
    struct Segment {
        engine::Vector3 from;
        engine::Vector3 to;
    };
    // The line shape of the last skill area: length 1, width the stored opening angle.
    std::vector<Segment> DrawSkillArea() const;
    static std::vector<Segment> DrawLine(engine::Vector3 center, float len, float dir, float width);
    static std::vector<Segment> DrawFan(engine::Vector3 center, float r, float dir, float deg);
    static std::vector<Segment> DrawCircle(float x, float y, float z, float r, float accuracy);

    // A stamp text (decimal seconds since the epoch) as ticks of 100 ns: the text with seven
    // zeros appended, read as a 64-bit integer. Throws std::invalid_argument when it does not
    // parse.
    static std::int64_t stampTicks(std::string_view stamp);

    // Half the last ping's round trip in milliseconds (written by the network thread).
    std::atomic<std::uint32_t> PingDelay{0};
    // PingDelay as scripts read and write it.
    std::uint32_t pingDelay() const { return PingDelay.load(); }
    void setPingDelay(std::uint32_t milliseconds) { PingDelay.store(milliseconds); }
    // The last skill area collected by the combat target search, for the debug view.
    engine::Vector3 skill_center;
    float skill_range = 0;
    float skill_angle = 0;
    float skill_dir = 0;
    std::int32_t skill_aoetype = 0;

  private:
    TimeManager();
    engine::DateTime localEpoch() const;
    std::int32_t timeOfDay(std::string_view time, int daysAhead) const;

    engine::DateTime m_serverDate;
    std::atomic<std::int64_t> m_UNIXStartTime{0};  // ticks of the local epoch
    std::atomic<std::int64_t> local_to_server_dur{0};
};
