#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Display texts of durations, remaining times, ages and dates, reached by the hot-fix code.
// Unit words are numbered texts. A stamp is a text of decimal seconds since the Unix epoch; a
// stamp or second count that does not parse, and a pattern the formatter rejects, throw.
// Shared-owned so that hot-fix code can hold the instance it is given.
class TimeTransform : public std::enable_shared_from_this<TimeTransform> {
  public:
    static TimeTransform& getInstance();

    std::string GetNoralTime(std::string_view timeStamp) const;
    std::string GetNoralTime2(std::string_view timeStamp) const;
    std::string GetNoralTime3(std::string_view timeStamp) const;
    std::string getFormatNormalTime(std::string_view timeStamp) const;
    // format: a date-time pattern; without one, the pattern of text 31.
    std::string transSeconds13(std::int64_t sec, std::optional<std::string_view> format) const;
    std::string transSeconds8(std::uint64_t sec, std::string_view str) const;
    // The date sec seconds after the start of today, at 23:59.
    std::string abortSeconds(int sec) const;
    std::string GetUnix() const;

    std::string secondFill(int sec) const;
    std::string transSeconds1(int HowManySecond, bool showSecond) const;
    std::string transSeconds3(int HowManySecond, bool showSecond) const;
    std::string transTimeLeft(int HowManySecond) const;
    std::string transSeconds2(std::int64_t HowManySecond) const;
    std::string transSeconds4(std::int64_t HowManySecond) const;
    std::string transSeconds14(int sec) const;
    std::string transSeconds11(int sec) const;
    std::string transSeconds6(int sec, bool showHour) const;
    std::string transSeconds5(int sec) const;
    std::string transSeconds12(int sec) const { return transSeconds5(sec); }
    std::string transSeconds7(int sec) const;
    std::string transSeconds9(int sec) const;

  private:
    TimeTransform() = default;
    std::string units(int HowManySecond, bool showSecond, bool withDays) const;
};
