#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

// Typed CSV tables for scripts: line 1 the column names, line 2 the type words, line 3 ignored,
// then one data row a line. A field that does not parse for its column throws
// std::runtime_error; a fault in the layout makes Load give false with what it read before.
class CSVLoader {
  public:
    enum class DataType {
        Float,
        Integer8,
        UInteger8,
        Integer16,
        UInteger16,
        Integer32,
        UInteger32,
        Integer64,
        UInteger64,
        String,
        Boolean
    };

    // One cell; a signed and an unsigned type of one width share the store.
    struct Data {
        std::string text;
        bool boolean = false;
        float number = 0;
        std::uint8_t int8 = 0;
        std::uint16_t int16 = 0;
        std::uint32_t int32 = 0;
        std::uint64_t int64 = 0;
    };

    // A cell's value as its column's type gives it; the alternatives follow DataType's order.
    using Value =
        std::variant<float, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                     std::uint32_t, std::int64_t, std::uint64_t, std::string, bool>;

    class Column {
      public:
        Column(std::string name, DataType type) : Name(std::move(name)), Type(type) {}

        std::string Name;
        DataType Type;
        // One entry a data row; an empty field is no cell.
        std::vector<std::optional<Data>> datas;

        std::int32_t RowCount() const { return static_cast<std::int32_t>(datas.size()); }
        bool IsEmpty(std::int32_t row) const;

        float GetFloat(std::int32_t row) const;
        std::int8_t GetInteger8(std::int32_t row) const;
        std::uint8_t GetUInteger8(std::int32_t row) const;
        std::int16_t GetInteger16(std::int32_t row) const;
        std::uint16_t GetUInteger16(std::int32_t row) const;
        std::int32_t GetInteger32(std::int32_t row) const;
        std::uint32_t GetUInteger32(std::int32_t row) const;
        std::int64_t GetInteger64(std::int32_t row) const;
        std::uint64_t GetUInteger64(std::int32_t row) const;
        bool GetBoolean(std::int32_t row) const;
        std::string GetString(std::int32_t row) const;
        // The getter of the column's type applied to the row.
        Value GetValue(std::int32_t row) const;

        void AddEmpty() { datas.emplace_back(); }
        void AddFloat(float value);
        void AddInteger8(std::int8_t value);
        void AddUInteger8(std::uint8_t value);
        void AddInteger16(std::int16_t value);
        void AddUInteger16(std::uint16_t value);
        void AddInteger32(std::int32_t value);
        void AddUInteger32(std::uint32_t value);
        void AddInteger64(std::int64_t value);
        void AddUInteger64(std::uint64_t value);
        void AddString(std::string value);
        void AddBoolean(bool value);

        // Appends the field converted by the column's type; throws when it does not parse.
        void AddField(std::string_view field);

      private:
        const Data* cell(std::int32_t row) const;
        Data& add();
    };

    std::unordered_map<std::string, std::int32_t> mapNames;
    std::vector<Column> columns;

    bool Load(std::string_view text);
    // The fields of one line; false when the line carries no data.
    static bool CSVTokenize(std::string_view line, std::vector<std::string>& fields);
    static std::optional<DataType> TypeOfWord(std::string_view word);

    std::int32_t RowCount() const { return columns.empty() ? 0 : columns.front().RowCount(); }
    std::int32_t ColumnCount() const { return static_cast<std::int32_t>(columns.size()); }
    std::int32_t GetColumnIndex(const std::string& name) const;
    const Column* GetColumn(std::int32_t index) const;
    const Column* GetColumn(const std::string& name) const;

  private:
    bool loadHeader(std::string_view names, std::string_view types);
};
