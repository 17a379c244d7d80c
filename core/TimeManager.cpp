/*
 * Keeps the whole-second offset between server and device clocks and derives corrected Unix time,
 * calendar conversions and display texts from it. UpdateServerTime stores the offset; until it
 * runs the offset is 0 and NowUtcTime follows the device. Two zones are in use: conversions
 * through localEpoch follow the device's zone, while FromUnixTime, FromDataTime and timeOfDay use
 * fixed UTC+8, so their results must not be mixed. The text methods funnel into
 * TIME_To_FormatString, and the shape methods build segments that drawn also sends to the debug
 * view.
 */
#include "core/TimeManager.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/codec/Strings.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/DebugDraw.h"
#include "engine/time/DateTimePattern.h"
#include "engine/time/WallClock.h"

using engine::DateTime;
using engine::WallClock;

namespace {

constexpr std::int64_t Utc8Seconds = 8 * 3600;

// The shapes go to the engine's debug lines of this frame, in blue, as well as to the caller.
std::vector<TimeManager::Segment> drawn(std::vector<TimeManager::Segment> segments) {
    constexpr engine::Color kBlue{0, 0, 1, 1};
    for (const auto& [from, to] : segments)
        engine::DebugDraw::line(from.x, from.y, from.z, to.x, to.y, to.z, kBlue);
    return segments;
}

// A decimal integer with optional blanks around it and an optional sign.
template <typename T>
T parseInteger(std::string_view text) {
    std::string_view digits = engine::Strings::trim(text);
    // std::from_chars accepts a minus but no plus, so the plus is removed by hand. "+-5" then has
    // to be refused explicitly, or it would read as -5.
    bool plus = !digits.empty() && digits.front() == '+';
    if (plus) digits.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An overflowing number is reported through ec and trailing characters through end, so "12a"
    // throws instead of giving 12.
    if (digits.empty() || (plus && digits.front() == '-') || ec != std::errc{} ||
        end != digits.data() + digits.size()) {
        throw std::invalid_argument("not a decimal integer: \"" + std::string(text) + "\"");
    }
    return value;
}

// The point at distance r from center in direction a.
engine::Vector3 toward(engine::Vector3 center, float a, float r) {
    return {center.x + std::cos(a) * r, center.y, center.z + std::sin(a) * r};
}

// Integer division drops the fraction toward zero: 1.5 seconds gives 1 and -1.5 gives -1.
std::int64_t wholeSeconds(std::int64_t ticks) {
    return ticks / DateTime::TicksPerSecond;
}

}  // namespace

TimeManager::TimeManager() {
    m_UNIXStartTime = WallClock::localEpoch().ticks();
}

TimeManager& TimeManager::Instance() {
    // The instance lives until the program exits, and reset changes it in place, so references
    // handed out earlier stay valid.
    static TimeManager instance;
    return instance;
}

void TimeManager::reset() {
    TimeManager& t = Instance();
    t.m_serverDate = DateTime();
    t.m_UNIXStartTime = WallClock::localEpoch().ticks();
    t.local_to_server_dur = 0;
    t.PingDelay = 0;
    t.skill_center = {};
    t.skill_range = t.skill_angle = t.skill_dir = 0;
    t.skill_aoetype = 0;
}

DateTime TimeManager::localEpoch() const {
    return DateTime::fromTicks(m_UNIXStartTime);
}

void TimeManager::UpdateServerTime(std::uint32_t value) {
    m_serverDate = localEpoch().addSeconds(value);
    // Both dates are local wall clock, so the zone cancels out. With the server at 1000 and the
    // device at 1003.4 the difference is -3.4 seconds, stored as -3.
    local_to_server_dur = wholeSeconds(m_serverDate - WallClock::localNow());
}

std::int64_t TimeManager::NowUtcTime() const {
    // The device time is cut to whole seconds before the offset is added: device 1005.9 with
    // offset -3 gives 1002.
    return wholeSeconds(WallClock::localNow() - localEpoch()) + local_to_server_dur;
}

std::int64_t TimeManager::NowUtcTimeMS() const {
    std::int64_t ticks = WallClock::localNow() - WallClock::localEpoch();
    // The offset has no fraction, so the milliseconds are the device's own: 1005.900 with offset
    // -3 gives 1002900.
    return ticks / DateTime::TicksPerMillisecond + local_to_server_dur * 1000;
}

int TimeManager::getServerFactDayOfWeek(std::uint32_t gameLogicalDailyUpdateHour) const {
    // Moving the time back by the update hour makes the early hours count as the day before. With
    // hour 5, Monday 04:59 becomes Sunday 23:59 and gives 0, while Monday 05:00 gives 1.
    std::uint32_t dayStart = gameLogicalDailyUpdateHour * 3600u;
    return localEpoch().addSeconds(NowUtcTime() - dayStart).dayOfWeek();
}

std::int64_t TimeManager::UNIX_TIMESTAMP(DateTime dateTime) const {
    return wholeSeconds(dateTime - localEpoch());
}

std::int64_t TimeManager::StrTimeToUnixTimesamp(std::string_view timeStr,
                                                std::string_view format) const {
    DateTime today = WallClock::localNow().date();
    return UNIX_TIMESTAMP(engine::DateTimePattern::parseExact(timeStr, format, today));
}

DateTime TimeManager::FROM_UNIXMSTIME(std::int64_t unixMilliseconds) const {
    return localEpoch().addMilliseconds(unixMilliseconds);
}

DateTime TimeManager::FromUnixTime(std::int64_t timeStanpt) {
    // The shift is plain addition and ignores the device's zone: 0 gives 1970-01-01 08:00.
    // FromDataTime subtracts the same 28800 seconds, so the two are inverses for whole seconds.
    return BaseTime().addSeconds(timeStanpt).addSeconds(Utc8Seconds);
}

std::int64_t TimeManager::FromDataTime(DateTime datetime) {
    return wholeSeconds(datetime - BaseTime()) - Utc8Seconds;
}

std::int32_t TimeManager::timeOfDay(std::string_view time, int daysAhead) const {
    std::vector<std::string_view> parts = engine::Strings::split(time, ':');
    std::int32_t now = static_cast<std::int32_t>(NowUtcTime());
    if (parts.size() != 2) return now;
    // The day is cut in UTC+8 before the days are added, so "today" changes at UTC+8 midnight
    // whatever the device's zone. At Unix time 0, "12:30" gives 45000 - 28800 = 16200, and the
    // next day's gives 102600.
    DateTime day = FromUnixTime(now).date().addDays(daysAhead);
    DateTime moment = DateTime::make(day.year(), day.month(), day.day(),
                                     parseInteger<int>(parts[0]), parseInteger<int>(parts[1]));
    return static_cast<std::int32_t>(FromDataTime(moment));
}

std::int32_t TimeManager::FromTimeString(std::string_view time) const {
    engine::Log::info("FromTimeString>> " + std::string(time));
    return timeOfDay(time, 0);
}

std::int32_t TimeManager::FromNextDayTimeString(std::string_view time) const {
    return timeOfDay(time, 1);
}

std::int32_t TimeManager::GetTimeDiff(std::string_view timeStamp) const {
    DateTime target = WallClock::localEpoch().addTicks(stampTicks(timeStamp));
    DateTime now = WallClock::localNow();
    // The clock is read once, so this test and the difference agree. A moment 3 hours ago moves
    // one day on and gives 21 hours, 75600; a moment equal to now gives 0.
    if (now > target) target = target.addDays(1);
    return static_cast<std::int32_t>(wholeSeconds(target - now));
}

std::int64_t TimeManager::stampTicks(std::string_view stamp) {
    // Appending digits leaves the overflow check to the parser, where a multiplication could
    // overflow unnoticed. An empty stamp reads as 0, the epoch, and does not throw.
    return parseInteger<std::int64_t>(std::string(stamp) + "0000000");
}

std::string TimeManager::checkTimeNum(int time) {
    return time > 9 ? std::to_string(time) : "0" + std::to_string(time);
}

std::string TimeManager::TIMESLOT_To_FormatString(std::int64_t time, bool second, bool minute,
                                                  bool hour, std::string_view str) {
    // Hours are not wrapped into days: 90061 with all parts and ":" gives "25:01:01".
    std::int32_t t = static_cast<std::int32_t>(time);
    std::int32_t m = static_cast<std::int32_t>(time / 60) % 60;
    std::string out;
    if (hour) out.append(checkTimeNum(t / 3600)).append(str);
    if (minute) out += checkTimeNum(m);
    if (second) out.append(str).append(checkTimeNum(t % 60));
    return out;
}

std::string TimeManager::TIME_To_FormatString(DateTime dateTime, bool second, bool minute,
                                              bool hour, std::string_view str, bool day, bool mouth,
                                              bool year, bool millisecond, std::string_view split) {
    std::string out;
    if (year) out.append(std::to_string(dateTime.year())).append(split);
    if (mouth) out.append(checkTimeNum(dateTime.month())).append(split);
    // Two blanks close the date part, whatever the separators: "2024-03-05  09:07:02".
    if (day) out.append(checkTimeNum(dateTime.day())).append("  ");
    if (hour) out.append(checkTimeNum(dateTime.hour())).append(str);
    if (minute) out += checkTimeNum(dateTime.minute());
    if (second) out.append(str).append(checkTimeNum(dateTime.second()));
    if (millisecond) out.append(str).append(checkTimeNum(dateTime.millisecond()));
    return out;
}

std::string TimeManager::UNIX_To_FormatString(std::int64_t unix, bool second, bool minute,
                                              bool hour, std::string_view str, bool day, bool mouth,
                                              bool year, bool millisecond) const {
    // The value is in seconds here; the called method scales it to milliseconds.
    return UNIXMS_To_FormatString_split(unix, "-", second, minute, hour, str, day, mouth, year,
                                        millisecond);
}

std::string TimeManager::UNIXMS_To_FormatString(std::int64_t unix, bool second, bool minute,
                                                bool hour, std::string_view str, bool day,
                                                bool mouth, bool year, bool millisecond) const {
    // This value is already in milliseconds and is passed on unscaled, unlike in the two
    // neighbouring methods.
    return TIME_To_FormatString(FROM_UNIXMSTIME(unix), second, minute, hour, str, day, mouth, year,
                                millisecond, "-");
}

std::string TimeManager::UNIXMS_To_FormatString_split(std::int64_t unix, std::string_view split,
                                                      bool second, bool minute, bool hour,
                                                      std::string_view str, bool day, bool mouth,
                                                      bool year, bool millisecond) const {
    // Checked before the multiplication by 1000, since signed overflow is undefined. The limits
    // divided by 1000 round toward zero, so a value that passes fits on both sides.
    if (unix > std::numeric_limits<std::int64_t>::max() / 1000 ||
        unix < std::numeric_limits<std::int64_t>::min() / 1000) {
        throw std::out_of_range("Unix time out of range: " + std::to_string(unix));
    }
    return TIME_To_FormatString(FROM_UNIXMSTIME(unix * 1000), second, minute, hour, str, day, mouth,
                                year, millisecond, split);
}

std::string TimeManager::NOW_TIMESTRING(bool second, bool minute, bool hour, std::string_view str,
                                        bool day, bool mouth, bool year) const {
    // Milliseconds stay off because NowUtcTime carries whole seconds.
    return UNIX_To_FormatString(NowUtcTime(), second, minute, hour, str, day, mouth, year, false);
}

std::string TimeManager::FormatSecondToTime(int seconds) {
    return FormatSecondToTime(seconds, true, true);
}

std::string TimeManager::FormatSecondToTime(int seconds, bool showHour, bool showMin) {
    int h = seconds / 3600;
    int m = seconds / 60 % 60;
    int s = seconds % 60;
    // Hidden hours fold into the minutes first, so that hiding the minutes too carries everything
    // into the seconds. 3725 gives "01:02:05" in full, "62:05" without hours and "3725" without
    // both.
    if (!showHour) {
        m += h * 60;
        h = 0;
    }
    if (!showMin) {
        s += m * 60;
        m = 0;
    }
    std::string out;
    if (showHour) out.append(checkTimeNum(h)).append(":");
    if (showMin) out.append(checkTimeNum(m)).append(":");
    return out + checkTimeNum(s);
}

float TimeManager::batteryLevel() const {
    return engine::Application::batteryLevel();
}

std::vector<TimeManager::Segment> TimeManager::DrawSkillArea() const {
    return DrawLine(skill_center, 1, skill_dir, skill_angle);
}

std::vector<TimeManager::Segment> TimeManager::DrawLine(engine::Vector3 center, float len,
                                                        float dir, float width) {
    constexpr float quarter = static_cast<float>(M_PI / 2);
    std::vector<Segment> segments;
    // The two long sides start half the width to either side of the centre, and the ends stay
    // open. At the origin with dir 0, width 2 and len 3 they run from x 0 to 3 at z -1 and z 1.
    for (float side : {dir - quarter, dir + quarter}) {
        engine::Vector3 start = toward(center, side, width / 2);
        segments.push_back({start, toward(start, dir, len)});
    }
    return drawn(std::move(segments));
}

std::vector<TimeManager::Segment> TimeManager::DrawFan(engine::Vector3 center, float r, float dir,
                                                       float deg) {
    constexpr int chords = 5;
    float a0 = dir - deg / 2;
    std::vector<Segment> segments{{center, toward(center, a0, r)},
                                  {center, toward(center, dir + deg / 2, r)}};
    // The arc is five equal chords between the two radii. Each angle is computed from i, not
    // accumulated, so a chord starts where the previous one ended. An opening of 1 radian around
    // dir 0 starts at -0.5 and advances by 0.2.
    for (int i = 0; i < chords; ++i) {
        segments.push_back({toward(center, a0 + deg * i / chords, r),
                            toward(center, a0 + deg * (i + 1) / chords, r)});
    }
    return drawn(std::move(segments));
}

std::vector<TimeManager::Segment> TimeManager::DrawCircle(float x, float y, float z, float r,
                                                          float accuracy) {
    std::vector<Segment> segments;
    // Accuracy is the x step as a fraction of the radius: 0.25 takes 4 steps from the centre to
    // the rim. The negated test below also turns away negative values and NaN, returning no
    // segments.
    float steps = 1 / accuracy;
    // An accuracy of 0 would never end.
    if (!(steps > 0) || std::isinf(steps)) return segments;
    // Four quarter arcs grow together from the top and bottom points toward the right and left,
    // mirrored in both axes.
    engine::Vector3 rightUp{x, y, z + r}, rightDown{x, y, z - r};
    engine::Vector3 leftUp = rightUp, leftDown = rightDown;
    for (int i = 1; i <= static_cast<int>(std::ceil(steps)); ++i) {
        float dx = r * accuracy * i;
        // Rounding can put dx slightly past r; the clamp keeps the root from becoming NaN. With r
        // 1 and accuracy 0.5, dx 0.5 gives dz 0.866 and dx 1 gives 0.
        float dz = std::sqrt(std::max(r * r - dx * dx, 0.0f));
        engine::Vector3 next[] = {
            {x + dx, y, z + dz}, {x + dx, y, z - dz}, {x - dx, y, z + dz}, {x - dx, y, z - dz}};
        segments.insert(
            segments.end(),
            {{rightUp, next[0]}, {rightDown, next[1]}, {leftUp, next[2]}, {leftDown, next[3]}});
        // Each end becomes the next start, which keeps the four arcs unbroken.
        rightUp = next[0];
        rightDown = next[1];
        leftUp = next[2];
        leftDown = next[3];
    }
    return drawn(std::move(segments));
}
